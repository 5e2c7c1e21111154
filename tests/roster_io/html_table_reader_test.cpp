/*
 * Feeds HTML strings to the table reader and compares the rows of cell text it returns, or the
 * error it throws. The cases run from ordinary and sloppy markup, through input that stops in the
 * middle of a tag, to the limits on rows, bytes and kept columns. Errors carry the number of the
 * table row, counted from 1, and the tests compare the full message so that this number is checked
 * too.
 */
#include <gtest/gtest.h>

#include <string>

#include "roster_io/errors.h"
#include "roster_io/html_table_reader.h"

namespace {

using roster_io::ReadHtmlTable;
using roster_io::TextTable;

TEST(ReadHtmlTable, CellTextsAsTheTableShowsThem) {
    struct Case {
        const char* name;
        std::string html;
        TextTable rows;
        // Set by what the first row says, not by its tags: the row 编号, 体重 in plain td cells counts
        // as a heading, while the case with TH cells a and b does not.
        bool hasHeading;
    };
    // In the span case, a covers columns 1 and 2 and b stands in column 3 for two rows. The second
    // row therefore puts c and d in columns 1 and 2, finds column 3 taken and leaves it empty, and
    // places e in column 4. Ordinary whitespace is folded and trimmed, but spaces from nbsp are
    // neither, so they survive at the ends of a cell. A less-than sign followed by a space or by
    // the end of the input is text and not the start of a tag.
    const Case cases[] = {
        {"spreadsheet clipboard fragment",
         "<html><head><style>td{mso-number-format:General}</style><title>x</title></head><body>"
         "<table><tr><td>编号</td><td>体重</td></tr>\r\n<tr><td>A1</td><td>20</td></tr></table></body></html>",
         {{"编号", "体重"}, {"A1", "20"}},
         true},
        {"th, no closing tags, upper case",
         "<TABLE><TR><TH>a<TD>b<TR><TD>c<TD>d</TABLE>",
         {{"a", "b"}, {"c", "d"}},
         false},
        {"whitespace folded, none at the ends",
         "<tr><td>\n  A \t  1\r\n </td><td> <b>2</b>0 </td></tr>",
         {{"A 1", "20"}},
         false},
        {"entities", "<tr><td>&amp;&lt;&gt;&quot;&apos;&#20013;&#x6587;&#X41;</td></tr>", {{"&<>\"'中文A"}}, false},
        {"nbsp is a kept space", "<tr><td>&nbsp;a&nbsp;&nbsp;b&nbsp;</td></tr>", {{" a  b "}}, false},
        {"unknown entity and lone ampersand stay", "<tr><td>&foo; a & b &#;</td></tr>", {{"&foo; a & b &#;"}}, false},
        {"bad code points become the replacement character",
         "<tr><td>&#0;&#xD800;&#99999999;</td></tr>",
         {{"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
         false},
        {"br inside a cell", "<tr><td>a<br>b <br/> c</td></tr>", {{"a\nb\nc"}}, false},
        {"comments and scripts ignored",
         "<!-- <tr><td>no</td></tr> --><script>if (a<b) x='<td>'</script><tr><td>yes</td></tr>",
         {{"yes"}},
         false},
        {"text outside cells ignored",
         "Version:0.9\r\nStartHTML:0001<table>x<tr>y<td>1</td>z</tr></table>",
         {{"1"}},
         false},
        {"empty cells kept, empty rows left out",
         "<tr><td></td><td>2</td></tr><tr></tr><tr><td>3</td><td></td></tr>",
         {{"", "2"}, {"3", ""}},
         false},
        {"colspan and rowspan leave empty cells",
         "<tr><td colspan=2>a</td><td rowspan=\"2\">b</td></tr><tr><td>c</td><td>d</td><td>e</td></tr>",
         {{"a", "", "b"}, {"c", "d", "", "e"}},
         false},
        {"stray less-than sign", "<tr><td>a < b</td></tr>", {{"a < b"}}, false},
        {"no table", "just text", {}, false},
        {"less-than sign at the end", "<tr><td>a <", {{"a <"}}, false},
    };
    for (const auto& c : cases) {
        const auto block = ReadHtmlTable(c.html);
        EXPECT_EQ(block.rows, c.rows) << c.name;
        EXPECT_EQ(block.hasHeading, c.hasHeading) << c.name;
    }
}

// What came after the break is lost: refused, not read as a shorter table.
TEST(ReadHtmlTable, HtmlThatBreaksOffInsideMarkupIsRefusedNamingTheRow) {
    struct Case {
        const char* name;
        std::string html;
        // One more than the number of rows finished before the break: a break inside the first row
        // gives 1, and a break after one closed row gives 2 even when no new row has begun.
        std::int64_t row;
    };
    const Case cases[] = {
        {"inside a cell's tag", "<tr><td>a</td><td", 1},
        {"inside an attribute", "<tr><td>a</td></tr><tr><td colspan=\"2", 2},
        {"a closing tag", "<tr><td>a</td></tr><tr><td>b</", 2},
        {"between rows", "<table><tr><td>a</td></tr><tr", 2},
        {"a comment", "<tr><td>a</td></tr><!-- <tr><td>b</td></tr>", 2},
        {"a declaration", "<!DOCTYPE html", 1},
        {"a script", "<tr><td>a</td></tr><script>x = '<td>'", 2},
        {"before any row", "<table", 1},
    };
    for (const auto& c : cases) {
        try {
            ReadHtmlTable(c.html);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const roster_io::ReadError& e) {
            EXPECT_EQ(e.code(), roster_io::ReadErrorCode::kUnclosedHtmlMarkup) << c.name;
            EXPECT_EQ(std::string(e.what()), "第" + std::to_string(c.row) + "行：HTML内容不完整（有未结束的标记）")
                << c.name;
        }
    }
}

TEST(ReadHtmlTable, LimitsAreErrorsNamingTheTableRow) {
    std::string html = "<table>";
    // The 10001st row is the first one over the limit, and it is the row the message names.
    for (int i = 0; i < 10001; ++i) html += "<tr><td>a</td><td>1</td></tr>";
    try {
        ReadHtmlTable(html);
        ADD_FAILURE() << "no error";
    } catch (const roster_io::ReadError& e) {
        EXPECT_EQ(e.code(), roster_io::ReadErrorCode::kTooManyRows);
        EXPECT_STREQ(e.what(), "第10001行：超过了10000行的上限");
    }
    try {
        // The length is passed because the literal holds a zero byte. Built from the pointer
        // alone, the string would end after b, the zero byte would not reach the reader and no
        // error would come.
        ReadHtmlTable(std::string("<tr><td>a</td></tr><tr><td>b\0c</td></tr>", 40));
        ADD_FAILURE() << "no error";
    } catch (const roster_io::ReadError& e) {
        EXPECT_EQ(e.code(), roster_io::ReadErrorCode::kNulByte);
        EXPECT_STREQ(e.what(), "第2行：含有空字符，不是文本内容");
    }
    try {
        // These two bytes form a valid GB18030 character, yet they are refused here: HTML input
        // has to be UTF-8 already.
        ReadHtmlTable("<tr><td>a</td></tr><tr><td>\xB1\xE0</td></tr>");
        ADD_FAILURE() << "no error";
    } catch (const roster_io::ReadError& e) {
        EXPECT_EQ(e.code(), roster_io::ReadErrorCode::kUnknownEncoding);
        EXPECT_STREQ(e.what(), "第2行：无法识别文字编码（既不是UTF-8也不是GB18030）");
    }
}

TEST(ReadHtmlTable, HugeSpansCostNothingBeyondTheKeptColumns) {
    roster_io::ReadOptions roster;
    // Only the first two columns are kept, so whatever lies to the right may be dropped without
    // being stored.
    roster.keptColumns = 2;
    std::string html = "<tr><td>a</td>";
    // Taken literally, these cells would span 100 million columns in each of two rows. Filling
    // them all in before cutting to the kept columns would make the test run out of time or
    // memory.
    for (int i = 0; i < 100000; ++i) html += "<td colspan=1000 rowspan=2>x</td>";
    // The second row's second column is held by the span from above.
    html += "</tr><tr><td>c</td><td>3</td></tr><tr><td>b</td><td>2</td></tr>";
    // In the second row the 3 is pushed past the held columns and dropped, which leaves an empty
    // second cell. The third row is free of the span, so its 2 stays in place.
    EXPECT_EQ(ReadHtmlTable(html, roster).rows, (TextTable{{"a", "x"}, {"c", ""}, {"b", "2"}}));
}

}  // namespace
