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

#include "digest/sha256.h"
#include "roster_io/file_io.h"
#include "roster_io/workbook_reader.h"
#include "roster_io/xlsx_writer.h"

namespace {

namespace fs = std::filesystem;

bool Mapped(const std::string& soname) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("/" + soname) != std::string::npos;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

constexpr const char* kCrypto = "libcrypto.so.3";
constexpr const char* kXlsxWriter = "libxlsxwriter.so.4";
constexpr const char* kZip = "libzip.so.4";

TEST(DeferredLibraries, NoneIsMappedBeforeItsFirstUse) {
    for (const char* soname : {kCrypto, kXlsxWriter, kZip}) EXPECT_FALSE(Mapped(soname)) << soname;
}

TEST(DeferredLibraries, TheDigestOpensLibcryptoAndIsRight) {
    ASSERT_FALSE(Mapped(kCrypto));
    EXPECT_EQ(Hex(digest::Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(digest::Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_TRUE(Mapped(kCrypto));
    EXPECT_FALSE(Mapped(kXlsxWriter));
}

// The export opens libxlsxwriter, reading the workbook back opens libzip,
// and what comes back is what was written.
TEST(DeferredLibraries, AnExportedWorkbookReadsBack) {
    const fs::path dir = fs::temp_directory_path() / ("deferred_libraries_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "结果.xlsx").string();
    const std::vector<roster_io::Row> grid = {{"1组:", "", ""}, {"编号", "007", "a2"}, {"体重", "20.50", "-3"}};
    ASSERT_FALSE(Mapped(kXlsxWriter));
    roster_io::WriteXlsxFile(path, {grid, {}, nullptr});
    EXPECT_TRUE(Mapped(kXlsxWriter));
    ASSERT_FALSE(Mapped(kZip));
    const std::string bytes = roster_io::ReadFileBytes(path);
    EXPECT_EQ(roster_io::WorkbookSheetNames(bytes),
              (std::vector<std::string>{roster_io::kGridSheetName, roster_io::kLongFormSheetName}));
    const roster_io::Block block = roster_io::ReadWorkbookSheet(bytes, roster_io::SheetChoice::First());
    EXPECT_TRUE(Mapped(kZip));
    ASSERT_EQ(block.rows.size(), grid.size());
    EXPECT_EQ(block.rows[1], grid[1]);
    EXPECT_EQ(block.rows[2], grid[2]);
    fs::remove_all(dir);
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
