/*
 * Cuts a font face down with HarfBuzz and writes it as the linked objects of a PDF composite font.
 * The constructor opens the face and picks its outline kind, Use marks glyphs and may name their
 * characters, and Embed makes the cut and fills the tables behind Code, Advance and Blank. Those
 * tables are empty until Embed returns a nonzero number, so they may be read only after that.
 * Glyph numbers given by callers are those of the uncut face; the codes written to the PDF come
 * from the cut one.
 */
#include "pdf_writer/pdf_font.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "pdf_writer/cff_charset.h"

namespace pdf_writer {

namespace {

// Short names are padded with spaces, as OpenType tags are, so "CFF" and "CFF " give the same tag.
hb_tag_t Tag(std::string_view name) {
    return HB_TAG(name.size() > 0 ? name[0] : ' ', name.size() > 1 ? name[1] : ' ', name.size() > 2 ? name[2] : ' ',
                  name.size() > 3 ? name[3] : ' ');
}

// HarfBuzz objects are reference counted. These deleters drop one reference each, so every early
// return in Embed releases what it had made.
struct BlobDeleter {
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct FaceDeleter {
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct InputDeleter {
    void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};
struct PlanDeleter {
    void operator()(hb_subset_plan_t* plan) const { hb_subset_plan_destroy(plan); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobDeleter>;
using Face = std::unique_ptr<hb_face_t, FaceDeleter>;

// The view borrows the blob's memory: it must be copied or used up before the blob is released.
std::string_view BytesOf(hb_blob_t* blob) {
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    return {data, length};
}

// HarfBuzz answers a missing table with an empty blob, so a length of zero means absent.
bool HasTable(hb_face_t* face, const char* tag) {
    const Blob table(hb_face_reference_table(face, Tag(tag)));
    return hb_blob_get_length(table.get()) > 0;
}

// Widened before the multiplication so that large values do not overflow; the division drops the
// fraction. 1229 units at 2048 per em give 600.
int Thousandths(hb_position_t units, unsigned upem) {
    return static_cast<int>(static_cast<long long>(units) * 1000 / static_cast<long long>(std::max(1u, upem)));
}

// The face's PostScript name as PDF names allow it, prefixed by the tag that
// marks a cut-down face.
std::string BaseFontName(hb_face_t* face, int serial) {
    // HarfBuzz cuts a longer name to fit and ends it with a zero byte, which is where the view
    // below stops.
    char name[64] = {};
    unsigned length = sizeof name;
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length, name);
    std::string clean;
    for (const char c : std::string_view(name)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            clean += c;
    }
    if (clean.empty()) clean = "Face";
    // The serial in base 26, lowest digit last: 27 gives AAAABB. It must not be negative, or the
    // remainder would lead to characters before 'A'.
    std::string tag(6, 'A');
    for (int i = 5, n = serial; i >= 0; --i, n /= 26)
        tag[static_cast<std::size_t>(i)] = static_cast<char>('A' + n % 26);
    return tag + "+" + clean;
}

}  // namespace

std::string EmbeddedFont::FileOfTables(const std::vector<std::pair<std::string, std::string>>& tables) {
    const Face builder(hb_face_builder_create());
    for (const auto& [tag, bytes] : tables) {
        // The bytes are duplicated, so the file does not depend on how long the caller's tables
        // live.
        const Blob blob(hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_DUPLICATE,
                                       nullptr, nullptr));
        hb_face_builder_add_table(builder.get(), Tag(tag), blob.get());
    }
    const Blob file(hb_face_reference_blob(builder.get()));
    return std::string(BytesOf(file.get()));
}

// The blob reads file_ in place, without a copy, so file_ must stay unchanged as long as the blob,
// face and font exist.
EmbeddedFont::EmbeddedFont(std::string file) : file_(std::move(file)) {
    blob_ =
        hb_blob_create(file_.data(), static_cast<unsigned>(file_.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face_ = hb_face_create(blob_, 0);
    font_ = hb_font_create(face_);
    glyphCount_ = hb_face_get_glyph_count(face_);
    // Without glyphs kind_ stays kNone, and Use and Embed then return at once.
    if (glyphCount_ == 0) return;
    if (HasTable(face_, "glyf") && HasTable(face_, "loca")) {
        kind_ = Kind::kTrueType;
    } else if (HasTable(face_, "CFF ")) {
        kind_ = Kind::kCompact;
    }
    used_.assign(glyphCount_, false);
    // Glyph 0 (.notdef) is kept in every cut, because Index sends glyph numbers out of range to
    // it.
    used_[0] = true;
    characterOf_.assign(glyphCount_, 0);
}

EmbeddedFont::~EmbeddedFont() {
    // This body runs before file_ is destroyed, so the blob is let go while its bytes still exist.
    hb_font_destroy(font_);
    hb_face_destroy(face_);
    hb_blob_destroy(blob_);
}

// A later nonzero character replaces an earlier one; zero leaves it alone. Glyph 0 gets no
// character, since it can stand for many different missing ones.
void EmbeddedFont::Use(std::uint32_t glyph, char32_t character) {
    if (!Valid()) return;
    used_[Index(glyph)] = true;
    if (character != 0 && Index(glyph) != 0) characterOf_[Index(glyph)] = character;
}

// Every failure returns before the first Reserve, so a face that cannot be cut leaves no numbers
// or half-written objects in the file.
int EmbeddedFont::Embed(PdfFile& file, int serial) {
    if (!Valid()) return 0;
    const std::unique_ptr<hb_subset_input_t, InputDeleter> input(hb_subset_input_create_or_fail());
    if (!input) return 0;
    hb_set_t* glyphs = hb_subset_input_glyph_set(input.get());
    for (unsigned g = 0; g < glyphCount_; ++g) {
        if (used_[g]) hb_set_add(glyphs, g);
    }
    // A PDF reader draws the glyphs by code: the character map and the
    // tables that choose and place glyphs are of no use in the file.
    hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "vhea", "vmtx", "VORG", "DSIG",
                            "hdmx", "LTSH", "VDMX", "gasp", "morx", "mort", "kerx", "COLR", "CPAL", "STAT"})
        hb_set_add(dropped, Tag(tag));
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING);
    const std::unique_ptr<hb_subset_plan_t, PlanDeleter> plan(hb_subset_plan_create_or_fail(face_, input.get()));
    if (!plan) return 0;
    const Face built(hb_subset_plan_execute_or_fail(plan.get()));
    if (!built) return 0;
    const Blob cutFile(hb_face_reference_blob(built.get()));
    // The cut numbers its glyphs anew, so old indexes must go through this map. The plan owns it;
    // it is not to be destroyed here.
    const hb_map_t* newOfOld = hb_subset_plan_old_to_new_glyph_mapping(plan.get());

