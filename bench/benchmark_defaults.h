#pragma once

// The benchmark programs' common start: seven interleaved repetitions of at
// least 0.2 s each, only the aggregates shown. The defaults come first, so
// flags given on the command line win.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace bench {

// False when the command line holds a flag the library does not know.
inline bool InitializeWithDefaults(int argc, char** argv) {
    std::vector<char*> args{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true",
                              "--benchmark_display_aggregates_only=true", "--benchmark_min_time=0.2"};
    for (std::string& d : defaults) args.push_back(d.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

}  // namespace bench
