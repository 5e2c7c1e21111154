#pragma once

// A best-of-N search made as the window makes it, with the run's inputs as
// typed: what it showed, said and left behind.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/best_of_search.h"
#include "core/design.h"
#include "core/random_source.h"
#include "core/roster.h"
#include "core/run_error.h"
#include "tests/support/recording_run.h"

namespace testing_support {

struct SearchRun {
    RecordingTable table;
    std::vector<std::string> messages;
    std::optional<std::string> error;
    std::optional<core::BestOfResult> result;
    std::uint32_t seedAfter = 0;  // the random source's after the search
};

struct SearchRunInputs {
    std::string tolerance;
    std::string total;
    std::string groups;
    std::string attempts;
    std::uint32_t seed = 0;  // the random source's at the start
    unsigned threads = 3;
    const core::Design* design = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

inline SearchRun RunBestOfSearch(const core::MemoryRoster& roster, const SearchRunInputs& inputs) {
    SearchRun run;
    core::RunSinks sinks;
    sinks.message = [&run](const std::string& text) { run.messages.push_back(text); };
    sinks.selectRosterRow = [](std::int32_t) {};
    sinks.progress = [](const std::string&) {};
    core::RandomSource random(inputs.seed);
    core::BestOfOptions options;
    options.attemptsText = inputs.attempts;
    options.design = inputs.design;
    options.control.threads = inputs.threads;
    options.control.cancel = inputs.cancel;
    options.result = &run.result;
    try {
        core::BestOfSearch(inputs.tolerance, inputs.total, inputs.groups, roster, run.table, sinks, random, options);
    } catch (const core::RunError& error) {
        run.error = error.what();
    }
    run.seedAfter = random.Seed();
    return run;
}

}  // namespace testing_support
