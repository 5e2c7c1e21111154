#include "roster_io/sheet_rows.h"

#include <algorithm>

#include "roster_io/errors.h"

namespace roster_io::detail {
namespace {

// Columns given to the builder in each row before the rest may be skipped:
// the heading is judged on the first two fields, also when fewer are kept.
constexpr std::int64_t kProbedColumns = 2;

std::int64_t ColumnsWorthGiving(const ReadOptions& options) {
    const auto kept = static_cast<std::int64_t>(options.keptColumns == 0 ? limits::kMaxColumns : options.keptColumns);
    // Without a kept count the builder refuses what lies beyond limits::kMaxColumns,
    // so one more column is given to let it say so.
    return options.keptColumns == 0 ? kept + 1 : std::max(kept, kProbedColumns);
}

}  // namespace

SheetRows::SheetRows(const ReadOptions& options, Block& block) : builder_(options, block) {
    block.separator = Separator::kTab;  // cells were given one by one
    columnsGiven_ = ColumnsWorthGiving(options);
}

void SheetRows::BeginRow(std::int64_t row) {
    row_ = row;
    nextColumn_ = 1;
    rowHasContent_ = false;
    rowFields_.clear();
}

void SheetRows::FlushEmptyRowsBefore(std::int64_t row) {
    for (; nextRow_ < row && !builder_.Full(); ++nextRow_) {
        builder_.AddField(std::string(), nextRow_);
        builder_.EndRow(nextRow_);
    }
    nextRow_ = row;
}

void SheetRows::AddField(std::string text) {
    rowFields_.push_back(text);
    builder_.AddField(std::move(text), row_);
}

void SheetRows::Cell(std::int64_t column, std::string&& text, std::int64_t repeat) {
    if (column > kMaxSheetColumns || repeat > kMaxSheetColumns - column + 1)
        throw ReadError(ReadErrorCode::kTooManyColumns, row_, 0, static_cast<std::int64_t>(kMaxSheetColumns));
    if (!rowHasContent_) {
        FlushEmptyRowsBefore(row_);
        if (builder_.Full()) return;
        rowHasContent_ = true;
    }
    const std::int64_t last = column + repeat - 1;
    for (; nextColumn_ < column && nextColumn_ <= columnsGiven_; ++nextColumn_) AddField(std::string());
    nextColumn_ = std::max(nextColumn_, column);
    for (; nextColumn_ <= last && nextColumn_ <= columnsGiven_; ++nextColumn_) AddField(text);
    nextColumn_ = last + 1;
}

void SheetRows::EndRow(std::int64_t repeat) {
    if (!rowHasContent_ || builder_.Full()) return;
    builder_.EndRow(row_);
    nextRow_ = row_ + 1;
    for (std::int64_t copy = 1; copy < repeat && !builder_.Full(); ++copy) {
        const std::int64_t row = row_ + copy;
        for (const std::string& field : rowFields_) builder_.AddField(std::string(field), row);
        builder_.EndRow(row);
        nextRow_ = row + 1;
    }
    rowHasContent_ = false;
}

void SheetRows::Finish() { builder_.Finish(); }

}  // namespace roster_io::detail
