#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf_writer/pdf_file.h"

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace pdf_writer {

// One face of a document's text, embedded cut down to the glyphs the
// document uses: a composite font (glyph codes of two bytes) with the width
// of each glyph and a map from each glyph back to its character, so that a
// reader's search and copy give the characters shown, those beyond U+FFFF too.
// Faces with TrueType outlines and faces with compact (CFF) outlines are
// embedded; a face of other outlines is not valid.
class EmbeddedFont {
public:
    // `file`: the font file of one face (TrueType or OpenType).
    explicit EmbeddedFont(std::string file);
    ~EmbeddedFont();
    EmbeddedFont(const EmbeddedFont&) = delete;
    EmbeddedFont& operator=(const EmbeddedFont&) = delete;

    bool Valid() const { return kind_ != Kind::kNone; }
    // A glyph the document shows (an index past the face's glyphs counts as
    // its .notdef), and the character it stands for when the caller knows it
    // (0: the face's character map tells, an ideograph before a radical or a
    // compatibility form drawn alike).
    void Use(std::uint32_t glyph, char32_t character = 0);
    // Cuts the face to the glyphs used and puts its objects into `file`; the
    // number of the font object to name in a page's resources, 0 when the
    // face could not be cut.
    int Embed(PdfFile& file, int serial);
    // After Embed: the code that shows `glyph`, and its advance in
    // thousandths of the face's size.
    std::uint16_t Code(std::uint32_t glyph) const { return codes_[Index(glyph)]; }
    double Advance(std::uint32_t glyph) const { return advances_[Index(glyph)]; }
    // After Embed: a glyph of a space character (nothing to draw; a reader
    // finds the space from the gap, as after any other writer's text).
    bool Blank(std::uint32_t glyph) const { return blank_[Index(glyph)]; }

    // A font file made of tables given by their four-letter tags.
    static std::string FileOfTables(const std::vector<std::pair<std::string, std::string>>& tables);

private:
    enum class Kind { kNone, kTrueType, kCompact };
    std::size_t Index(std::uint32_t glyph) const { return glyph < glyphCount_ ? glyph : 0; }

    std::string file_;
    hb_blob_t* blob_ = nullptr;
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    Kind kind_ = Kind::kNone;
    unsigned glyphCount_ = 0;
    std::vector<bool> used_;
    std::vector<char32_t> characterOf_;  // given by the caller; 0: not given
    std::vector<std::uint16_t> codes_;
    std::vector<double> advances_;
    std::vector<bool> blank_;
};

}  // namespace pdf_writer
