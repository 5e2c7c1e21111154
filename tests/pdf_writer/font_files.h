#pragma once

// Faces of the fonts installed here as single font files, and text shaped
// with them, for the tests of the PDF writer.

#include <hb-ot.h>
#include <hb.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pdf_writer/pdf_font.h"

namespace pdf_testing {

inline const char kCjkCollection[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
inline const char kDejaVuSerifBold[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";

// The face of `path` whose family name contains `family` (any face when
// empty), as one font file; empty when there is none.
inline std::string FaceFile(const char* path, const std::string& family = {}) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path);
    if (blob == nullptr) return {};
    std::string file;
    for (unsigned index = 0; index < hb_face_count(blob) && file.empty(); ++index) {
        hb_face_t* face = hb_face_create(blob, index);
        char name[128] = {};
        unsigned length = sizeof name;
        hb_ot_name_get_utf8(face, HB_OT_NAME_ID_FONT_FAMILY, HB_LANGUAGE_INVALID, &length, name);
        if (family.empty() || std::string(name).find(family) != std::string::npos) {
            std::vector<std::pair<std::string, std::string>> tables;
            hb_tag_t tags[64];
            unsigned count = 64;
            hb_face_get_table_tags(face, 0, &count, tags);
            for (unsigned t = 0; t < count; ++t) {
                hb_blob_t* table = hb_face_reference_table(face, tags[t]);
                unsigned size = 0;
                const char* data = hb_blob_get_data(table, &size);
                char tag[5] = {};
                hb_tag_to_string(tags[t], tag);
                tables.emplace_back(std::string(tag, 4), std::string(data, size));
                hb_blob_destroy(table);
            }
            file = pdf_writer::EmbeddedFont::FileOfTables(tables);
        }
        hb_face_destroy(face);
    }
    hb_blob_destroy(blob);
    return file;
}

struct ShapedText {
    std::vector<std::uint32_t> glyphs;
    std::vector<double> xs;            // in thousandths of the size, from the text's start
    std::vector<char32_t> characters;  // each glyph's (the texts shaped here give one glyph a character)
};

// The character whose UTF-8 starts at byte `at`.
inline char32_t CharacterAt(const std::string& utf8, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(i < utf8.size() ? utf8[i] : 0); };
    const unsigned lead = byte(at);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) c = (c << 6) | (byte(at + static_cast<std::size_t>(i)) & 0x3F);
    return c;
}

inline ShapedText Shape(const std::string& file, const std::string& utf8) {
    hb_blob_t* blob =
        hb_blob_create(file.data(), static_cast<unsigned>(file.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    ShapedText shaped;
    double pen = 0;
    const double upem = hb_face_get_upem(face);
    for (unsigned i = 0; i < count; ++i) {
        shaped.glyphs.push_back(infos[i].codepoint);
        shaped.characters.push_back(CharacterAt(utf8, infos[i].cluster));
        shaped.xs.push_back(pen + positions[i].x_offset * 1000.0 / upem);
        pen += positions[i].x_advance * 1000.0 / upem;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return shaped;
}

}  // namespace pdf_testing