    std::string program;
    std::optional<std::vector<std::uint16_t>> cids;
    if (kind_ == Kind::kTrueType) {
        program = BytesOf(cutFile.get());
    } else {
        const Face cut(hb_face_create(cutFile.get(), 0));
        const Blob cff(hb_face_reference_table(cut.get(), Tag("CFF ")));
        program = BytesOf(cff.get());
        // With character identifiers, a reader finds a glyph by its CID and not by its index, so
        // the codes must be these CIDs and the bare CFF table is enough as the font program.
        cids = CidsOfGlyphs(program);
        // A compact font that is not keyed by character identifiers goes in
        // as the whole cut face; its glyph indexes are its codes.
        if (!cids) program = BytesOf(cutFile.get());
    }
    if (program.empty()) return 0;

    // Glyphs not used, or missing from the cut, keep code 0 and advance 0.
    codes_.assign(glyphCount_, 0);
    advances_.assign(glyphCount_, 0);
    blank_.assign(glyphCount_, false);
    const unsigned upem = hb_face_get_upem(face_);
    std::map<std::uint16_t, int> widths;
    for (unsigned g = 0; g < glyphCount_; ++g) {
        if (!used_[g]) continue;
        const hb_codepoint_t cut = hb_map_get(newOfOld, g);
        if (cut == HB_MAP_VALUE_INVALID) continue;
        std::uint16_t code = static_cast<std::uint16_t>(cut);
        if (cids) {
            // A glyph beyond the CID list is left at code 0 instead of reading past the list's
            // end.
            if (cut >= cids->size()) continue;
            code = (*cids)[cut];
        }
        codes_[g] = code;
        const hb_position_t advance = hb_font_get_glyph_h_advance(font_, g);
        // Keeps the fraction that the whole-number width below loses: 1229 units at 2048 per em
        // are about 600.1 here and 600 there.
        advances_[g] = static_cast<double>(advance) * 1000.0 / std::max(1u, upem);
        widths[code] = Thousandths(advance, upem);
    }

    // Which character each glyph stands for: as the caller said, else the
    // face's map; where the map gives one glyph to several characters, an
    // ideograph wins over a radical or a compatibility ideograph drawn alike
    // (行 over ⾏), then the lowest.
    const auto secondary = [](char32_t c) {
        // The CJK and Kangxi radicals, then the two blocks of compatibility ideographs.
        return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
    };
    std::vector<char32_t> fromMap(glyphCount_, 0);
    {
        const std::unique_ptr<hb_set_t, void (*)(hb_set_t*)> unicodes(hb_set_create(), hb_set_destroy);
        hb_face_collect_unicodes(face_, unicodes.get());
        // The set is walked upwards, so the first character met for a glyph is the lowest. ⾏
        // (U+2F8F) comes before 行 (U+884C) and is replaced by it; a compatibility ideograph met
        // after 行 changes nothing.
        for (hb_codepoint_t u = HB_SET_VALUE_INVALID; hb_set_next(unicodes.get(), &u);) {
            hb_codepoint_t g = 0;
            if (!hb_font_get_nominal_glyph(font_, u, &g) || g >= glyphCount_ || g == 0 || !used_[g]) continue;
            char32_t& known = fromMap[g];
            if (known == 0 || (secondary(known) && !secondary(static_cast<char32_t>(u))))
                known = static_cast<char32_t>(u);
        }
    }
    std::map<std::uint16_t, char32_t> characters;
    // Starts at 1 because .notdef stands for no character.
    for (unsigned g = 1; g < glyphCount_; ++g) {
        if (!used_[g]) continue;
        const char32_t c = characterOf_[g] != 0 ? characterOf_[g] : fromMap[g];
        if (c == 0) continue;
        characters.emplace(codes_[g], c);
        if (c == 0x20 || c == 0xA0) blank_[g] = true;
    }

