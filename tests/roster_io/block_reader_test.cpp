/*
 * Checks how pasted text or a file's bytes become a table of cells, with the separator found,
 * whether the first row is a heading, and the line each row begins on. ReadBlock takes text that
 * is already UTF-8; ReadBlockFromBytes also takes other encodings, and both give the same kind of
 * Block. Input beyond a limit or not readable as text ends in a ReadError, whose code, line and
 * exact message are compared. Tables of cases go through ExpectBlock or ExpectReadError, which
 * name the failing case.
 */
#include <gtest/gtest.h>

#include <string>

#include "roster_io/block_reader.h"
#include "roster_io/errors.h"

namespace {

using roster_io::Block;
using roster_io::ReadBlock;
using roster_io::ReadBlockFromBytes;
using roster_io::ReadError;
using roster_io::ReadErrorCode;
using roster_io::Separator;
using roster_io::TextTable;
using namespace std::string_literals;

struct PasteCase {
    const char* name;
    std::string text;
    // The rows as read, quotes resolved; a heading stays in them as the first row and is only
    // flagged by hasHeading.
    TextTable rows;
    Separator separator;
    bool hasHeading;
};

void ExpectBlock(const Block& block, const PasteCase& c) {
    EXPECT_EQ(block.rows, c.rows) << c.name;
    EXPECT_EQ(block.separator, c.separator) << c.name;
    EXPECT_EQ(block.hasHeading, c.hasHeading) << c.name;
    // firstLines runs parallel to rows, one entry for each, so a row's index also finds its line.
    EXPECT_EQ(block.firstLines.size(), block.rows.size()) << c.name;
}

TEST(ReadBlock, PastesAsSpreadsheetsAndCsvFilesGiveThem) {
    // The cases fix the order of choice. A tab outside quotes wins, even on one line only; a
    // quoted tab does not count. Semicolon is chosen for "A1;25,5" and "A2;30", where commas would
    // split the lines unevenly, and comma for "A;1,20" and "B,21" for the same reason. Without a
    // known caption, a first row is a heading when its weight has no digits but a later one does:
    // "Gewicht" above "20" is, "b" above "d" is not.
    const PasteCase cases[] = {
        {"spreadsheet TSV, CR LF, trailing break",
         "A1\t20\r\nA2\t21\r\n",
         {{"A1", "20"}, {"A2", "21"}},
         Separator::kTab,
         false},
        {"TSV with heading", "编号\t体重\r\nA1\t20\r\n", {{"编号", "体重"}, {"A1", "20"}}, Separator::kTab, true},
        {"English heading with unit",
         "ID\tWeight (g)\nA1\t20\n",
         {{"ID", "Weight (g)"}, {"A1", "20"}},
         Separator::kTab,
         true},
        {"heading 动物编号 / 体重(g)",
         "动物编号\t体重（g）\n1\t20\n",
         {{"动物编号", "体重（g）"}, {"1", "20"}},
         Separator::kTab,
         true},
        {"heading by digits only",
         "Tier\tGewicht\nA1\t20\nA2\t\n",
         {{"Tier", "Gewicht"}, {"A1", "20"}, {"A2", ""}},
         Separator::kTab,
         true},
        {"no heading when a later weight lacks digits too",
         "a\tb\nc\td\n",
         {{"a", "b"}, {"c", "d"}},
         Separator::kTab,
         false},
        {"LF without trailing break", "A1\t20\nA2\t21", {{"A1", "20"}, {"A2", "21"}}, Separator::kTab, false},
        {"lone CR", "A1\t20\rA2\t21\r", {{"A1", "20"}, {"A2", "21"}}, Separator::kTab, false},
        {"mixed line ends", "a\r\nb\rc\nd", {{"a"}, {"b"}, {"c"}, {"d"}}, Separator::kNone, false},
        {"one column of weights", "20\n21.5\n22\n", {{"20"}, {"21.5"}, {"22"}}, Separator::kNone, false},
        {"one column with heading", "体重\n20\n", {{"体重"}, {"20"}}, Separator::kNone, true},
        {"blank cells keep their places", "20\n\n22\n\n", {{"20"}, {""}, {"22"}, {""}}, Separator::kNone, false},
        {"empty cells at line ends", "A1\t\n\t21\n", {{"A1", ""}, {"", "21"}}, Separator::kTab, false},
        {"fields kept byte for byte", " A1 \t 20 \n", {{" A1 ", " 20 "}}, Separator::kTab, false},
        {"quoted cell with line break from a spreadsheet",
         "\"A\r\n1\"\t20\r\nB\t\"2\"\"\"\r\n",
         {{"A\r\n1", "20"}, {"B", "2\""}},
         Separator::kTab,
         false},
        {"CSV with quoted separators",
         "编号,体重\r\n\"A,1\",20\r\n\"B;2\",\"21\"\r\n",
         {{"编号", "体重"}, {"A,1", "20"}, {"B;2", "21"}},
         Separator::kComma,
         true},
        {"semicolon CSV with decimal commas",
         "A1;25,5\nA2;30,1\n",
         {{"A1", "25,5"}, {"A2", "30,1"}},
         Separator::kSemicolon,
         false},
        {"decimal commas on some lines only",
         "编号;体重\nA1;25,5\nA2;30\n",
         {{"编号", "体重"}, {"A1", "25,5"}, {"A2", "30"}},
         Separator::kSemicolon,
         true},
        {"comma CSV with a semicolon inside an ID",
         "A;1,20\nB,21\n",
         {{"A;1", "20"}, {"B", "21"}},
         Separator::kComma,
         false},
        {"a tab anywhere wins over commas", "a,b,c\nx\ty\n", {{"a,b,c"}, {"x", "y"}}, Separator::kTab, false},
        {"tab inside quotes does not count", "\"a\tb\",1\n", {{"a\tb", "1"}}, Separator::kComma, false},
        {"tab in a quoted CSV field after the first",
         "A1,\"1\t2\"\nA2,2\n",
         {{"A1", "1\t2"}, {"A2", "2"}},
         Separator::kComma,
         false},
        {"TSV cell with a quoted comma", "\"a,b\"\t20\n", {{"a,b", "20"}}, Separator::kTab, false},
        {"quote inside a field is a character", "5\"x\t20\n", {{"5\"x", "20"}}, Separator::kTab, false},
        {"text after a closing quote is kept", "\"ab\"c,1\n", {{"abc", "1"}}, Separator::kComma, false},
        {"UTF-8 mark dropped",
         "\xEF\xBB\xBF"
         "A1\t20\n",
         {{"A1", "20"}},
         Separator::kTab,
         false},
        {"empty text", "", {}, Separator::kNone, false},
        {"line break only", "\r\n", {{""}}, Separator::kNone, false},
        {"control bytes other than zero are kept", "a\x01\tb\x7f\n", {{"a\x01", "b\x7f"}}, Separator::kTab, false},
    };
    for (const auto& c : cases) ExpectBlock(ReadBlock(c.text), c);
}

TEST(ReadBlock, KeepsOnlyTheColumnsAsked) {
    roster_io::ReadOptions options;
    options.keptColumns = 2;
    // The second line has 100001 fields, far beyond the column limit, yet is accepted because only
    // the first two are kept.
    const Block block = ReadBlock("a\tb\tc\td\n" + std::string(100000, '\t') + "\n", options);
    EXPECT_EQ(block.rows, (TextTable{{"a", "b"}, {"", ""}}));
}

TEST(ReadBlock, HeadingIsJudgedOnTheLinesWhateverColumnsAreKept) {
    roster_io::ReadOptions weightsOnly;
    weightsOnly.keptColumns = 1;
    // The caption that marks the heading sits in the second column, which is dropped from the
    // rows; it must be judged before the columns are cut.
    const Block byWord = ReadBlock("Tier\t体重\n20\t1\n", weightsOnly);
    EXPECT_EQ(byWord.rows, (TextTable{{"Tier"}, {"20"}}));
    EXPECT_TRUE(byWord.hasHeading);
    // Here the digits of the dropped column decide: "Gewicht" has none and the "20" below it does.
    EXPECT_TRUE(ReadBlock("Tier\tGewicht\nA\t20\n", weightsOnly).hasHeading);
    EXPECT_FALSE(ReadBlock("A1\t20\nA2\t21\n", weightsOnly).hasHeading);
}

TEST(ReadBlock, RecordsTheLineEachRowBeginsOn) {
    const Block block = ReadBlock("\"a\nb\",1\n\"c\r\n\rd\",2\ne,3");
    EXPECT_EQ(block.firstLines, (std::vector<std::int64_t>{1, 3, 6}));
}

struct ErrorCase {
    const char* name;
    std::string text;
    ReadErrorCode code;
    // For an unclosed quote this is the line where the quote opens, not where the text ends.
    std::int64_t line;
    std::string message;
};

void ExpectReadError(const ErrorCase& c, const roster_io::ReadOptions& options = {}) {
    try {
        // Going on past this call means the text was accepted, which is itself a failure.
        ReadBlock(c.text, options);
        ADD_FAILURE() << c.name << ": no error";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.code(), c.code) << c.name;
        EXPECT_EQ(e.line(), c.line) << c.name;
        EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
}

TEST(ReadBlock, BadInputNamesItsLine) {
    // The s suffix keeps the bytes after a zero; a plain literal would be cut there and hold
    // nothing to refuse. Literals are split after \0 and \x7f because a following 1 or E would be
    // read as part of the escape. The limit cases go one beyond: 32768 characters in a cell, and
    // 16384 tabs, which make 16385 fields. The bytes B1 E0 are valid GB18030, but ReadBlock does
    // not decode them.
    const ErrorCase cases[] = {
        {"unclosed quote", "A1,20\nA2,21\n\"A3,22\nA4,23\n", ReadErrorCode::kUnclosedQuote, 3, "第3行：引号未闭合"},
        {"unclosed quote in TSV", "A1\t20\n\"A2\t21\n", ReadErrorCode::kUnclosedQuote, 2, "第2行：引号未闭合"},
        {"zero byte",
         "A1\t20\nA2\t2\0"
         "1\n"s,
         ReadErrorCode::kNulByte, 2, "第2行：含有空字符，不是文本内容"},
        {"zero byte after lone CRs", "a\rb\r\0"s, ReadErrorCode::kNulByte, 3, "第3行：含有空字符，不是文本内容"},
        {"binary data",
         "\x7f"
         "ELF\x02\x01\x01\0\0\0"s,
         ReadErrorCode::kNulByte, 1, "第1行：含有空字符，不是文本内容"},
        {"not UTF-8", "A1\t20\nA2\t\xB1\xE0\n", ReadErrorCode::kUnknownEncoding, 2,
         "第2行：无法识别文字编码（既不是UTF-8也不是GB18030）"},
        {"cell too long", "a\t" + std::string(32768, 'x') + "\n", ReadErrorCode::kCellTooLong, 1,
         "第1行第2列：单元格超过32767个字符"},
        {"too many columns", std::string(16384, '\t') + "\n", ReadErrorCode::kTooManyColumns, 1,
         "第1行：超过了16384列的上限"},
    };
    for (const auto& c : cases) ExpectReadError(c);
}

TEST(ReadBlock, LongestCellAllowedCountsCharactersNotBytes) {
    std::string cell;
    // Each character takes three bytes, so the cell is 98301 bytes long and would fail a limit
    // counted in bytes.
    for (int i = 0; i < 32767; ++i) cell += "编";
    EXPECT_EQ(ReadBlock("a\t" + cell).rows.at(0).at(1), cell);
}

// The text in `first` comes on top of `count`, so a heading passed there makes the whole one line
// longer.
std::string Lines(std::size_t count, const std::string& first = {}) {
    std::string text = first;
    for (std::size_t i = 0; i < count; ++i) {
        text += 'A';
        text += std::to_string(i);
        text += "\t20\r\n";
    }
    return text;
}

TEST(ReadBlock, RowLimitIsAnErrorNamingTheFirstLineBeyond) {
    EXPECT_EQ(ReadBlock(Lines(10000)).rows.size(), 10000u);
    // The heading does not use up the limit: 10001 lines are read and 10000 of them count as data.
    // With a heading, the first line beyond is therefore 10002.
    EXPECT_EQ(ReadBlock(Lines(10000, "编号\t体重\r\n")).DataRowCount(), 10000u);
    ExpectReadError(
        {"one row too many", Lines(10001), ReadErrorCode::kTooManyRows, 10001, "第10001行：超过了10000行的上限"});
    ExpectReadError({"with heading", Lines(10001, "编号\t体重\r\n"), ReadErrorCode::kTooManyRows, 10002,
                     "第10002行：超过了10000行的上限"});
    // The line named is the first one beyond the limit, however many follow.
    ExpectReadError(
        {"100,000 lines", Lines(100000), ReadErrorCode::kTooManyRows, 10001, "第10001行：超过了10000行的上限"});
    roster_io::ReadOptions three;
    three.maxRows = 3;
    ExpectReadError({"caller's limit", "a\nb\n\"c\nd\"\ne\n", ReadErrorCode::kTooManyRows, 5, "第5行：超过了3行的上限"},
                    three);
}

TEST(ReadBlock, TooManyCellsInAllIsAnError) {
    // 100 lines of 10001 fields: within the row and column limits, beyond the cells.
    std::string line(10000, ',');
    line += "\n";
    std::string text;
    for (int i = 0; i < 100; ++i) text += line;
    ExpectReadError({"cells", text, ReadErrorCode::kTooManyCells, 100, "第100行：单元格总数超过了1000000个的上限"});
}

TEST(ReadBlock, OneMegabyteLineIsOneCellTooLong) {
    ExpectReadError({"1 MB line", std::string(1 << 20, 'x') + "\n", ReadErrorCode::kCellTooLong, 1,
                     "第1行第1列：单元格超过32767个字符"});
    roster_io::ReadOptions roster;
    roster.keptColumns = 2;
    std::string wide;
    for (int i = 0; i < 100000; ++i) wide += "1234567890";
    // The third field is a million characters long, but it lies outside the two kept columns, so
    // the cell limit does not apply to it.
    const Block block = ReadBlock("A1;20;" + wide + "\nA2;21\n", roster);
    EXPECT_EQ(block.rows, (TextTable{{"A1", "20"}, {"A2", "21"}}));
}

TEST(ReadBlockFromBytes, DecodesGb18030AndKeepsFileLinesInMessages) {
    // 编号,体重 / 大鼠1,20 in GB18030
    const std::string file =
        "\xB1\xE0\xBA\xC5,\xCC\xE5\xD6\xD8\r\n\xB4\xF3\xCA\xF3"
        "1,20\r\n";
    const Block block = ReadBlockFromBytes(file);
    EXPECT_EQ(block.rows, (TextTable{{"编号", "体重"}, {"大鼠1", "20"}}));
    EXPECT_TRUE(block.hasHeading);
    try {
        // The mark at the start is dropped without shifting the count: the quote opens on the
        // file's third line.
        ReadBlockFromBytes(
            "\xEF\xBB\xBF"
            "a,1\nb,2\n\"c,3\n");
        ADD_FAILURE() << "no error";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.code(), ReadErrorCode::kUnclosedQuote);
        EXPECT_STREQ(e.what(), "第3行：引号未闭合");
    }
}

