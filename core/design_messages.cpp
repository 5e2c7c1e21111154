/*
 * Builds the sentences a run shows when it refuses a design's cells or strata. The cell messages
 * share one prefix that names the row and the column, so callers pass a column name already made
 * fit to show by ColumnName.
 */
#include "core/design_messages.h"

#include "core/number_text.h"

namespace core {

namespace {

std::string RowColumn(std::int32_t row, const std::string& column) {
    return "第" + FormatInteger(row) + "行的“" + column + "”";
}

}  // namespace

std::string EmptyStratumCellMessage(std::int32_t row, const std::string& column) {
    return RowColumn(row, column) + "为空，不能分层!";
}

std::string StratumNotDivisibleMessage(const std::vector<std::string>& stratum, std::uint32_t size) {
    std::string name;
    for (std::size_t i = 0; i < stratum.size(); ++i) {
        if (i > 0) name += "/";
        name += stratum[i];
    }
    // Sizes stay below 2^31: they count roster rows.
    return "分层“" + name + "”有" + FormatInteger(static_cast<std::int32_t>(size)) + "个，不是组数的倍数，不能分组!";
}

std::string MeasureNotANumberMessage(std::int32_t row, const std::string& column) {
    return RowColumn(row, column) + "读不出数字，不能分组!";
}

std::string MeasureNotCompleteMessage(std::int32_t row, const std::string& column) {
    return RowColumn(row, column) + "不是完整的数字，不能按实际数值检验!";
}

// `rosterColumn` counts from 0, so the fallback adds 1: the first design column is roster column 2
// and reads "第3列" when its caption is blank.
std::string ColumnName(const std::string& caption, std::size_t rosterColumn) {
    std::string trimmed = TrimBlanks(caption);
    if (!trimmed.empty()) return trimmed;
    return "第" + FormatInteger(static_cast<std::int32_t>(rosterColumn + 1)) + "列";
}

}  // namespace core
