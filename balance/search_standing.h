#pragma once

// Where the chosen attempt of a best-of-N search stands among all N, from the
// search's score histogram (no score is kept per attempt): for the command
// line's text, the window's figures and the record's tables.

#include <cstdint>
#include <string>
#include <vector>

#include "core/best_of_search.h"
#include "core/extended.h"
#include "core/score_histogram.h"

namespace balance {

// lower <= score < upper; upper may be +infinity.
struct ScoreRange {
    core::Extended lower = 0;
    core::Extended upper = 0;
};

struct ScoreBinCount {
    ScoreRange range;
    std::uint64_t count = 0;
};

struct SearchStanding {
    std::uint32_t attempts = 0;       // N
    std::uint32_t chosenAttempt = 0;  // from 1
    core::Extended chosenScore = 0;
    std::uint64_t withinTolerance = 0;  // attempts scoring 1 or less
    // The places among the N (1: the smallest score) a score in the chosen
    // one's bin can hold. The chosen attempt, the best, holds rankFirst (1);
    // rankLast - rankFirst others score within its bin, less than ~3 % above it.
    std::uint64_t rankFirst = 1;
    std::uint64_t rankLast = 1;
    ScoreRange chosenBin;
    // The bins holding the median and the 1 % quantile (rank ceil(f * N)),
    // their lower bounds raised to the chosen score (no attempt scores less).
    ScoreRange median;
    ScoreRange onePercent;
    std::vector<ScoreBinCount> bins;  // every bin holding a score, the smallest scores first
};

SearchStanding StandingOf(std::uint32_t attempts, std::uint32_t chosenIndex, core::Extended chosenScore,
                          std::uint64_t withinTolerance, const core::ScoreHistogram& histogram);
SearchStanding StandingOf(const core::SearchSummary& summary);

// A score for people: four significant digits ("0.4213", "1.5e-05"), "0" and "∞".
std::string ScoreFigureText(core::Extended score);

// "在a至b之间" (between a and b) for a range, "在a以上" (at a or more) for one without an upper bound.
std::string ScoreRangeText(const ScoreRange& range);

// The lines the command line prints after a search, each ending in "\n":
// the chosen attempt and its score, the attempts within the tolerance, the 1 %
// quantile and the median, and the attempts sharing the chosen score's bin.
std::string SearchStandingText(const SearchStanding& standing);

}  // namespace balance
