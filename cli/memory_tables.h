#pragma once

// The result grid of a run kept in memory, with the grid's rules of the
// window: the command line's run writes exactly what the window's run would.

#include <cstdint>
#include <string>
#include <vector>

#include "core/grouping_run.h"
#include "roster_io/result_long_form.h"
#include "roster_io/text_table.h"

namespace grouping_cli {

// The result grid: three labelled rows per group as leaving the group-count
// box lays them out, a column count below 1 taken as 1, and cells written
// beyond the shown columns kept but not shown.
class ResultGrid : public core::ResultTable, public roster_io::ResultCells {
public:
    // The rows for a group count as read from its box: 3 per group, one row
    // for a count below 1.
    explicit ResultGrid(std::int32_t groupCount);

    void SetColCount(std::int32_t count) override;
    void SetCell(std::int32_t col, std::int32_t row, const std::string& text) override;

    std::int32_t RowCount() const override { return static_cast<std::int32_t>(rows_.size()); }
    std::int32_t ColCount() const override { return colCount_; }
    std::string Cell(std::int32_t col, std::int32_t row) const override;

    // The shown cells, labels included, as the workbook's first sheet holds them.
    roster_io::TextTable Shown() const;

    // The further columns of the member drawn n-th: placement n sits in
    // member column n / G + 1 of group n % G + 1 (G the group count).
    void SetMemberOthers(std::vector<std::vector<std::string>> othersByPlacement);
    std::vector<std::string> Others(std::int32_t col, std::int32_t group) const override;

private:
    std::vector<roster_io::Row> rows_;
    std::vector<std::vector<std::string>> othersByPlacement_;
    std::int32_t groupCount_ = 0;
    std::int32_t colCount_ = 5;  // the window's result grid before any run
};

}  // namespace grouping_cli
