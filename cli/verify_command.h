#pragma once

#include <string>

#include "cli/group_command.h"
#include "run_record/verify_search.h"

namespace grouping_cli {

// Verifies a saved run record as the window's 核对运行记录 does and prints its
// line: on `out` when the record was verified, on `err` when it was refused.
// Returns 0 when record and recomputation agree, 1 when they differ, 2 when
// the record is refused. A best-of-N search's record is checked as `how`
// asks: its chosen attempt alone, or the whole search (--full).
int RunVerifyCommand(const std::string& recordPath, const run_record::SearchVerifying& how,
                     const CommandStreams& streams);

// After a record verified: whether the key file belongs to it (key_check.cpp).
// The line "钥匙与记录相符" on `out` and 0, or the reason on `err` and 2.
int RunKeyCheck(const std::string& recordPath, const std::string& keyPath, const CommandStreams& streams);

}  // namespace grouping_cli
