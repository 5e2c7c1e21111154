#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "roster_io/block_reader.h"
#include "roster_io/block_writers.h"
#include "roster_io/csv_writers.h"
#include "roster_io/errors.h"
#include "roster_io/html_table_reader.h"

namespace {

// Texts built from the pieces that steer the readers, in random order. Each
// text is in one code, as a file is: Chinese as UTF-8 or (for a third of the
// texts) as GB18030; a quarter also get bytes that fit no code or a zero
// byte. A text mixing both codes is neither and only reaches the encoding
// error, so mixing them in every text would leave the readers' other paths
// mostly untried. Comments and styles come whole or cut off in equal measure
// for the same reason.
std::string RandomText(std::mt19937& random, bool html) {
    static const std::vector<std::string> kPieces = {
        "\t",
        ",",
        ";",
        "\"",
        "\"\"",
        "\r",
        "\n",
        "\r\n",
        " ",
        "A1",
        "20",
        "25,5",
        "\xEF\xBB\xBF",
        "<tr>",
        "<td>",
        "</td>",
        "<th colspan=3>",
        "<td rowspan=2>",
        "<br>",
        "&amp;",
        "&#x41;",
        "&nbsp;",
        "<!-- <td>x</td> -->",
        "<style>td{}</style>",
        "<",
        "&",
        "=1+1",
        "'-2",
        "-20.5",
        "@A1",
    };
    static const std::vector<std::string> kUtf8 = {"编号", "体重", "大鼠", "μg"};
    static const std::vector<std::string> kGb18030 = {"\xB1\xE0\xBA\xC5", "\xCC\xE5\xD6\xD8", "\xB4\xF3\xCA\xF3",
                                                      "\xA6\xCC"
                                                      "g"};
    static const std::vector<std::string> kBreaking = {"\x80", "\xFF", "\xB1", std::string(1, '\0'), "<!--", "<style>"};
    std::uniform_int_distribution<std::size_t> length(0, 60);
    std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
    std::uniform_int_distribution<int> kind(0, 11);
    const bool gb18030 = kind(random) < 4;
    const bool breaking = kind(random) < 3;
    const std::vector<std::string>& chinese = gb18030 ? kGb18030 : kUtf8;
    std::string text = html ? "<table>" : "";
    const std::size_t n = length(random);
    for (std::size_t i = 0; i < n; ++i) {
        const int k = kind(random);
        if (k == 0)
            text += chinese[static_cast<std::size_t>(random() % chinese.size())];
        else if (k == 1 && breaking)
            text += kBreaking[static_cast<std::size_t>(random() % kBreaking.size())];
        else
            text += kPieces[piece(random)];
    }
    return text;
}

// Every read either gives rows or a ReadError; whatever it gives, written as
// tab-separated lines or CSV and read again, comes back cell for cell.
TEST(RandomInput, ReadersNeverFailOtherwiseAndTheirRowsRoundTrip) {
    std::mt19937 random(20261222);
    int read = 0;
    for (int i = 0; i < 20000; ++i) {
        const bool html = i % 3 == 2;
        const std::string text = RandomText(random, html);
        roster_io::Block block;
        try {
            if (html)
                block = roster_io::ReadHtmlTable(text);
            else if (i % 3 == 1)
                block = roster_io::ReadBlockFromBytes(text);
            else
                block = roster_io::ReadBlock(text);
        } catch (const roster_io::ReadError&) {
            continue;
        }
        ++read;
        ASSERT_EQ(block.rows.size(), block.firstLines.size());
        // Zero-field rows do not occur: every line is at least one field.
        for (const auto& row : block.rows) ASSERT_FALSE(row.empty());
        ASSERT_EQ(roster_io::ReadBlock(roster_io::WriteTsv(block.rows)).rows, block.rows) << i;
        ASSERT_EQ(roster_io::ReadBlockFromBytes(roster_io::WriteCsv(block.rows)).rows, block.rows) << i;
        ASSERT_EQ(roster_io::ReadHtmlTable(roster_io::WriteHtmlTable(block.rows)).rows, block.rows) << i;
    }
    EXPECT_GT(read, 5000);  // the inputs reach past the errors
}

}  // namespace
