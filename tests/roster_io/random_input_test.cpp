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

// Texts built from the pieces that steer the readers, in random order.
std::string RandomText(std::mt19937& random, bool html) {
    static const std::vector<std::string> kPieces = {
        "\t", ",", ";", "\"", "\"\"", "\r", "\n", "\r\n", " ", "A1", "20", "25,5", "编号", "体重", "\xEF\xBB\xBF",
        "\xB1\xE0", "\x80", "\xFF", std::string(1, '\0'), "<tr>", "<td>", "</td>", "<th colspan=3>", "<td rowspan=2>",
        "<br>", "&amp;", "&#x41;", "&nbsp;", "<!--", "-->", "<style>", "</style>", "<", "&",
    };
    std::uniform_int_distribution<std::size_t> length(0, 60);
    std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
    std::string text = html ? "<table>" : "";
    const std::size_t n = length(random);
    for (std::size_t i = 0; i < n; ++i) text += kPieces[piece(random)];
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
            if (html) block = roster_io::ReadHtmlTable(text);
            else if (i % 3 == 1) block = roster_io::ReadBlockFromBytes(text);
            else block = roster_io::ReadBlock(text);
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
