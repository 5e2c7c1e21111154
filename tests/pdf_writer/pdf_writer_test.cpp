// The PDF writer's files read back by poppler's tools: the text of a page in
// an embedded face comes back character for character (beyond U+FFFF too),
// where it was put, from faces of either kind of outline; the fonts show as
// embedded, cut down and mapped to Unicode; streams inflate to what went in.

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "pdf_writer/pdf_content.h"
#include "pdf_writer/pdf_file.h"
#include "pdf_writer/pdf_font.h"
#include "tests/pdf_writer/font_files.h"

namespace {

using pdf_writer::EmbeddedFont;
using pdf_writer::PageContent;
using pdf_writer::PdfFile;

// A folder of the test's own, removed with what is in it.
struct Folder {
    Folder() {
        char name[] = "/tmp/pdf_writer_test_XXXXXX";
        path = mkdtemp(name) != nullptr ? name : "";
    }
    ~Folder() {
        if (!path.empty() && std::getenv("KEEP_PDF") == nullptr) std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string path;
};

// What a command prints; it is stopped after half a minute.
std::string Output(const std::string& command) {
    FILE* pipe = popen(("timeout 30 " + command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return {};
    std::string out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << out;
    return out;
}

// One A4 page with `text` in the face of `file` at (72, 700), 12 points;
// `toldCharacters`: each glyph's character handed to the font.
std::string OnePage(const std::string& fontFile, const std::string& text, bool toldCharacters) {
    EmbeddedFont font(fontFile);
    EXPECT_TRUE(font.Valid());
    const pdf_testing::ShapedText shaped = pdf_testing::Shape(fontFile, text);
    for (std::size_t g = 0; g < shaped.glyphs.size(); ++g)
        font.Use(shaped.glyphs[g], toldCharacters ? shaped.characters[g] : 0);
    PdfFile file;
    const int catalog = file.Reserve();
    const int pages = file.Reserve();
    const int page = file.Reserve();
    const int content = file.Reserve();
    const int fontObject = font.Embed(file, 0);
    EXPECT_GT(fontObject, 0);
    std::vector<std::uint16_t> codes;
    std::vector<double> xs;
    std::vector<double> advances;
    for (std::size_t g = 0; g < shaped.glyphs.size(); ++g) {
        if (font.Blank(shaped.glyphs[g])) continue;
        codes.push_back(font.Code(shaped.glyphs[g]));
        xs.push_back(72 + shaped.xs[g] * 12 / 1000);
        advances.push_back(font.Advance(shaped.glyphs[g]));
    }
    PageContent painter;
    painter.BeginRules(0.5, 0.5);
    painter.Rule(72, 690, 300, 690);
    painter.EndRules();
    painter.BeginText();
    painter.Glyphs(0, 12, 700, codes.data(), xs.data(), advances.data(), codes.size());
    painter.EndText();
    file.PutStream(content, "", pdf_writer::Deflated(painter.Take()), "/FlateDecode");
    file.Put(page, "<</Type/Page/Parent " + std::to_string(pages) +
                       " 0 R/MediaBox[0 0 595 842]/Resources<</Font<</F0 " + std::to_string(fontObject) +
                       " 0 R>>>>/Contents " + std::to_string(content) + " 0 R>>");
    file.Put(pages, "<</Type/Pages/Kids[" + std::to_string(page) + " 0 R]/Count 1>>");
    file.Put(catalog, "<</Type/Catalog/Pages " + std::to_string(pages) + " 0 R>>");
    return file.Finish(catalog, 0);
}

struct FaceCase {
    const char* name;
    const char* path;
    const char* family;
    const char* text;
    const char* kind;  // as pdffonts names it
    bool toldCharacters;
};

void PrintTo(const FaceCase& tested, std::ostream* out) { *out << tested.name; }

class EmbeddedFaces : public testing::TestWithParam<FaceCase> {};

TEST_P(EmbeddedFaces, TextComesBackCharacterForCharacterWhereItWasPut) {
    const std::string face = pdf_testing::FaceFile(GetParam().path, GetParam().family);
    if (face.empty()) GTEST_SKIP() << GetParam().path << " is not installed";
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string pdf = folder.path + "/page.pdf";
    std::ofstream(pdf, std::ios::binary) << OnePage(face, GetParam().text, GetParam().toldCharacters);

    EXPECT_EQ(Output("pdftotext -enc UTF-8 '" + pdf + "' -"), GetParam().text + std::string("\n\n\f"));
    // The first word's left edge where its first glyph was put, at the text's baseline height.
    const std::string boxes = Output("pdftotext -bbox -enc UTF-8 '" + pdf + "' -");
    std::smatch word;
    ASSERT_TRUE(std::regex_search(boxes, word, std::regex("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"")));
    EXPECT_NEAR(std::stod(word[1]), 72, 0.5);
    EXPECT_LT(std::stod(word[2]), 842 - 700);

    const std::string fonts = Output("pdffonts '" + pdf + "'");
    EXPECT_TRUE(std::regex_search(
        fonts, std::regex(std::string("[A-Z]{6}\\+\\S+\\s+") + GetParam().kind + "\\s+Identity-H\\s+yes yes yes")))
        << fonts;
    // poppler draws the page without a complaint.
    EXPECT_EQ(Output("pdftoppm -r 30 -gray '" + pdf + "' '" + folder.path + "/page'"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faces, EmbeddedFaces,
    testing::Values(
        // 行 大 页 share their glyphs with radicals (⾏ ⼤ ⻚), which come first in the face's map; a
        // glyph stands for one character: the one the caller names, when it does.
        FaceCase{"CompactOutlines", pdf_testing::kCjkCollection, "CJK SC", "分组运行记录 第1页 大鼠1000", "CID Type 0C",
                 false},
        FaceCase{"CompactOutlinesToldTheRadical", pdf_testing::kCjkCollection, "CJK SC", "⾏列", "CID Type 0C", true},
        FaceCase{"TrueTypeOutlines", pdf_testing::kDejaVuSerifBold, "",
                 "Weight 20.5 g \xF0\x9D\x90\x80\xF0\x9D\x90\x81", "CID TrueType", false}),
    [](const testing::TestParamInfo<FaceCase>& tested) { return std::string(tested.param.name); });

TEST(PdfFile, StreamsInflateToWhatWentInAndTheCrossReferencePointsAtEachObject) {
    std::string data;
    for (int i = 0; i < 5000; ++i) data += std::to_string(i * 7919 % 1000) + " ";
    const std::string deflated = pdf_writer::Deflated(data);
    std::string inflated(data.size(), '\0');
    uLongf size = inflated.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                         reinterpret_cast<const Bytef*>(deflated.data()), deflated.size()),
              Z_OK);
    EXPECT_EQ(inflated.substr(0, size), data);

    PdfFile file;
    const int first = file.Reserve();
    const int second = file.Reserve();
    file.Put(second, "<</Second true>>");
    file.PutStream(first, "/Kind/Test", deflated, "/FlateDecode");
    const std::string pdf = file.Finish(first, 0);
    for (const int object : {first, second}) {
        const std::regex entry("\\n(\\d{10}) 00000 n ");
        auto it = std::sregex_iterator(pdf.begin(), pdf.end(), entry);
        std::advance(it, object - 1);
        const std::size_t offset = std::stoul((*it)[1]);
        EXPECT_EQ(pdf.compare(offset, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"), 0);
    }
}

TEST(PdfFile, TextStringsAreUtf16WithSurrogatePairsAndMalformedBytesReplaced) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "<FEFF>"},
        {"A", "<FEFF0041>"},
        {"记录", "<FEFF8BB05F55>"},
        {"\xF0\x9D\x90\x80", "<FEFFD835DC00>"},
        {"\xFF"
         "A",
         "<FEFFFFFD0041>"},
        {"\xE8\xAE", "<FEFFFFFDFFFD>"},  // cut short
    };
    for (const auto& [utf8, expected] : cases) EXPECT_EQ(pdf_writer::TextString(utf8), expected) << utf8;
}

}  // namespace
