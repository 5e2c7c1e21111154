// The export's own workbook writer: its ZIP container as libzip reads it, and
// its refusals, held equal to libxlsxwriter's (the same error, the target
// left as it was, nothing left beside it).
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "roster_io/errors.h"
#include "roster_io/xlsx_writer.h"
#include "roster_io/zip_writer.h"
#include "tests/support/reference_xlsx_writer.h"

namespace {

namespace fs = std::filesystem;
using roster_io::WriteError;
using roster_io::WriteErrorCode;
using roster_io::detail::ZipEntry;

// Serves for the parts a test puts in as well as for those read back, so the two lists compare
// field by field.
struct ReadEntry {
    std::string name;
    std::string bytes;
};

// Every entry of the archive through libzip, which checks each CRC as it reads.
std::vector<ReadEntry> ReadWithLibzip(const std::string& archive) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads straight from `archive`, which therefore
    // has to live until zip_close.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    EXPECT_NE(source, nullptr);
    // ZIP_CHECKCONS adds stricter checks that the headers agree with each other, so an archive
    // that a lenient reader would open can still fail here.
    zip_t* zip = zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr) << zip_error_strerror(&error);
    std::vector<ReadEntry> entries;
    // ASSERT macros need a function returning void, so a failed open is recorded by the EXPECT
    // above and left by hand. The source still belongs to the caller then; after a successful open
    // zip_close releases it.
    if (zip == nullptr) {
        zip_source_free(source);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        EXPECT_EQ(zip_stat_index(zip, i, 0, &stat), 0);
        zip_file_t* file = zip_fopen_index(zip, i, 0);
        EXPECT_NE(file, nullptr);
        // Sized from the directory's figure. An entry that unpacks to fewer bytes fails the count
        // below, and one that unpacks to more fails the read after it.
        std::string bytes(stat.size, '\0');
        EXPECT_EQ(zip_fread(file, bytes.data(), bytes.size()), static_cast<zip_int64_t>(bytes.size()));
        char more;
        EXPECT_EQ(zip_fread(file, &more, 1), 0);  // the end, where libzip compares the CRC
        EXPECT_EQ(zip_fclose(file), 0) << stat.name;
        entries.push_back({stat.name, bytes});
    }
    zip_close(zip);
    return entries;
}

TEST(ZipWriterTest, LibzipReadsBackEveryPartByteForByteInOrder) {
    std::string repetitive;
    for (int i = 0; i < 100000; ++i) repetitive += "<row r=\"" + std::to_string(i) + "\"/>";
    // A fixed starting state gives the same bytes on each run. The shift takes bits 23 to 30,
    // because the low bits of such a generator repeat after short periods and would compress.
    // Unsigned arithmetic makes the overflow well defined.
    std::string random(70000, '\0');
    unsigned state = 1;
    for (char& c : random) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 23);
    const std::vector<ReadEntry> parts = {{"[Content_Types].xml", "<Types/>"},
                                          {"empty", ""},
                                          {"xl/worksheets/sheet1.xml", repetitive},
                                          {"binary.bin", random},
                                          {"one", "x"}};
    std::vector<ZipEntry> entries;
    // Keeps the order of `parts`, so entries[2] is the repetitive sheet and entries[3] the random
    // bytes checked below.
    for (const ReadEntry& part : parts) entries.push_back(roster_io::detail::DeflatedEntry(part.name, part.bytes, 4));
    EXPECT_FALSE(entries[2].stored);
    // The sheet is 1588890 bytes long, so its packed form has to stay under 317778.
    EXPECT_LT(entries[2].data.size(), repetitive.size() / 5);
    EXPECT_TRUE(entries[3].stored);  // random bytes do not shrink: kept as they are
    const std::vector<ReadEntry> read = ReadWithLibzip(roster_io::detail::ZipArchive(entries));
    ASSERT_EQ(read.size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(read[i].name, parts[i].name);
        // Compared inside EXPECT_TRUE so that a failure prints the part's name and not more than a
        // megabyte of content.
        EXPECT_TRUE(read[i].bytes == parts[i].bytes) << parts[i].name;
    }
}

TEST(ZipWriterTest, AnArchiveOfNoEntriesIsStillOne) {
    // An archive that failed to open would also come back empty, but the expectations inside
    // ReadWithLibzip report that case.
    EXPECT_TRUE(ReadWithLibzip(roster_io::detail::ZipArchive({})).empty());
}

// A folder of its own per test, removed afterwards.
class XlsxRefusalTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "xlsx_writer_test.XXXXXX").string();
        // mkdtemp writes the folder's final name over the six X characters, so it needs a writable
        // string, and `pattern` holds the real path afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

// One content that both writers must refuse, with the error expected from each. `write` runs the
// export's writer or the reference one, as its second argument says.
struct Refusal {
    const char* what;
    WriteErrorCode code;
    std::string message;  // empty: not compared
    std::function<void(const std::string& path, bool reference)> write;
};

void WriteContent(const std::string& path, bool reference, const roster_io::XlsxContent& content) {
    (reference ? roster_io::reference::WriteXlsxFile : roster_io::WriteXlsxFile)(path, content);
}

