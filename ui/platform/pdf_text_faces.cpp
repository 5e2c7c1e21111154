#include "ui/platform/pdf_text_faces.h"

#include <hb-subset.h>
#include <hb.h>

#include <QFontDatabase>
#include <QRawFont>

#include <atomic>
#include <map>
#include <memory>
#include <set>

namespace {

struct BlobDeleter {
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct FaceDeleter {
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct FontDeleter {
    void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
struct InputDeleter {
    void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobDeleter>;
using Face = std::unique_ptr<hb_face_t, FaceDeleter>;

// Every table a face for text may carry; QRawFont hands out tables by name only.
constexpr const char* kTableTags[] = {
    "BASE", "CFF ", "CFF2", "cmap", "COLR", "CPAL", "cvt ", "fpgm", "gasp", "GDEF", "glyf", "GPOS", "GSUB",
    "hdmx", "head", "hhea", "hmtx", "HVAR", "JSTF", "kern", "loca", "LTSH", "MATH", "maxp", "MVAR", "name",
    "OS/2", "post", "prep", "STAT", "VDMX", "vhea", "vmtx", "VORG", "VVAR", "avar", "fvar", "gvar",
};

hb_tag_t Tag(const char* name) { return HB_TAG(name[0], name[1], name[2], name[3]); }

Blob BlobOf(QByteArray bytes) {
    auto* owned = new QByteArray(std::move(bytes));
    return Blob(hb_blob_create(owned->constData(), static_cast<unsigned>(owned->size()), HB_MEMORY_MODE_READONLY, owned,
                               [](void* data) { delete static_cast<QByteArray*>(data); }));
}

// The face Qt resolved for `font` (for Chinese text), as one font file.
Face SourceFace(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    if (!raw.isValid()) return nullptr;
    Face builder(hb_face_builder_create());
    bool outlines = false;
    for (const char* name : kTableTags) {
        QByteArray table = raw.fontTable(name);
        if (table.isEmpty()) continue;
        outlines |= Tag(name) == Tag("CFF ") || Tag(name) == Tag("CFF2") || Tag(name) == Tag("glyf");
        const Blob blob = BlobOf(std::move(table));
        hb_face_builder_add_table(builder.get(), Tag(name), blob.get());
    }
    if (!outlines) return nullptr;
    const Blob file(hb_face_reference_blob(builder.get()));
    return Face(hb_face_create(file.get(), 0));
}

void AppendBigEndian16(QByteArray& out, unsigned value) {
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

// A naming table (format 0, Windows Unicode names in UTF-16BE) that gives the
// face a family name of its own, so that it never stands in for the
// installed face it was cut from.
QByteArray NameTable(const QString& family, const QString& style) {
    const QString postScript = QString(family).remove(QLatin1Char(' ')) + QLatin1Char('-') + style;
    const std::pair<unsigned, QString> names[] = {
        {1, family}, {2, style}, {3, postScript}, {4, family + QLatin1Char(' ') + style}, {6, postScript},
    };
    QByteArray strings;
    QByteArray records;
    for (const auto& [id, text] : names) {
        const qsizetype offset = strings.size();
        for (const QChar unit : text) AppendBigEndian16(strings, unit.unicode());
        AppendBigEndian16(records, 3);       // Windows
        AppendBigEndian16(records, 1);       // Unicode BMP
        AppendBigEndian16(records, 0x0409);  // language
        AppendBigEndian16(records, id);
        AppendBigEndian16(records, static_cast<unsigned>(strings.size() - offset));
        AppendBigEndian16(records, static_cast<unsigned>(offset));
    }
    const auto count = static_cast<unsigned>(std::size(names));
    QByteArray table;
    AppendBigEndian16(table, 0);
    AppendBigEndian16(table, count);
    AppendBigEndian16(table, 6 + 12 * count);
    return table + records + strings;
}

// The source face cut down to `characters`, renamed: a font file.
QByteArray CutFace(hb_face_t* source, const std::vector<char32_t>& characters, const QString& family,
                   const QString& style) {
    std::unique_ptr<hb_subset_input_t, InputDeleter> input(hb_subset_input_create_or_fail());
    if (!input) return {};
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    for (const char32_t c : characters) hb_set_add(unicodes, c);
    // Without glyph substitutions every glyph drawn is the one the character
    // map gives: a substitute (the face's proportional digits in Latin runs,
    // say) has no character of its own and would drop out of the text layer.
    hb_set_add(hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG), Tag("GSUB"));
    const Face builtCut(hb_subset_or_fail(source, input.get()));
    if (!builtCut) return {};
    // A built face lists no tables: read it back as a font file first.
    const Blob cutFile(hb_face_reference_blob(builtCut.get()));
    const Face cut(hb_face_create(cutFile.get(), 0));
    Face renamed(hb_face_builder_create());
    hb_tag_t tags[32];
    for (unsigned offset = 0;;) {
        unsigned count = std::size(tags);
        hb_face_get_table_tags(cut.get(), offset, &count, tags);
        for (unsigned i = 0; i < count; ++i) {
            if (tags[i] == Tag("name")) continue;
            const Blob table(hb_face_reference_table(cut.get(), tags[i]));
            hb_face_builder_add_table(renamed.get(), tags[i], table.get());
        }
        if (count < std::size(tags)) break;
        offset += count;
    }
    const Blob name = BlobOf(NameTable(family, style));
    hb_face_builder_add_table(renamed.get(), Tag("name"), name.get());
    const Blob file(hb_face_reference_blob(renamed.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(file.get(), &length);
    return QByteArray(data, static_cast<qsizetype>(length));
}

// The characters of the text in order of first appearance, split so that in
// each part no two characters share a glyph of the face: part k holds the
// k-th character met for each glyph.
std::vector<std::vector<char32_t>> PartsWithOneCharacterAGlyph(hb_face_t* face, const QString& text) {
    std::unique_ptr<hb_font_t, FontDeleter> font(hb_font_create(face));
    std::set<char32_t> seen;
    std::map<hb_codepoint_t, std::size_t> charactersOfGlyph;
    std::vector<std::vector<char32_t>> parts;
    for (const char32_t c : text.toUcs4()) {
        if (!seen.insert(c).second) continue;
        hb_codepoint_t glyph = 0;
        if (!hb_font_get_nominal_glyph(font.get(), c, &glyph)) continue;  // another face draws it
        const std::size_t part = charactersOfGlyph[glyph]++;
        if (part == parts.size()) parts.emplace_back();
        parts[part].push_back(c);
    }
    return parts;
}

std::atomic<int> facesMade{0};

}  // namespace

PdfTextFaces::PdfTextFaces(const QFont& base, const QString& documentText, bool bold) {
    // Digits and Latin letters too: page numbers and texts Qt adds itself.
    QString text = documentText;
    for (char16_t c = 0x20; c < 0x7F; ++c) text.append(QChar(c));
    const Face regular = SourceFace(base);
    if (!regular) return;
    QFont boldBase = base;
    boldBase.setBold(true);
    const Face boldFace = bold ? SourceFace(boldBase) : nullptr;
    const int serial = ++facesMade;
    const std::vector<std::vector<char32_t>> parts = PartsWithOneCharacterAGlyph(regular.get(), text);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const QString family = QStringLiteral("Grouping Record Text %1 %2").arg(serial).arg(k + 1);
        bool registered = false;
        for (const auto& [face, style] :
             {std::pair{regular.get(), QStringLiteral("Regular")}, std::pair{boldFace.get(), QStringLiteral("Bold")}}) {
            if (face == nullptr) continue;
            const QByteArray file = CutFace(face, parts[k], family, style);
            const int id = file.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(file);
            if (id < 0) continue;
            fontIds_.push_back(id);
            registered = true;
        }
        if (registered) families_.append(family);
    }
}

PdfTextFaces::~PdfTextFaces() {
    for (const int id : fontIds_) QFontDatabase::removeApplicationFont(id);
}

QFont PdfTextFaces::Apply(const QFont& base) const {
    if (families_.isEmpty()) return base;
    QFont font = base;
    font.setFamilies(families_ + base.families());
    return font;
}
