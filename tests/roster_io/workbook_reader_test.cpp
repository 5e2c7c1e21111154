// Rosters from XLSX and ODS workbooks: files written by openpyxl and by
// LibreOffice (made at test time, WORKBOOK_SAMPLES names their folder), and
// hand-written packages for what those programs do not write: inline and
// rich text, merged cells, damaged, encrypted and oversized archives, a
// DTD, huge repeat counts, the roster's limits.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "limits/limits.h"
#include "roster_io/block_reader.h"
#include "roster_io/errors.h"
#include "roster_io/workbook_reader.h"
#include "zip_for_tests.h"

namespace {

using roster_io::Block;
using roster_io::ReadError;
using roster_io::ReadErrorCode;
using roster_io::ReadOptions;
using roster_io::SheetChoice;
using roster_io::TextTable;
using zip_for_tests::Entry;
using zip_for_tests::MakeZip;

// The whole file goes into memory in binary mode, so no line-end translation can change an
// archive's bytes. A file that cannot be opened gives an empty string and no error, which is how
// Sample notices it.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Failures are recorded with ADD_FAILURE because the fatal gtest macros work only in functions
// that return nothing. The function therefore goes on after a failure, and the caller gets an
// empty string.
std::string Sample(const std::string& name) {
    const char* dir = std::getenv("WORKBOOK_SAMPLES");
    if (dir == nullptr) ADD_FAILURE() << "WORKBOOK_SAMPLES is not set";
    // The null check is repeated here because the line above only records the failure, and a
    // std::string must not be built from a null pointer.
    const std::string path = std::string(dir == nullptr ? "" : dir) + "/" + name;
    const std::string bytes = Slurp(path);
    if (bytes.empty()) ADD_FAILURE() << "no sample " << path;
    return bytes;
}

// Rows without the empty fields after their last content (a sheet keeps none).
TextTable Trimmed(TextTable rows) {
    // One field stays even when it is empty, so {"a", "", ""} becomes {"a"} and {"", ""} becomes
    // {""}. That is the form in which the workbook reader returns an empty row.
    for (auto& row : rows)
        while (row.size() > 1 && row.back().empty()) row.pop_back();
    return rows;
}

// ---- Hand-written packages -------------------------------------------------------

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves twice: as the namespace behind the r: prefix, and as the stem of relationship types, to
// which "/worksheet", "/styles" and the like are appended.
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The strings are pasted into the XML as they stand, without escaping. A test can thus put any
// markup into a part, but a sheet name with & or < has to be given already escaped.
struct XlsxParts {
    std::vector<std::pair<std::string, std::string>> sheets;  // name, sheetData and what follows
    std::string sharedStrings;                                // <si> items, empty: no part
    std::string styles;                                       // inside <styleSheet>, empty: no part
    bool date1904 = false;
};

// Builds a package in which the sheet list and the relationships grow side by side. With
// dropSheetParts the workbook still lists and links its sheets but their parts are left out: a
// test then either supplies its own xl/worksheets/sheet1.xml through extra, without a duplicate
// entry, or leaves the link pointing at nothing.
std::string XlsxBytes(const XlsxParts& parts, std::vector<Entry> extra = {}, bool dropSheetParts = false) {
    std::string workbook = std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\">" +
                           (parts.date1904 ? "<workbookPr date1904=\"1\"/>" : "") + "<sheets>";
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Sheet parts are added first, so the first sheet is also the first entry handed to MakeZip.
    // BadCases searches the archive's bytes for that part's name.
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < parts.sheets.size(); ++i) {
        // One number, counted from 1, ties the sheet's entry, its relationship and its part
        // together: the first sheet has sheetId 1, r:id rId1 and the part sheet1.xml.
        const std::string n = std::to_string(i + 1);
        workbook += "<sheet name=\"" + parts.sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet" + n +
                ".xml\"/>";
        if (!dropSheetParts)
            entries.push_back({"xl/worksheets/sheet" + n + ".xml", std::string("<worksheet xmlns=\"") + kMain + "\">" +
                                                                       parts.sheets[i].second + "</worksheet>"});
    }
    workbook += "</sheets></workbook>";
    // Part and relationship come together or not at all, so a workbook without shared strings has
    // no link to a missing part. The id rS cannot collide with the numbered rId ones.
    if (!parts.sharedStrings.empty()) {
        rels +=
            std::string("<Relationship Id=\"rS\" Type=\"") + kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        entries.push_back(
            {"xl/sharedStrings.xml", std::string("<sst xmlns=\"") + kMain + "\">" + parts.sharedStrings + "</sst>"});
    }
    if (!parts.styles.empty()) {
        // This target begins with a slash and counts from the package root, while the sheets' and
        // the shared strings' targets are relative to xl/. Reading the styles correctly thus shows
        // that both forms are resolved.
        rels += std::string("<Relationship Id=\"rT\" Type=\"") + kRel + "/styles\" Target=\"/xl/styles.xml\"/>";
        entries.push_back(
            {"xl/styles.xml", std::string("<styleSheet xmlns=\"") + kMain + "\">" + parts.styles + "</styleSheet>"});
    }
    rels += "</Relationships>";
    entries.push_back(
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    entries.push_back(
        {"_rels/.rels",
         std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"r1\" Type=\"") +
             kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    entries.push_back({"xl/workbook.xml", workbook});
    entries.push_back({"xl/_rels/workbook.xml.rels", rels});
    // The extra entries are added last and exactly as given. They are moved out of the vector,
    // which was taken by value, so the caller's copy is untouched.
    for (Entry& entry : extra) entries.push_back(std::move(entry));
    return MakeZip(entries);
}

XlsxParts Sheets(std::vector<std::pair<std::string, std::string>> sheets) {
    XlsxParts parts;
    parts.sheets = std::move(sheets);
    return parts;
}

// The sheet is always called "Sheet1", the name that the expected messages quote. The first
// argument is everything inside <worksheet>, the <sheetData> element included, so that
// <mergeCells> can follow it.
std::string OneSheet(const std::string& sheetData, const std::string& sharedStrings = {},
                     const std::string& styles = {}) {
    XlsxParts parts = Sheets({{"Sheet1", sheetData}});
    parts.sharedStrings = sharedStrings;
    parts.styles = styles;
    return XlsxBytes(parts);
}

// Declares the prefixes office, table and text, which the fragments from OdsTable, Row and Cell
// use without declaring them. kOdsTail closes the three elements opened here.
constexpr const char* kOdsHead =
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>";
constexpr const char* kOdsTail = "</office:spreadsheet></office:body></office:document-content>";

// The mimetype entry comes first, as the OpenDocument format wants it. The manifest is added only
// when a test gives one, so the other packages also check that a spreadsheet can be read without
// it.
std::string OdsBytes(const std::string& tables, const std::string& manifest = {}) {
    std::vector<Entry> entries{{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false, true},
                               {"content.xml", std::string(kOdsHead) + tables + kOdsTail}};
    if (!manifest.empty()) entries.push_back({"META-INF/manifest.xml", manifest});
    return MakeZip(entries);
}

std::string OdsTable(const std::string& name, const std::string& rows) {
    return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

// The text is not escaped, so markup can be passed in; the case with a huge space repeat puts a
// <text:s> element here. The cell carries no value type, only its paragraph.
std::string Cell(const std::string& text) {
    return "<table:table-cell><text:p>" + text + "</text:p></table:table-cell>";
}

std::string Row(const std::string& cells) { return "<table:table-row>" + cells + "</table:table-row>"; }

// Keeps two columns, the number and the weight. BadCase uses these options by default, and the
// comparison with the CSV file runs both with them and with the default ones.
ReadOptions Roster() {
    ReadOptions options;
    options.keptColumns = 2;
    return options;
}

// ---- Files of real programs -----------------------------------------------------------

TEST(WorkbookReader, ReadsWhatOpenpyxlAndLibreOfficeWriteAsTheSheetShowsIt) {
    // openpyxl's workbook (no formula results) and LibreOffice's XLSX and ODS of it.
    const TextTable shown = {
        {"编号", "体重", "日期", "备注"},
        {"007", "180", "2024-03-01", "雌"},
        {"8", "20.5", "2024-03-01 10:30:00", "TRUE"},
        {"009", "180", "2024/3/2", "200.5"},  // 9 shown as 000; =B2+B3 by its saved result
        {"A5", "0.3", "2024年12月25日", "20.50"},
    };
    // Both files must give the same table, whatever their format. D4 reads 200.5 here, the sum of
    // 180 in B2 and 20.5 in B3, because LibreOffice saved the result with the formula.
    for (const char* name : {"libreoffice/openpyxl.xlsx", "libreoffice/openpyxl.ods"}) {
        const std::string bytes = Sample(name);
        EXPECT_EQ(roster_io::WorkbookSheetNames(bytes), (std::vector<std::string>{"名单", "第二批"})) << name;
        const Block block = roster_io::ReadWorkbookSheet(bytes, SheetChoice::First());
        EXPECT_EQ(block.rows, shown) << name;
        EXPECT_TRUE(block.hasHeading) << name;
        EXPECT_EQ(block.firstLines, (std::vector<std::int64_t>{1, 2, 3, 4, 5})) << name;
        // An index counts from 0, so ByIndex(1) and the name of the second sheet must lead to the
        // same rows. Messages count from 1, as the case of the missing second sheet shows.
        for (const SheetChoice& second : {SheetChoice::ByIndex(1), SheetChoice::ByName("第二批")}) {
            EXPECT_EQ(roster_io::ReadWorkbookSheet(bytes, second).rows, (TextTable{{"ID", "weight"}, {"B1", "200"}}))
                << name;
        }
    }
    // openpyxl calculates nothing: its formula has no result to show.
    try {
        // The same workbook before LibreOffice has recalculated it: D4 holds a formula and no
        // result. The reader has to refuse it rather than return an empty cell, and the message
        // must name the sheet, the row, the column and the cell.
        roster_io::ReadWorkbookSheet(Sample("openpyxl.xlsx"), SheetChoice::First());
        ADD_FAILURE() << "a formula without result was read";
    } catch (const ReadError& error) {
        EXPECT_EQ(error.code(), ReadErrorCode::kFormulaWithoutValue);
        EXPECT_STREQ(error.what(),
                     "工作表“名单”第4行第4列（D4）：公式没有保存计算结果（请在电子表格程序中重新计算并保存后再打开）");
    }
}

TEST(WorkbookReader, ARosterSavedAsWorkbookReadsAsItsCsvDoes) {
    const std::string csv = Sample("roster.csv");
    const Block fromCsv = roster_io::ReadBlockFromBytes(csv, Roster());
    for (const char* name : {"libreoffice/roster.xlsx", "libreoffice/roster.ods"}) {
        for (const ReadOptions& options : {Roster(), ReadOptions()}) {
            // The CSV is read again with the options of this round, so that both sides are always
            // compared under the same settings. Only the CSV's rows are trimmed, since it may hold
            // trailing empty fields that a sheet drops.
            const Block fromCsvAll = roster_io::ReadBlockFromBytes(csv, options);
            const Block block = roster_io::ReadRosterBytes(Sample(name), name, SheetChoice::First(), options);
            EXPECT_EQ(block.rows, Trimmed(fromCsvAll.rows)) << name;
            EXPECT_EQ(block.hasHeading, fromCsvAll.hasHeading) << name;
            EXPECT_EQ(block.firstLines, fromCsvAll.firstLines) << name;
        }
        // With two kept columns the rows have to agree as they are, without trimming.
        EXPECT_EQ(roster_io::ReadRosterBytes(Sample(name), name, SheetChoice::First(), Roster()).rows, fromCsv.rows);
    }
}

// ---- Cells --------------------------------------------------------------------------------

TEST(WorkbookReader, CellsOfEveryKindReadAsShown) {
    // A cell's s attribute is a position in cellXfs, counted from 0, and not a format number. So
    // s="2" leads to format 164 (yyyy-mm-dd), s="3" to the built-in format 2 (two decimals) and
    // s="6" to the built-in format 10 (per cent with two decimals).
    const std::string styles =
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"[$-804]yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"2\"/>"
        "<xf numFmtId=\"165\"/><xf numFmtId=\"22\"/><xf numFmtId=\"10\"/></cellXfs>";
    // Item 1 has blanks at its ends that must survive. Item 2 is rich text: its two runs join to
    // 大鼠-01, and the phonetic text in <rPh> must not be added to it.
    const std::string shared =
        "<si><t>编号</t></si><si><t xml:space=\"preserve\"> 007 </t></si>"
        "<si><r><t>大鼠</t></r><r><rPr><b/></rPr><t>-01</t></r><rPh><t>ダイ</t></rPh></si>";
    // One serial number, 45352, stands under three date formats and gives 2024/3/1, 2024-03-01 and
    // 2024年3月1日. The fraction in 45352.75 is three quarters of a day, 18:00. Cells with a formula
    // show their saved result, here #DIV/0! and 编号.
    const std::string data =
        "<sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>体重</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><v>25.5</v></c><c r=\"C2\" s=\"1\"><v>45352</v></c>"
        "<c r=\"D2\" s=\"2\"><v>45352</v></c><c r=\"E2\" s=\"3\"><v>20.5</v></c><c r=\"F2\" "
        "s=\"4\"><v>45352</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"B3\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
        "<c r=\"C3\" t=\"b\"><v>0</v></c><c r=\"D3\" t=\"str\"><f>A1</f><v>编号</v></c>"
        "<c r=\"E3\" s=\"5\"><v>45352.75</v></c><c r=\"F3\" s=\"6\"><v>0.125</v></c></row>"
        // An empty row between, a cell with a style only, a gap before E5.
        "<row r=\"5\"><c r=\"A5\" s=\"3\"/><c r=\"B5\"><v>1E+20</v></c><c r=\"E5\"><v>-3</v></c><c r=\"F5\" "
        "s=\"2\"/></row>"
        "</sheetData>";
    const Block block = roster_io::ReadWorkbookSheet(OneSheet(data, shared, styles), SheetChoice::First());
    // Row 4 is not in the XML and still takes its place as {""}, so positions in the table match
    // the sheet's row numbers. In row 5 the gap before E5 is filled with empty fields, while F5,
    // which has only a style, is dropped from the end.
    EXPECT_EQ(block.rows, (TextTable{{"编号", "体重"},
                                     {" 007 ", "25.5", "2024/3/1", "2024-03-01", "20.50", "2024年3月1日"},
                                     {"大鼠-01", "#DIV/0!", "FALSE", "编号", "2024/3/1 18:00", "12.50%"},
                                     {""},
                                     {"", "1E+20", "", "", "-3"}}));
    EXPECT_EQ(block.firstLines, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(block.hasHeading);
}

TEST(WorkbookReader, OdsCellsReadAsSavedAndRepeatsStayBounded) {
    // Row 2 holds the special cells: the saved text 20.50 wins over the value 20.5, a cell without
    // text falls back to its value 7, the annotation's paragraph is left out, and two paragraphs
    // are joined by a line break.
    const std::string rows =
        Row(Cell("编号") + Cell("体重")) +
        "<table:table-row><table:table-cell office:value-type=\"string\" "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\">"
        "<text:p>0<text:s text:c=\"2\"/>07</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"20.5\"><text:p>20.50</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"7\"/>"
        "<table:table-cell><office:annotation><text:p>批注</text:p></office:annotation><text:p>第一行</text:p>"
        "<text:p>第二<text:span>行</text:span></text:p></table:table-cell></table:table-row>"
        // Two identical rows saved as one repeated row, then an empty gap.
        "<table:table-row table:number-rows-repeated=\"2\">" +
        Cell("同") + Cell("1") +
        "</table:table-row>"
        "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell/></table:table-row>" +
        Row("<table:table-cell table:number-columns-repeated=\"2\"/>" + Cell("C7")) +
        // What LibreOffice puts at the end of every sheet: empty rows and columns to its edge.
        "<table:table-row table:number-rows-repeated=\"1048569\">"
        "<table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>";
    const Block block = roster_io::ReadWorkbookSheet(OdsBytes(OdsTable("名单", rows)), SheetChoice::First());
    // The three empty rows are kept because a row with content follows them. The repeated rows at
    // the end add nothing; written out in full they would be about 17 billion cells.
    EXPECT_EQ(block.rows, (TextTable{{"编号", "体重"},
                                     {"0  07", "20.50", "7", "第一行\n第二行"},
                                     {"同", "1"},
                                     {"同", "1"},
                                     {""},
                                     {""},
                                     {""},
                                     {"", "", "C7"}}));
    EXPECT_EQ(block.firstLines, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// ---- Bad input --------------------------------------------------------------------------------

struct BadCase {
    const char* what;
    std::string bytes;
    ReadErrorCode code;
    // The exact text of the error; when it is empty, only the code is compared.
    std::string message;
    SheetChoice sheet = SheetChoice::First();
    ReadOptions options = Roster();
};

// Both forms are 2048 bytes long and differ only in the entry name at offset 512. EncryptionInfo
// has to be reported as an encrypted workbook, and Workbook as the old .xls format.
std::string CompoundFile(bool encrypted) {
    // The compound file's mark and a directory entry's UTF-16LE name.
    std::string bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    bytes.resize(512, '\0');
    const std::string name = encrypted ? "EncryptionInfo" : "Workbook";
    // The braces make a string of two characters, the letter and a zero byte. With parentheses the
    // letter would be taken as a count: 'W' would give 87 zero bytes.
    for (const char c : name) bytes += std::string{c, '\0'};
    bytes.resize(2048, '\0');
    return bytes;
}

// The sheet is well-formed, since blanks may stand between elements, so its size is the only
// reason to refuse it. It comes in as an extra entry in place of the usual sheet part.
std::string ZipBomb(bool lyingHeader) {
    // 80 MB of one byte deflate to about 80 kB.
    std::string sheet = std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData/>";
    // 80 × 1024 × 1024 is 83,886,080 bytes, above the 64 MB that the expected message names.
    sheet.append(80u * 1024u * 1024u, ' ');
    sheet += "</worksheet>";
    std::string bytes = XlsxBytes(Sheets({{"Sheet1", ""}}), {{"xl/worksheets/sheet1.xml", sheet}}, true);
    // The entry now claims 1000 bytes. A check of the declared sizes alone would let it pass, so
    // the reader has to count what it really unpacks.
    if (lyingHeader) zip_for_tests::ClaimUncompressedSize(bytes, "xl/worksheets/sheet1.xml", 1000);
    return bytes;
}

// Each row has its number, but its cells have no r attribute and are placed by their order. With a
// count of 1 and from 5, the only row is number 5, with S5 and 20, and rows 1 to 4 are absent from
// the XML.
std::string RowsOfXlsx(std::size_t count, std::size_t from = 1) {
    std::string data = "<sheetData>";
    for (std::size_t r = from; r < from + count; ++r)
        data += "<row r=\"" + std::to_string(r) + "\"><c t=\"inlineStr\"><is><t>S" + std::to_string(r) +
                "</t></is></c><c><v>20</v></c></row>";
    return data + "</sheetData>";
}

// Two cases get their bytes by position after the list: 15, the entity expansion, and 18, the row
// far below. A case added or removed before them shifts these positions, and both numbers must
// then be changed too.
std::vector<BadCase> BadCases() {
    const std::string good = OneSheet(RowsOfXlsx(3));
    // A ZIP archive keeps its directory at the end, so the first half still begins like an archive
    // but has no directory to find.
    std::string truncated = good.substr(0, good.size() / 2);
    std::string crc = good;
    // A byte of the sheet part's compressed data changed: its checksum no longer holds.
    const std::string sheetName = "xl/worksheets/sheet1.xml";
    // The first match is the name in the sheet part's local header, because the archive's
    // directory, which repeats the name, comes after all the data. The compressed bytes follow
    // that header.
    const std::size_t local = crc.find(sheetName);
    crc[local + sheetName.size() + 10] ^= 0x55;
    // The numbers sit just past a limit where that matters: 10001 rows against 10000, and column
    // XFE, the 16385th, against XFD, the 16384th and last. For the merged range B2:B3 the error
    // names B3, the covered cell, and not B2, which holds the content. The repeats of 2000000000
    // must be refused without being written out.
    std::vector<BadCase> cases = {
        {"not a zip", "编号,体重\n1,20\n", ReadErrorCode::kNotAWorkbook, "不是XLSX或ODS工作簿（不是ZIP压缩包）"},
        {"a zip of something else", MakeZip({{"readme.txt", "hello"}}), ReadErrorCode::kNotAWorkbook,
         "不是XLSX或ODS工作簿（压缩包中没有工作簿）"},
        {"cut short", truncated, ReadErrorCode::kDamagedWorkbook,
         "工作簿已损坏（压缩包不完整，找不到其目录（文件可能被截断））"},
        {"damaged data", crc, ReadErrorCode::kDamagedWorkbook, ""},
        {"encrypted entry", XlsxBytes(Sheets({{"Sheet1", ""}}), {{sheetName, "<worksheet/>", true}}, true),
         ReadErrorCode::kEncryptedWorkbook,
         "工作簿设有打开密码（已加密），无法读取；请在电子表格程序中取消密码后另存再打开"},
        {"encrypted OOXML", CompoundFile(true), ReadErrorCode::kEncryptedWorkbook, ""},
        {"an old .xls", CompoundFile(false), ReadErrorCode::kLegacyWorkbook,
         "这是旧版Excel（.xls）等复合文档格式，无法读取；请另存为XLSX、ODS或CSV后再打开"},
        {"encrypted ODS",
         OdsBytes(OdsTable("a", ""),
                  "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                  "<manifest:file-entry manifest:full-path=\"content.xml\"><manifest:encryption-data/>"
                  "</manifest:file-entry></manifest:manifest>"),
         ReadErrorCode::kEncryptedWorkbook, ""},
        {"no sheet", XlsxBytes(Sheets({})), ReadErrorCode::kNoSheet, "工作簿中没有工作表"},
        {"ODS without table", OdsBytes(""), ReadErrorCode::kNoSheet, "工作簿中没有工作表"},
        {"sheet part missing", XlsxBytes(Sheets({{"名单", ""}}), {}, true), ReadErrorCode::kMissingSheetPart,
         "工作簿不完整：缺少工作表“名单”的内容（xl/worksheets/sheet1.xml）"},
        {"no such sheet name", good, ReadErrorCode::kNoSuchSheet, "工作簿中没有名为“第二批”的工作表",
         SheetChoice::ByName("第二批")},
        {"no such sheet number", good, ReadErrorCode::kNoSuchSheet, "工作簿中没有第2个工作表", SheetChoice::ByIndex(1)},
        {"zip bomb", ZipBomb(false), ReadErrorCode::kUnpackedTooLarge, "工作簿解压后的内容超过64 MB，无法读取"},
        {"zip bomb with lying sizes", ZipBomb(true), ReadErrorCode::kUnpackedTooLarge, ""},
        {"entity expansion", OneSheet("").replace(0, 0, ""),  // replaced below
         ReadErrorCode::kXmlDoctype, "工作簿中的xl/worksheets/sheet1.xml含有文档类型声明（DTD），为安全起见不予读取"},
        {"broken XML", XlsxBytes(Sheets({{"Sheet1", ""}}), {{sheetName, "<worksheet><sheetData>\n<row>"}}, true),
         ReadErrorCode::kDamagedWorkbook, "工作簿已损坏（xl/worksheets/sheet1.xml第2行的XML格式有误）"},
        {"rows beyond the limit", OneSheet(RowsOfXlsx(10001)), ReadErrorCode::kTooManyRows,
         "工作表“Sheet1”第10001行：超过了10000行的上限"},
        // Empty rows before a row with content are rows of the roster.
        {"a row far below", "", ReadErrorCode::kTooManyRows, "工作表“Sheet1”第10002行：超过了10000行的上限"},
        {"a cell beyond the columns",
         OneSheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"XFE1\"><v>2</v></c></row></sheetData>"),
         ReadErrorCode::kDamagedWorkbook, "工作簿已损坏（xl/worksheets/sheet1.xml中第1行有无效的单元格位置“XFE1”）"},
        {"a cell too long",
         OneSheet("<sheetData><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>" + std::string(40000, 'x') +
                  "</t></is></c></row></sheetData>"),
         ReadErrorCode::kCellTooLong, "工作表“Sheet1”第2行第2列（B2）：单元格超过32767个字符"},
        {"merged XLSX cells",
         OneSheet(RowsOfXlsx(3) + "<mergeCells count=\"1\"><mergeCell ref=\"B2:B3\"/></mergeCells>"),
         ReadErrorCode::kMergedCell,
         "工作表“Sheet1”第3行第2列（B3）：是合并单元格的一部分，无法作为名单读取（请先取消合并）"},
        {"merged ODS cells",
         OdsBytes(OdsTable("名单", Row(Cell("编号") + Cell("体重")) +
                                       Row("<table:table-cell table:number-columns-spanned=\"2\"><text:p>A</text:p>"
                                           "</table:table-cell><table:covered-table-cell/>"))),
         ReadErrorCode::kMergedCell,
         "工作表“名单”第2行第2列（B2）：是合并单元格的一部分，无法作为名单读取（请先取消合并）"},
        {"a huge column repeat with content",
         OdsBytes(
             OdsTable("名单", Row("<table:table-cell table:number-columns-repeated=\"2000000000\"><text:p>x</text:p>"
                                  "</table:table-cell>"))),
         ReadErrorCode::kTooManyColumns, "工作表“名单”第1行：超过了16384列的上限"},
        {"a huge row repeat with content",
         OdsBytes(OdsTable("名单", "<table:table-row table:number-rows-repeated=\"2000000000\">" + Cell("x") +
                                       Cell("1") + "</table:table-row>")),
         ReadErrorCode::kTooManyRows, "工作表“名单”第10001行：超过了10000行的上限"},
        {"a huge space repeat", OdsBytes(OdsTable("名单", Row(Cell("<text:s text:c=\"2000000000\"/>")))),
         ReadErrorCode::kCellTooLong, "工作表“名单”第1行第1列（A1）：单元格超过32767个字符"},
        {"a text document",
         MakeZip({{"mimetype", "application/vnd.oasis.opendocument.text", false, true}, {"content.xml", "<x/>"}}),
         ReadErrorCode::kNotAWorkbook, "不是XLSX或ODS工作簿（这是OpenDocument文档，但不是电子表格）"},
        {"a shared string that is not there", OneSheet("<sheetData><row><c t=\"s\"><v>3</v></c></row></sheetData>"),
         ReadErrorCode::kDamagedWorkbook,
         "工作簿已损坏（xl/worksheets/sheet1.xml中单元格A1引用了不存在的共享文本“3”）"},
    };
    // A billion laughs: entities inside entities, in the shared strings.
    cases[15].bytes = XlsxBytes(Sheets({{"Sheet1", ""}}),
                                {{sheetName,
                                  "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                                  "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>"
                                  "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&lol2;</t></is></c>"
                                  "</row></sheetData></worksheet>"}},
                                true);
    // The heading in row 1 does not count towards the limit, so 10000 rows may follow it and row
    // 10002 is the first one too many. The sheet without a heading already fails at row 10001.
    cases[18].bytes = OneSheet(
        "<sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>编号</t></is></c></row>"
        "<row r=\"1000000\"><c><v>1</v></c></row></sheetData>");
    return cases;
}

TEST(WorkbookReader, RefusesBadWorkbooksWithAMessageNamingWhatAndWhere) {
    for (const BadCase& bad : BadCases()) {
        try {
            // The name ends in .xlsx so that bytes that are no archive also go to the workbook
            // reader; under a .csv name the plain text case would simply be read as text.
            const Block block = roster_io::ReadRosterBytes(bad.bytes, "名单.xlsx", bad.sheet, bad.options);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run, and the label tells which one it was.
            ADD_FAILURE() << bad.what << ": read " << block.rows.size() << " rows";
        } catch (const ReadError& error) {
            EXPECT_EQ(error.code(), bad.code) << bad.what << ": " << error.what();
            if (!bad.message.empty()) {
                // what() gives a char pointer, but the other side is a std::string, so the texts
                // are compared and not the addresses.
                EXPECT_EQ(error.what(), bad.message) << bad.what;
            }
        }
    }
}

TEST(WorkbookReader, ListsSheetsAndLeavesTextFilesToTheTextReader) {
    // The second sheet's XML holds row 5 alone, so its expected table begins with four empty rows
    // and its content keeps line number 5.
    const std::string two = XlsxBytes(Sheets({{"第一批", RowsOfXlsx(2)}, {"第二批", RowsOfXlsx(1, 5)}}));
    EXPECT_EQ(roster_io::WorkbookSheetNames(two), (std::vector<std::string>{"第一批", "第二批"}));
    const Block second = roster_io::ReadWorkbookSheet(two, SheetChoice::ByName("第二批"));
    EXPECT_EQ(second.firstLines, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(second.rows, (TextTable{{""}, {""}, {""}, {""}, {"S5", "20"}}));
    EXPECT_EQ(roster_io::WorkbookSheetNames(OdsBytes(OdsTable("甲", "") + OdsTable("乙", ""))),
              (std::vector<std::string>{"甲", "乙"}));
    // Content and name both count: a ZIP archive is a workbook even when it is named .csv, and
    // plain text under an .xlsx name, in capitals too, is still treated as a workbook, so that the
    // user gets the workbook reader's error.
    EXPECT_EQ(roster_io::KindOfRosterFile("编号,体重\n", "名单.csv"), roster_io::FileKind::kText);
    EXPECT_EQ(roster_io::KindOfRosterFile("编号,体重\n", "名单.XLSX"), roster_io::FileKind::kWorkbook);
    EXPECT_EQ(roster_io::KindOfRosterFile(two, "名单.csv"), roster_io::FileKind::kWorkbook);
    // An instrument's tab-separated export named .xls is text; a real .xls is known by its bytes.
    EXPECT_EQ(roster_io::KindOfRosterFile("编号\t体重\n", "仪器导出.xls"), roster_io::FileKind::kText);
    EXPECT_EQ(roster_io::KindOfRosterFile(CompoundFile(false), "名单.bin"), roster_io::FileKind::kWorkbook);
    // The sheet choice has to be passed for a text file too; the rows come out as the text reader
    // gives them.
    EXPECT_EQ(roster_io::ReadRosterBytes("编号,体重\n1,20\n", "名单.csv", SheetChoice::First()).rows,
              (TextTable{{"编号", "体重"}, {"1", "20"}}));
}

}  // namespace