TEST_F(XlsxRefusalTest, RefusesWhatLibxlsxwriterRefusedAndKeepsTheTarget) {
    using Kind = roster_io::SheetCell::Kind;
    // The second row is one cell over the limit of 16384 while the first is short, so measuring
    // the first row alone would miss it.
    const std::vector<roster_io::Row> wideGrid = {{"1组:"}, std::vector<std::string>(16385, "x")};
    // One character over 32767, placed in row 2, column 2, so that the position in the message can
    // be checked.
    const std::vector<roster_io::Row> longCellGrid = {{"1组:", "a"}, {"编号", std::string(32768, 'x')}};
    const std::vector<roster_io::Row> tallGrid(1048577, roster_io::Row{""});
    // Group, ID and weight take three columns, so 16382 more headings make 16385.
    const std::vector<std::string> manyHeadings(16382, "h");
    roster_io::Sheet wideSheet;
    wideSheet.rows.push_back({std::vector<roster_io::SheetCell>(16385, {"1", Kind::kDecimal}), false});
    roster_io::Sheet longCjkSheet;
    std::string cjk;
    // Each character takes three bytes in UTF-8, so the text is 32768 characters but 98304 bytes.
    for (int i = 0; i < 32768; ++i) cjk += "字";
    longCjkSheet.rows.push_back({{{"a", Kind::kText}}, false});
    longCjkSheet.rows.push_back({{{"b", Kind::kText}, {cjk, Kind::kText}}, true});
    // A long form with nothing wrong in it, so that a refusal comes from the part under test.
    const std::vector<roster_io::LongFormRow> longForm = {{"1", "a", "20"}};

    // The lambdas hold the contents above by reference, so this list must not outlive them. An
    // empty message leaves just the code compared.
    const std::vector<Refusal> refusals = {
        {"a grid of 16385 columns", WriteErrorCode::kTooManyColumnsForXlsx, "超过16384列，XLSX文件无法保存",
         [&](const std::string& p, bool r) {
             WriteContent(p, r, {wideGrid, longForm, nullptr});
         }},
        {"a cell of 32768 characters", WriteErrorCode::kCellTooLongForXlsx,
         "第2行第2列：单元格超过32767个字符，XLSX文件无法保存",
         [&](const std::string& p, bool r) {
             WriteContent(p, r, {longCellGrid, longForm, nullptr});
         }},
        {"a grid of 1048577 rows", WriteErrorCode::kTooManyRowsForXlsx, "超过1048576行，XLSX文件无法保存",
         [&](const std::string& p, bool r) {
             WriteContent(p, r, {tallGrid, longForm, nullptr});
         }},
        {"a long form of 16385 columns", WriteErrorCode::kTooManyColumnsForXlsx, "",
         [&](const std::string& p, bool r) {
             WriteContent(p, r, {{}, longForm, nullptr, manyHeadings});
         }},
        {"a record row of 16385 cells", WriteErrorCode::kTooManyColumnsForXlsx, "",
         [&](const std::string& p, bool r) {
             WriteContent(p, r, {{}, longForm, &wideSheet});
         }},
        {"a record cell of 32768 CJK characters", WriteErrorCode::kCellTooLongForXlsx,
         "第2行第2列：单元格超过32767个字符，XLSX文件无法保存",
         [&](const std::string& p, bool r) {
             WriteContent(p, r, {{}, longForm, &longCjkSheet});
         }},
        {"a single sheet with a cell of 32768 CJK characters", WriteErrorCode::kCellTooLongForXlsx, "",
         [&](const std::string& p, bool r) {
             (r ? roster_io::reference::WriteSheetXlsxFile : roster_io::WriteSheetXlsxFile)(p, "钥匙", longCjkSheet);
         }},
    };
    const std::string path = (dir_ / "结果.xlsx").string();
    for (const Refusal& refusal : refusals) {
        for (const bool reference : {true, false}) {
            SCOPED_TRACE(std::string(refusal.what) + (reference ? " (libxlsxwriter)" : " (own writer)"));
            // The temporary stream closes at the end of the statement, so the old content is on
            // disk before the writer starts. It is laid down afresh for each attempt.
            std::ofstream(path, std::ios::binary) << "kept";
            try {
                refusal.write(path, reference);
                ADD_FAILURE() << "written";
            } catch (const WriteError& error) {
                EXPECT_EQ(error.code(), refusal.code);
                if (!refusal.message.empty()) {
                    EXPECT_EQ(std::string(error.what()), refusal.message);
                }
            }
            std::ifstream in(path, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
            // The target is the one file allowed in the folder, so a temporary file left after a
            // refusal raises the count.
            EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
        }
    }
}

TEST_F(XlsxRefusalTest, ASheetNameAWorkbookCannotHoldIsRefused) {
    roster_io::Sheet sheet;
    sheet.rows.push_back({{{"a", roster_io::SheetCell::Kind::kText}}, false});
    const std::string path = (dir_ / "list.xlsx").string();
    // 32 characters is one over the limit for a sheet name. The others hold a slash, brackets or a
    // colon, or begin and end with an apostrophe.
    for (const std::string& name :
         {std::string(32, 'a'), std::string("a/b"), std::string("[x]"), std::string("'quoted'"), std::string("a:b")}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(roster_io::WriteSheetXlsxFile(path, name, sheet), WriteError);
        EXPECT_THROW(roster_io::reference::WriteSheetXlsxFile(path, name, sheet), WriteError);
        // Nothing has been written under this path yet, so a file found here would come from a
        // refused call.
        EXPECT_FALSE(fs::exists(path));
    }
    // libxlsxwriter took an empty name; a sheet without a name is refused.
    EXPECT_THROW(roster_io::WriteSheetXlsxFile(path, "", sheet), WriteError);
    EXPECT_FALSE(fs::exists(path));
    // 31 characters but 93 bytes: the limit on names counts characters, and a byte count would
    // wrongly refuse this one. The second writer replaces the first one's file.
    std::string longest;
    for (int i = 0; i < 31; ++i) longest += "字";
    EXPECT_NO_THROW(roster_io::WriteSheetXlsxFile(path, longest, sheet));
    EXPECT_NO_THROW(roster_io::reference::WriteSheetXlsxFile(path, longest, sheet));
}

}  // namespace
