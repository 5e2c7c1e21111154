#pragma once

#include <string>

#include "cli/group_command.h"

namespace grouping_cli {

// Verifies a saved run record as the window's 核对运行记录 does and prints its
// line: on `out` when the record was verified, on `err` when it was refused.
// Returns 0 when record and recomputation agree, 1 when they differ, 2 when
// the record is refused.
int RunVerifyCommand(const std::string& recordPath, const CommandStreams& streams);

}  // namespace grouping_cli
