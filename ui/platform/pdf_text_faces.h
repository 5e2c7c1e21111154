#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

// Faces for a document that goes to PDF, so that its text layer gives back
// the very characters shown.
//
// Qt's PDF writer embeds a subset of each face and writes the map from glyph
// to character by asking the face's character map, from U+0000 upwards, which
// character first gives that glyph. The Chinese faces give one glyph to
// several characters: a Kangxi radical and its ideograph (U+2F8F and 行
// U+884C), a radical supplement and its ideograph, two unified ideographs
// drawn alike (U+58AB and U+58FF in the Simplified Chinese face). The lower
// character wins, so 行 would be read back as the radical.
//
// These faces are copies of the face the base font resolves to, cut down to
// the characters of the document, renamed, and registered with the program
// only: in each, every glyph has one character. Characters that share a glyph
// with another character of the same document go to a further face of their
// own, listed after the first. They stay registered while the object lives.
class PdfTextFaces {
public:
    // `bold` also makes the bold weight of the base font's family.
    PdfTextFaces(const QFont& base, const QString& documentText, bool bold);
    ~PdfTextFaces();
    PdfTextFaces(const PdfTextFaces&) = delete;
    PdfTextFaces& operator=(const PdfTextFaces&) = delete;

    // The families to put before the base font's own ones (empty when the
    // faces could not be made: the document then uses the base font as is).
    const QStringList& Families() const { return families_; }

    // The base font with these families first.
    QFont Apply(const QFont& base) const;

private:
    QStringList families_;
    std::vector<int> fontIds_;
};
