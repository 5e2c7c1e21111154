/*
 * Gathers scanned fields into a Block and throws once a limit is passed. The reader calls AddField
 * for each field, EndRow at the end of each line and Finish once after the last row. The row limit
 * waits for Finish, since only there is it known whether the first row is a heading.
 */
#include "roster_io/block_builder.h"

#include <algorithm>
#include <limits>

#include "limits/limits.h"
#include "roster_io/errors.h"
#include "roster_io/heading_rule.h"

namespace roster_io::detail {
namespace {

// Skips UTF-8 continuation bytes (10xxxxxx), so the two bytes of "é" count once.
std::size_t CountChars(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

bool HasAsciiDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Unsigned, so that bytes of non-ASCII letters count as text; an empty field is blank.
bool IsBlankText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

constexpr std::size_t kLinesLookedAt = 100;

// A first line whose weight has no digit over lines whose weights have one.
bool WeightsShowHeading(const TextTable& rows) {
    if (rows.size() < 2 || rows[0].size() < 2) return false;
    const std::string& first = rows[0][1];
    if (IsBlankText(first) || HasAsciiDigit(first)) return false;
    std::size_t withDigit = 0;
    for (std::size_t r = 1; r < rows.size() && r <= kLinesLookedAt; ++r) {
        if (rows[r].size() < 2 || IsBlankText(rows[r][1])) continue;
        // One weight in words among the rows is enough to make the first line ordinary data.
        if (!HasAsciiDigit(rows[r][1])) return false;
        ++withDigit;
    }
    return withDigit > 0;
}

}  // namespace

// Near the largest value the sum would wrap round to a tiny limit, so it is left as it is.
std::size_t RowsToRead(std::size_t maxRows) {
    return maxRows > std::numeric_limits<std::size_t>::max() - 2 ? maxRows : maxRows + 2;
}

BlockBuilder::BlockBuilder(const ReadOptions& options, Block& block)
    : options_(options),
      block_(block),
      stopAfterRows_(RowsToRead(options.maxRows)),
      kept_(options.keptColumns == 0 ? limits::kMaxColumns : options.keptColumns) {}

void BlockBuilder::AddField(std::string&& text, std::int64_t line) {
    ++column_;
    // The current row is not in rows yet, so their count is its index. The copy is made before
    // dropping and moving, so the second field is seen even when one column is kept.
    if (column_ <= 2 && block_.rows.size() <= kLinesLookedAt) {
        if (column_ == 1) probe_.emplace_back();
        probe_.back().push_back(text);
    }
    if (column_ > kept_) {
        if (options_.keptColumns == 0)
            throw ReadError(ReadErrorCode::kTooManyColumns, line, 0, static_cast<std::int64_t>(limits::kMaxColumns));
        return;
    }
    if (++cells_ > limits::kMaxCells)
        throw ReadError(ReadErrorCode::kTooManyCells, line, 0, static_cast<std::int64_t>(limits::kMaxCells));
    // Characters never outnumber bytes, so only long texts need counting.
    if (text.size() > limits::kMaxCellChars && CountChars(text) > limits::kMaxCellChars)
        throw ReadError(ReadErrorCode::kCellTooLong, line, static_cast<std::int64_t>(column_),
                        static_cast<std::int64_t>(limits::kMaxCellChars));
    row_.push_back(std::move(text));
}

void BlockBuilder::EndRow(std::int64_t firstLine) {
    block_.rows.push_back(std::move(row_));
    block_.firstLines.push_back(firstLine);
    row_ = Row();
    column_ = 0;
}

void BlockBuilder::Finish() {
    const auto& rows = block_.rows;
    block_.hasHeading = !probe_.empty() && (LooksLikeHeading(probe_[0]) || WeightsShowHeading(probe_));
    // With maxRows 100 and a heading, 101 rows pass, and the error names the line of rows[101],
    // the first one too many.
    const std::size_t allowed = options_.maxRows + (block_.hasHeading ? 1 : 0);
    if (rows.size() > allowed)
        throw ReadError(ReadErrorCode::kTooManyRows, block_.firstLines[allowed], 0,
                        static_cast<std::int64_t>(options_.maxRows));
}

}  // namespace roster_io::detail
