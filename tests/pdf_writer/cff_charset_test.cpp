// Character identifiers of a CID-keyed compact font's glyphs, read from its
// charset: a face cut down by HarfBuzz keeps each glyph's identifier from the
// whole face (whose glyphs are in identifier order), and a malformed or cut
// short table gives nothing rather than a read past its end.

#include <gtest/gtest.h>
#include <hb-subset.h>
#include <hb.h>

#include "pdf_writer/cff_charset.h"
#include "tests/pdf_writer/font_files.h"

namespace {

std::string Table(hb_face_t* face, const char* tag) {
    hb_blob_t* blob = hb_face_reference_table(face, hb_tag_from_string(tag, 4));
    unsigned size = 0;
    const char* data = hb_blob_get_data(blob, &size);
    std::string bytes(data, size);
    hb_blob_destroy(blob);
    return bytes;
}

TEST(CffCharset, ACutFaceKeepsTheIdentifiersOfTheWholeFace) {
    const std::string file = pdf_testing::FaceFile(pdf_testing::kCjkCollection, "CJK SC");
    if (file.empty()) GTEST_SKIP() << "no CJK face installed";
    hb_blob_t* blob =
        hb_blob_create(file.data(), static_cast<unsigned>(file.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* whole = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(whole);
    const auto wholeCids = pdf_writer::CidsOfGlyphs(Table(whole, "CFF "));
    ASSERT_TRUE(wholeCids);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    const char32_t characters[] = {U'分', U'组', U'行', U'M', U'1'};
    for (const char32_t c : characters) hb_set_add(hb_subset_input_unicode_set(input), c);
    hb_face_t* built = hb_subset_or_fail(whole, input);
    ASSERT_NE(built, nullptr);
    hb_blob_t* cutFile = hb_face_reference_blob(built);
    hb_face_t* cut = hb_face_create(cutFile, 0);
    hb_font_t* cutFont = hb_font_create(cut);
    const auto cids = pdf_writer::CidsOfGlyphs(Table(cut, "CFF "));
    ASSERT_TRUE(cids);
    EXPECT_EQ(cids->size(), hb_face_get_glyph_count(cut));
    for (const char32_t c : characters) {
        hb_codepoint_t wholeGlyph = 0;
        hb_codepoint_t cutGlyph = 0;
        ASSERT_TRUE(hb_font_get_nominal_glyph(font, c, &wholeGlyph));
        ASSERT_TRUE(hb_font_get_nominal_glyph(cutFont, c, &cutGlyph));
        ASSERT_LT(cutGlyph, cids->size());
        EXPECT_EQ((*cids)[cutGlyph], (*wholeCids)[wholeGlyph]) << static_cast<unsigned>(c);
        EXPECT_NE(cutGlyph, wholeGlyph);  // the cut renumbers its glyphs: the identifiers are what stays
    }

    // Cut short anywhere: nothing, or identifiers, never a read past the end.
    const std::string table = Table(cut, "CFF ");
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{3}, std::size_t{10}, table.size() / 4, table.size() / 2, table.size() - 1}) {
        const auto shortened = pdf_writer::CidsOfGlyphs(std::string_view(table).substr(0, length));
        if (shortened) {
            EXPECT_LE(shortened->size(), cids->size());
        }
    }
    // A TrueType face has no compact table; garbage is no table either.
    EXPECT_FALSE(pdf_writer::CidsOfGlyphs(std::string(64, '\xFF')));

    hb_font_destroy(cutFont);
    hb_face_destroy(cut);
    hb_blob_destroy(cutFile);
    hb_face_destroy(built);
    hb_subset_input_destroy(input);
    hb_font_destroy(font);
    hb_face_destroy(whole);
    hb_blob_destroy(blob);
}

}  // namespace
