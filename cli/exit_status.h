#pragma once

namespace grouping_cli {

// What the command line's exit status tells a script.
enum ExitStatus : int {
    kExitGroups = 0,        // groups made; verify: the record and its recomputation agree
    kExitRunMessage = 1,    // the run ended with one of its messages; verify: they differ
    kExitUsage = 2,         // bad usage, a file that cannot be read or written; verify: record refused
    kExitRunTimeError = 3,  // the run stopped with a run-time error
};

}  // namespace grouping_cli