    // The numbers are taken first because the objects name one another: the Type0 font points to
    // the CID font, that to the descriptor, and the descriptor to the font file.
    const int type0 = file.Reserve();
    const int cidFont = file.Reserve();
    const int descriptor = file.Reserve();
    const int fontFile = file.Reserve();
    const int toUnicode = file.Reserve();
    const std::string name = BaseFontName(face_, serial);

    const std::string compressed = Deflated(program, 6);
    if (kind_ == Kind::kTrueType) {
        // Length1 is the size of the program before deflating, not that of the stream.
        file.PutStream(fontFile, "/Length1 " + std::to_string(program.size()), compressed, "/FlateDecode");
    } else {
        file.PutStream(fontFile, cids ? "/Subtype/CIDFontType0C" : "/Subtype/OpenType", compressed, "/FlateDecode");
    }

    hb_font_extents_t extents{};
    hb_font_get_h_extents(font_, &extents);
    const Blob head(hb_face_reference_table(face_, Tag("head")));
    const std::string_view headBytes = BytesOf(head.get());
    // Reads a big-endian signed 16-bit value, or 0 past the table's end. The cast restores the
    // sign: bytes FF 38 give -200.
    const auto headShort = [&](std::size_t at) {
        return at + 1 < headBytes.size() ? static_cast<std::int16_t>(static_cast<unsigned char>(headBytes[at]) << 8 |
                                                                     static_cast<unsigned char>(headBytes[at + 1]))
                                         : 0;
    };
    std::string box;
    // The offsets of xMin, yMin, xMax and yMax in the head table, read from the uncut face.
    for (const std::size_t at : {36u, 38u, 40u, 42u}) box += " " + std::to_string(Thousandths(headShort(at), upem));
    file.Put(descriptor, "<</Type/FontDescriptor/FontName/" + name + "/Flags 4/FontBBox[" + box.substr(1) +
                             "]/ItalicAngle 0/Ascent " + std::to_string(Thousandths(extents.ascender, upem)) +
                             "/Descent " + std::to_string(Thousandths(extents.descender, upem)) + "/CapHeight " +
                             std::to_string(Thousandths(extents.ascender, upem)) + "/StemV 80" +
                             (kind_ == Kind::kTrueType ? "/FontFile2 " : "/FontFile3 ") + std::to_string(fontFile) +
                             " 0 R>>");

    // Consecutive codes share one run, which relies on the map's ascending order: widths 500, 600
    // and 610 for codes 0, 3 and 4 give [0[500]3[600 610]].
    std::string w = "[";
    // With -1 here, code 0 would look like the continuation of a run and its opening would be left
    // out.
    int previous = -2;
    for (const auto& [code, width] : widths) {
        if (code != previous + 1) {
            if (previous >= 0) w += "]";
            w += std::to_string(code) + "[";
        } else {
            w += " ";
        }
        w += std::to_string(width);
        previous = code;
    }
    if (previous >= 0) w += "]";
    w += "]";
    file.Put(cidFont, std::string("<</Type/Font/Subtype/") +
                          (kind_ == Kind::kTrueType ? "CIDFontType2" : "CIDFontType0") + "/BaseFont/" + name +
                          "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " +
                          std::to_string(descriptor) + " 0 R/DW 1000/W" + w +
                          (kind_ == Kind::kTrueType ? "/CIDToGIDMap/Identity" : "") + ">>");

    std::string map =
        "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
        "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    char code[8];
    for (auto it = characters.begin(); it != characters.end();) {
        // A bfchar block may hold at most 100 entries, so 250 characters are written as blocks of
        // 100, 100 and 50.
        const std::size_t block =
            std::min<std::size_t>(100, static_cast<std::size_t>(std::distance(it, characters.end())));
        map += std::to_string(block) + " beginbfchar\n";
        for (std::size_t i = 0; i < block; ++i, ++it) {
            // Four digits match the two-byte code space declared above; a 16-bit code never needs
            // more.
            std::snprintf(code, sizeof code, "%04X", it->first);
            map += '<';
            map += code;
            map += "><";
            map += Utf16BigEndianHex(it->second);
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    file.PutStream(toUnicode, "", Deflated(map, 6), "/FlateDecode");

    // Identity-H takes each two-byte code in the page's text as the CID itself, so W, ToUnicode
    // and Code must all use the same numbers.
    file.Put(type0, "<</Type/Font/Subtype/Type0/BaseFont/" + name + "/Encoding/Identity-H/DescendantFonts[" +
                        std::to_string(cidFont) + " 0 R]/ToUnicode " + std::to_string(toUnicode) + " 0 R>>");
    return type0;
}

}  // namespace pdf_writer
