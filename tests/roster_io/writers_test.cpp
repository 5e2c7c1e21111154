/*
 * Writes tables as tab-separated text, CSV and HTML, reads them back with the roster readers and
 * expects the same cells. One shared list of awkward cells feeds these round trips, laid out as a
 * grid by AwkwardTable or used as the numbers, weights and further columns of roster rows. Where a
 * round trip cannot show a mistake, in line ends, the byte-order mark or the marks that
 * spreadsheets look for, the exact output is compared. The last test checks which texts count as
 * plain numbers and what number format they get.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roster_io/block_reader.h"
#include "roster_io/block_writers.h"
#include "roster_io/csv_writers.h"
#include "roster_io/html_table_reader.h"
#include "roster_io/xlsx_writer.h"

namespace {

using core::RosterRow;
using roster_io::LongFormRow;
using roster_io::ReadBlock;
using roster_io::ReadBlockFromBytes;
using roster_io::TextTable;

// Cells that a careless writer breaks: separators, quotes, line breaks,
// blanks at the ends, entities, a leading byte-order mark.
const std::vector<std::string> kAwkwardCells = {
    "A1",
    "",
    " 20 ",
    "a\tb",
    "line\nbreak",
    "cr\r\nlf",
    "lone\rcr",
    "\"quoted\"",
    "5\"",
    "a,b",
    "a;b",
    "25,5",
    "&amp;<b>",
    "  two  spaces  ",
    "\xEF\xBB\xBF"
    "mark",
    "大鼠-001",
    "007",
    "1e3",
    "\x01",
    "-0",
};

// Each row starts one cell further along the list and wraps round at its end, so every awkward
// cell appears once in every column, first and last included. With 5 columns, row 18 (counted from
// 0) holds \x01, -0, A1, the empty cell and " 20 ".
TextTable AwkwardTable(std::size_t columns) {
    TextTable table;
    for (std::size_t i = 0; i < kAwkwardCells.size(); ++i) {
        roster_io::Row row;
        for (std::size_t c = 0; c < columns; ++c) row.push_back(kAwkwardCells[(i + c) % kAwkwardCells.size()]);
        table.push_back(row);
    }
    return table;
}

TEST(WriteTsv, SpreadsheetLinesReadBackCellForCell) {
    // Fixes what reading back would hide: each line ends in CR LF, the last one too, and an empty
    // cell is written as nothing at all.
    EXPECT_EQ(roster_io::WriteTsv({{"第1组", "A1"}, {"", "20"}}), "第1组\tA1\r\n\t20\r\n");
    EXPECT_EQ(roster_io::WriteTsv({{"a\tb", "\"x", "y\"z"}}), "\"a\tb\"\t\"\"\"x\"\t\"y\"\"z\"\r\n");
    // A single column is the hard case: its empty cell makes a line with nothing on it, which must
    // still come back as a row.
    for (const std::size_t columns : {1u, 2u, 5u}) {
        const TextTable table = AwkwardTable(columns);
        EXPECT_EQ(ReadBlock(roster_io::WriteTsv(table)).rows, table) << columns << " columns";
    }
}

TEST(WriteHtmlTable, ReadsBackCellForCellAndMarksTexts) {
    for (const std::size_t columns : {1u, 3u}) {
        const TextTable table = AwkwardTable(columns);
        EXPECT_EQ(roster_io::ReadHtmlTable(roster_io::WriteHtmlTable(table)).rows, table) << columns << " columns";
    }
    // Marked for LibreOffice (sdval, sdnum) and for Excel and WPS (class, style, x:).
    const std::string html = roster_io::WriteHtmlTable({{"007", "20.50", "A 1", ""}});
    EXPECT_NE(html.find("<td class=\"text\" sdnum=\"1033;0;@\" x:str>007</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td sdval=\"20.50\" sdnum=\"1033;0;0.00\" x:num=\"20.50\" "
                        "style='mso-number-format:\"0\\.00\"'>20.50</td>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("x:str>A 1</td><td></td>"), std::string::npos) << html;
}

TEST(WriteLongFormHtml, HoldsTheHeadingAndOneSubjectARow) {
    // The ampersand in A&B must be escaped in the HTML and come back as one character; the missing
    // weight stays an empty cell.
    const std::vector<roster_io::LongFormRow> rows = {{"1", "007", "20.50"}, {"2", "A&B", ""}};
    const TextTable expected = {{"组别", "编号", "体重"}, {"1", "007", "20.50"}, {"2", "A&B", ""}};
    EXPECT_EQ(roster_io::ReadHtmlTable(roster_io::WriteLongFormHtml(rows)).rows, expected);
}

TEST(WriteRosterCsv, ReadsBackToTheSameTextsWithItsHeading) {
    std::vector<core::RosterRow> roster;
    for (const auto& cell : kAwkwardCells) roster.push_back({cell, cell});
    // Here the comma is part of the weight, so the field must not be split at it.
    roster.push_back({"A2", "25,5"});
    const std::string csv = roster_io::WriteRosterCsv(roster);
    // The file begins with a byte-order mark and the heading. The line with a lone comma is the
    // roster's second row, whose number and weight are both empty.
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF编号,体重\r\nA1,A1\r\n,\r\n")) << csv;
    const auto block = ReadBlockFromBytes(csv);
    // Fatal, as is the row count below: the loop reads rows[i + 1], which holds only when a
    // heading comes first and every roster row is there.
    ASSERT_TRUE(block.hasHeading);
    EXPECT_EQ(block.separator, roster_io::Separator::kComma);
    ASSERT_EQ(block.DataRowCount(), roster.size());
    for (std::size_t i = 0; i < roster.size(); ++i)
        EXPECT_EQ(block.rows[i + 1], (roster_io::Row{roster[i].id, roster[i].weight})) << i;
}

TEST(LongForm, TsvAndCsvReadBackWithHeading) {
    std::vector<LongFormRow> rows;
    // Groups run 1, 2, 3, 1 and so on, and the weight is taken five cells after the number, so
    // each row pairs two different awkward texts.
    for (std::size_t i = 0; i < kAwkwardCells.size(); ++i)
        rows.push_back({std::to_string(i % 3 + 1), kAwkwardCells[i], kAwkwardCells[(i + 5) % kAwkwardCells.size()]});
    TextTable expected = {{"组别", "编号", "体重"}};
    for (const auto& row : rows) expected.push_back({row.group, row.id, row.weight});

    const auto tsv = ReadBlock(roster_io::WriteLongFormTsv(rows));
    EXPECT_EQ(tsv.rows, expected);
    EXPECT_TRUE(tsv.hasHeading);
    // The text starts directly with the heading, without a byte-order mark. The comparison stops
    // before the first weight, which contains a line break.
    EXPECT_TRUE(roster_io::WriteLongFormTsv(rows).starts_with("组别\t编号\t体重\r\n1\tA1\t"));

    const auto csv = ReadBlockFromBytes(roster_io::WriteLongFormCsv(rows));
    EXPECT_EQ(csv.rows, expected);
    EXPECT_TRUE(csv.hasHeading);
}

// The roster's further columns follow the weight under their headings, in
// every form; a row with fewer of them gets empty cells.
TEST(LongForm, FurtherColumnsReadBackUnderTheirHeadings) {
    // The headings are awkward too: one contains a comma, another begins with an equals sign.
    // There are three of them, while the rows below carry two further texts each, so the third
    // column must come back empty.
    const std::vector<std::string> headings = {"性别", "cage, row", "=note"};
    std::vector<LongFormRow> rows;
    for (std::size_t i = 0; i < kAwkwardCells.size(); ++i) {
        rows.push_back({std::to_string(i % 3 + 1),
                        std::string("A").append(std::to_string(i)),
                        "20",
                        {kAwkwardCells[i], kAwkwardCells[(i + 3) % kAwkwardCells.size()]}});
    }
    TextTable expected = {{"组别", "编号", "体重", "性别", "cage, row", "=note"}};
    for (const auto& row : rows) expected.push_back({row.group, row.id, row.weight, row.others[0], row.others[1], ""});

    EXPECT_EQ(ReadBlock(roster_io::WriteLongFormTsv(rows, headings)).rows, expected);
    EXPECT_EQ(ReadBlockFromBytes(roster_io::WriteLongFormCsv(rows, headings)).rows, expected);
    EXPECT_EQ(roster_io::ReadHtmlTable(roster_io::WriteLongFormHtml(rows, headings)).rows, expected);
    // Without headings the further texts are not written: the two-column roster's long form.
    EXPECT_EQ(roster_io::WriteLongFormTsv(rows), roster_io::WriteLongFormTsv(rows, {}));
    EXPECT_EQ(ReadBlock(roster_io::WriteLongFormTsv(rows)).rows.front(), (roster_io::Row{"组别", "编号", "体重"}));
}

TEST(WriteCsv, AnyTableReadsBack) {
    for (const std::size_t columns : {1u, 4u}) {
        const TextTable table = AwkwardTable(columns);
        EXPECT_EQ(ReadBlockFromBytes(roster_io::WriteCsv(table)).rows, table) << columns << " columns";
    }
}

TEST(IsPlainDecimal, NumbersASpreadsheetShowsAsTyped) {
    // The format has as many zeros after the point as the text has decimals: 20.50 gives 0.00. It
    // is empty, and not compared, where the text is not a plain number.
    struct Case {
        const char* text;
        bool plain;
        const char* format;
    };
    // The limit lies between 15 and 16 digits, because spreadsheets keep 15 significant digits of
    // a number. Texts such as 007, +5 and 1e3 would change their look once stored as numbers, so
    // they do not count as plain.
    const Case cases[] = {
        {"20", true, "0"},
        {"20.5", true, "0.0"},
        {"20.50", true, "0.00"},
        {"0", true, "0"},
        {"0.05", true, "0.00"},
        {"-3.25", true, "0.00"},
        {"123456789012345", true, "0"},
        {"1234567890123456", false, ""},
        {"007", false, ""},
        {"-0", false, ""},
        {"-0.0", false, ""},
        {"+5", false, ""},
        {"1e3", false, ""},
        {"20.", false, ""},
        {".5", false, ""},
        {" 20", false, ""},
        {"20 ", false, ""},
        {"25,5", false, ""},
        {"1,000", false, ""},
        {"", false, ""},
        {"-", false, ""},
        {"0x1A", false, ""},
        {"２０", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roster_io::IsPlainDecimal(c.text), c.plain) << c.text;
        if (c.plain) {
            EXPECT_EQ(roster_io::NumberFormatFor(c.text), c.format) << c.text;
        }
    }
}

}  // namespace