TEST(ReadBlockFromBytes, TakesOnlyTheFilesOwnMarkAndKeepsAZeroWidthSpaceThatStartsTheContent) {
    // The file's mark, then a U+FEFF typed at the start of the first ID.
    const std::string marked =
        "\xEF\xBB\xBF"
        "\xEF\xBB\xBF"
        "A1,20\n";
    const TextTable expected{
        {"\xEF\xBB\xBF"
         "A1",
         "20"}};
    // One mark is removed, not every one: the second belongs to the first ID, and dropping it
    // would change that ID.
    EXPECT_EQ(ReadBlockFromBytes(marked).rows, expected);
    EXPECT_EQ(ReadBlock(marked).rows, expected);  // pasted, the same
    // UTF-16 with its mark, then U+FEFF: the content keeps it as well.
    const std::string utf16 = std::string(
        "\xFF\xFE"
        "\xFF\xFE"
        "A\0"
        "1\0"
        "\t\0"
        "2\0"
        "0\0",
        14);
    // Seven UTF-16 units make 14 bytes; the length is given outright because the text holds zero
    // bytes and would otherwise end at the first.
    EXPECT_EQ(ReadBlockFromBytes(utf16).rows, expected);
}

TEST(LooksLikeHeading, KnowsCaptionsWithUnitsAndCase) {
    struct Case {
        roster_io::Row fields;
        bool heading;
    };
    // A caption counts in the first or second field, not the third, and either one is enough.
    // Case, surrounding wide blanks, a closing colon and a unit in brackets or after a slash are
    // ignored. The rest must match whole, so "IDs" fails, and a unit alone, "(g)", is no caption.
    const Case cases[] = {
        {{"ID", "weight"}, true},   {{"id"}, true},       {{"Subject", "Mass"}, true}, {{"", "体重/g"}, true},
        {{"编号：", "体重"}, true}, {{"　编号　"}, true}, {{"BW [g]"}, true},          {{"重量【kg】"}, true},
        {{"A1", "20"}, false},      {{"IDs"}, false},     {{"a", "b", "ID"}, false},   {{}, false},
        {{"(g)"}, false},
    };
    for (const auto& c : cases) {
        std::string shown;
        // The brackets make empty fields and blanks visible in a failure message.
        for (const auto& f : c.fields) shown += "[" + f + "]";
        EXPECT_EQ(roster_io::LooksLikeHeading(c.fields), c.heading) << shown;
    }
}

}  // namespace
