#pragma once

#include <optional>
#include <string>

namespace grouping_cli {

// The best-of-N search on the command line: `group … --best-of N [--threads K]`
// and `verify RECORD --full [--threads K]`.

// --threads K, the threads of a search or of its full verification: decimal
// digits only, 1 .. kMaxSearchThreads (core/best_of_search.h); nothing
// otherwise. Without it a search uses every core.
std::optional<unsigned> ParseThreads(const std::string& text);

// "--threads 须为 1 到 256 之间的整数：“x”" (--threads takes a whole number from 1 to 256).
std::string ThreadsRefusal(const std::string& text);

}  // namespace grouping_cli
