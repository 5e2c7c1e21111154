#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/roster.h"

namespace grouping_cli {

// The ROSTER argument that stands for standard input.
inline constexpr const char* kStandardInputName = "-";

// A roster read as opening a roster file in the window reads it.
struct RosterInput {
    // The subject rows, a heading line skipped; each row's fields after the
    // ID and the weight, as read, are its `further` (a shorter line has fewer).
    std::vector<core::RosterRow> rows;
    // The heading line's further fields (empty texts without one): as many
    // as the widest line has further columns.
    std::vector<std::string> otherHeadings;
    std::vector<std::int64_t> fileLines;  // the line of the input each entry begins on
};

// Why a roster could not be read. what() is the complete Chinese message,
// naming the file and, where one is known, the line:
// "无法打开名单文件“mice.csv”：第3行：引号未闭合".
class RosterInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the file at `path`, or all of `standardInput` when path is "-",
// with the window's limits (64 MB, 10000 subjects, 32767 characters a cell)
// and its reading: a CSV or TSV text with its codes, separators, quotes and
// heading line, or an XLSX or ODS workbook's sheet as the sheet shows it;
// the columns after the ID and the weight are kept. `sheet` names the
// workbook's sheet, or gives its place from 1 when no sheet has that name;
// without it the first sheet is read. Throws RosterInputError, also for an
// input without subject rows, and for a sheet named for a text file.
RosterInput ReadRosterInput(const std::string& path, std::istream& standardInput,
                            const std::optional<std::string>& sheet = std::nullopt);

// "标准输入" (standard input) for "-", otherwise the path as given.
std::string ShownRosterName(const std::string& path);

}  // namespace grouping_cli
