#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core {

// The messages a run with a design adds; each names the row and the column
// (by its caption, or "第N列" for a column without one) or the stratum.

// "第" + row + "行的“" + column + "”为空，不能分层!": a stratum cell is empty.
std::string EmptyStratumCellMessage(std::int32_t row, const std::string& column);

// "分层“" + stratum + "”有" + size + "个，不是组数的倍数，不能分组!": the stratum's
// subjects cannot be shared equally among the groups. Several stratum columns'
// texts are joined by "/".
std::string StratumNotDivisibleMessage(const std::vector<std::string>& stratum, std::uint32_t size);

// "第" + row + "行的“" + column + "”读不出数字，不能分组!": a measure cell from which
// its reader takes no digit (blank, or letters).
std::string MeasureNotANumberMessage(std::int32_t row, const std::string& column);

// "第" + row + "行的“" + column + "”不是完整的数字，不能按实际数值检验!": a measure
// read as a decimal whose text is not read whole ("20.5g").
std::string MeasureNotCompleteMessage(std::int32_t row, const std::string& column);

// The operating system gave no random value for the seed.
inline constexpr const char* kMsgNoSystemSeed = "无法从操作系统取得随机种子，不能分组!";

// How a design column is named in messages: its trimmed caption, or
// "第N列" (N the 1-based roster column) when the caption is blank.
std::string ColumnName(const std::string& caption, std::size_t rosterColumn);

}  // namespace core
