#pragma once

#include <string>
#include <vector>

#include "cli/group_command.h"
#include "core/random_source.h"

namespace grouping_cli {

// The whole command line: `group` and `verify`, --help and --version.
// `arguments` are argv[1 ..]. Bad usage is told in Chinese on `err` with
// exit status 2; the commands' own statuses: exit_status.h.
int RunCommandLine(const std::vector<std::string>& arguments, const CommandStreams& streams,
                   core::RandomSource& random);

}  // namespace grouping_cli
