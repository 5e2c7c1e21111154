// The libraries the window opens on first use: this test program is linked as
// the window is (the entry points of deferred_libraries/, --as-needed), so
// each test, run in a process of its own, starts without them.
#include "deferred_libraries/deferred_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <hb-subset.h>

#include "digest/sha256.h"
#include "labels/qr_matrix.h"
#include "roster_io/file_io.h"
#include "roster_io/workbook_reader.h"
#include "roster_io/xlsx_writer.h"

namespace {

namespace fs = std::filesystem;

// The map is read afresh on each call, so asking before and after a step shows what that step
// loaded. The slash ties the name to the start of a file name, while its end is left open: a
// library mapped from a file such as libzip.so.4.0 still counts as libzip.so.4.
bool Mapped(const std::string& soname) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("/" + soname) != std::string::npos;
}

// Bytes are taken as unsigned char because a negative char would index before the digits. 0xBA
// gives digits[11] and digits[10], "ba".
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// These strings serve both as the text sought in the process map and, for libcrypto, as the name
// handed to the loader.
constexpr const char* kCrypto = "libcrypto.so.3";
constexpr const char* kDeflate = "libdeflate.so.0";
constexpr const char* kZip = "libzip.so.4";
constexpr const char* kQrencode = "libqrencode.so.4";
constexpr const char* kHarfbuzzSubset = "libharfbuzz-subset.so.0";

TEST(DeferredLibraries, NoneIsMappedBeforeItsFirstUse) {
    for (const char* soname : {kCrypto, kDeflate, kZip, kQrencode, kHarfbuzzSubset})
        EXPECT_FALSE(Mapped(soname)) << soname;
}

// The digest must open its own library and no other, hence the two checks at the end. Empty input
// still has a digest of its own, so it must not come back as an empty string.
TEST(DeferredLibraries, TheDigestOpensLibcryptoAndIsRight) {
    ASSERT_FALSE(Mapped(kCrypto));
    EXPECT_EQ(Hex(digest::Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(digest::Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_TRUE(Mapped(kCrypto));
    EXPECT_FALSE(Mapped(kDeflate));
    EXPECT_FALSE(Mapped(kZip));
}

// The export opens libdeflate, reading the workbook back opens libzip,
// and what comes back is what was written.
TEST(DeferredLibraries, AnExportedWorkbookReadsBack) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("deferred_libraries_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "结果.xlsx").string();
    // "007" and "20.50" would lose their zeros if they came back as numbers, so comparing these
    // rows shows that cells keep their text.
    const std::vector<roster_io::Row> grid = {{"1组:", "", ""}, {"编号", "007", "a2"}, {"体重", "20.50", "-3"}};
    ASSERT_FALSE(Mapped(kDeflate));
    roster_io::WriteXlsxFile(path, {grid, {}, nullptr});
    EXPECT_TRUE(Mapped(kDeflate));
    // Checked after the write and before the first read, so it also shows that writing alone
    // leaves libzip unopened.
    ASSERT_FALSE(Mapped(kZip));
    const std::string bytes = roster_io::ReadFileBytes(path);
    EXPECT_EQ(roster_io::WorkbookSheetNames(bytes),
              (std::vector<std::string>{roster_io::kGridSheetName, roster_io::kLongFormSheetName}));
    // The names just checked put the grid sheet first, so First() reads the grid and not the long
    // form.
    const roster_io::Block block = roster_io::ReadWorkbookSheet(bytes, roster_io::SheetChoice::First());
    EXPECT_TRUE(Mapped(kZip));
    ASSERT_EQ(block.rows.size(), grid.size());
    // Row 0, which ends in empty cells, is covered by the row count only; its contents are not
    // compared.
    EXPECT_EQ(block.rows[1], grid[1]);
    EXPECT_EQ(block.rows[2], grid[2]);
    fs::remove_all(dir);
}

TEST(DeferredLibraries, ALabelsQrCodeOpensLibqrencode) {
    ASSERT_FALSE(Mapped(kQrencode));
    const auto code = labels::EncodeQr("A-007");
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->size, 21);                                               // version 1
    // The finder pattern covers modules 0 to 6 both ways, and (7, 7) lies in the light separator
    // around it. An inverted matrix, or one shifted by a module along the diagonal, fails here.
    EXPECT_TRUE(code->Dark(0, 0) && code->Dark(6, 6) && !code->Dark(7, 7));  // a finder pattern's corner and edge
    EXPECT_TRUE(Mapped(kQrencode));
}

// A face cut to two characters keeps their glyphs and the missing glyph's, no more.
TEST(DeferredLibraries, CuttingAFaceOpensTheSubsetter) {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(path)) GTEST_SKIP() << path << " is not installed";
    ASSERT_FALSE(Mapped(kHarfbuzzSubset));
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path);
    ASSERT_NE(blob, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    // The blob and face calls above belong to HarfBuzz's main library; this is the first call into
    // the subsetter.
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    ASSERT_NE(input, nullptr);
    // The set belongs to the input, so it is filled in place and not destroyed separately.
    hb_set_add(hb_subset_input_unicode_set(input), 'A');
    hb_set_add(hb_subset_input_unicode_set(input), 'B');
    hb_face_t* cut = hb_subset_or_fail(face, input);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(hb_face_get_glyph_count(cut), 3u);
    EXPECT_TRUE(Mapped(kHarfbuzzSubset));
    // HarfBuzz counts references, and the face holds its own on the blob, so each object created
    // here is released once.
    hb_face_destroy(cut);
    hb_subset_input_destroy(input);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

TEST(DeferredLibraries, AMissingLibraryOrFunctionIsNamedInTheError) {
    const struct {
        const char* soname;
        const char* function;
        const char* named;
    } cases[] = {
        {"libgrouping-no-such-library.so.1", "f", "libgrouping-no-such-library.so.1"},
        {kCrypto, "grouping_no_such_function", "grouping_no_such_function"},
    };
    // The first case fails at opening the library, the second at finding a function in a library
    // that does open. The message must give the soname in both, and the function as well in the
    // second.
    for (const auto& c : cases) {
        deferred_libraries::DeferredLibrary library(c.soname);
        try {
            library.Resolve<void (*)()>(c.function);
            ADD_FAILURE() << c.soname << " " << c.function << " resolved";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.soname), std::string::npos) << error.what();
        }
        // Nothing is kept of a failure: the next call tries again, and fails the same way.
        EXPECT_THROW(library.Resolve<void (*)()>(c.function), std::runtime_error);
    }
}

}  // namespace
