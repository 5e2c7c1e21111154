/*
 * Flattens the result grid, three rows per group, into one row per member.
 */
#include "roster_io/result_long_form.h"

#include <charconv>

namespace roster_io {

std::vector<LongFormRow> ResultLongForm(const ResultCells& result) {
    std::vector<LongFormRow> rows;
    std::int32_t group = 1;
    // A trailing group with fewer than three rows is dropped: 7 rows give groups 1 and 2, starting
    // at rows 0 and 3.
    for (std::int32_t labelRow = 0; labelRow + 2 < result.RowCount(); labelRow += 3, ++group) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, group).ptr;
        const std::string name(digits, end);
        for (std::int32_t col = 1; col < result.ColCount(); ++col) {
            std::string id = result.Cell(col, labelRow + 1);
            std::string weight = result.Cell(col, labelRow + 2);
            if (id.empty() && weight.empty()) continue;
            rows.push_back({name, std::move(id), std::move(weight), result.Others(col, group)});
        }
    }
    return rows;
}

}  // namespace roster_io
