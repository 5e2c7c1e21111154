/*
 * Puts the result grid's groups, three rows each, in the order of their codes and keeps the code
 * names as a property on the grid, where ResultGroupNames reads them back. ShowGroupsByNumber
 * restores the numbered captions and empties that property. Both showing functions expect the run
 * to have just written its rows in group order; coding a grid twice would take places for group
 * numbers.
 */
#include "ui/blinding/coded_result_grid.h"

#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <numeric>

#include "core/number_text.h"
#include "ui/platform/string_grid.h"
#include "ui/platform/text_conversion.h"

namespace {

constexpr const char* kGroupNames = "groupNamesByPlace";

}  // namespace

void ShowGroupsByCode(TStringGrid& grid, const std::vector<std::string>& codeOfGroup) {
    const std::int32_t groups =
        std::min<std::int32_t>(static_cast<std::int32_t>(codeOfGroup.size()), grid.RowCount() / 3);
    // Every group's three rows as the run wrote them.
    std::vector<std::vector<std::string>> cells(static_cast<std::size_t>(groups) * 3);
    // All rows are copied before one is written, since the writing below lands on rows that other
    // groups are still to be read from.
    for (std::int32_t row = 0; row < groups * 3; ++row) {
        for (std::int32_t col = 1; col < grid.ColCount(); ++col)
            cells[static_cast<std::size_t>(row)].push_back(grid.Cells(col, row));
    }
    std::vector<std::size_t> order(static_cast<std::size_t>(groups));
    std::iota(order.begin(), order.end(), 0);
    // Codes C, A, B give the order 1, 2, 0, so the second group comes first. Equal codes would
    // keep their group order.
    std::stable_sort(order.begin(), order.end(),
                     [&codeOfGroup](std::size_t a, std::size_t b) { return codeOfGroup[a] < codeOfGroup[b]; });
    QStringList names;
    for (std::size_t place = 0; place < order.size(); ++place) {
        const std::size_t group = order[place];
        const auto labelRow = static_cast<std::int32_t>(place * 3);
        grid.SetCells(0, labelRow, codeOfGroup[group] + "组:");
        for (std::int32_t part = 0; part < 3; ++part) {
            const std::vector<std::string>& from = cells[group * 3 + static_cast<std::size_t>(part)];
            for (std::size_t col = 0; col < from.size(); ++col)
                grid.SetCells(static_cast<std::int32_t>(col + 1), labelRow + part, from[col]);
        }
        names.push_back(QStringFromText(codeOfGroup[group]));
    }
    grid.setProperty(kGroupNames, names);
}

void ShowGroupsByNumber(TStringGrid& grid) {
    // Without stored names the captions are left untouched.
    if (grid.property(kGroupNames).toStringList().isEmpty()) return;
    for (std::int32_t row = 0; row + 2 < grid.RowCount(); row += 3)
        grid.SetCells(0, row, core::FormatInteger(row / 3 + 1) + "组:");
    grid.setProperty(kGroupNames, QStringList());
}

std::vector<std::string> ResultGroupNames(const TStringGrid& grid) {
    std::vector<std::string> names;
    for (const QString& name : grid.property(kGroupNames).toStringList()) names.push_back(TextFromQString(name));
    return names;
}
