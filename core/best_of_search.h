#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/extended.h"
#include "core/grouping_run.h"
#include "core/random_source.h"
#include "core/roster_snapshot.h"
#include "core/run_error.h"
#include "core/run_outcome.h"
#include "core/score_histogram.h"
#include "core/search_subject.h"

namespace core {

// The best of N attempts.
//
// The search makes the first N attempts that the grouping run would make from
// the same starting seed if none of them passed: the same draws, discarded
// draws of the reserved slot included, so attempt k starts where attempt k - 1
// ended. Each attempt gets a score: for every measure (the weight), its largest
// deviation |1 - S[p] / S[q]| over every ordered pair of groups, computed as
// the every-pair test computes it (extended precision, the same operations),
// divided by that measure's tolerance; the attempt's score is the largest of
// these (MeasureScore). The result is the attempt with the smallest score, the
// earliest one on ties. A score of 1 or less means the attempt passes the
// every-pair test; when even the best score is above 1 the search ends with
// SearchFoundNoneMessage(N). A zero divisor (a group whose sum is 0) raises the
// run-time error of the first such attempt, exactly as one attempt after the
// other would: whatever the number of threads, the earliest attempt wins.
//
// With a design (BestOfOptions::design) the attempts are those of the run
// with that design (core/design_run.h): its strata dealt from their own
// pools, its seed's source. Every quantity is scored, the weight first, then
// each measure in column order, each over its own tolerance; balanced within
// strata, each stratum's per-group sums of every quantity are scored as the
// whole roster's are, stratum by stratum after the whole. The attempt's score
// is the largest of all these, and the first zero divisor in that order
// raises its error.
//
// The number of draws an attempt consumes depends only on the random values
// and the pool sizes (one per subject plus one per hit of the reserved slot),
// never on the roster's texts. So the seed at the start of any later attempt is
// found by replaying the draws alone (SkipAttempts), several times faster than
// dealing, and blocks of attempts are dealt on every thread from their exact
// starting seeds. Every thread count gives the same result.

// The limits of N, chosen: at least one attempt; at most 10^8 (a minute or so on one core at 60 subjects).
inline constexpr std::uint32_t kMinSearchAttempts = 1;
inline constexpr std::uint32_t kMaxSearchAttempts = 100000000;

// "尝试次数必须是1到100000000之间的整数!" — the number of attempts must be a whole
// number from 1 to 100000000.
inline constexpr const char* kMsgSearchAttemptsRefused = "尝试次数必须是1到100000000之间的整数!";

// "尝试" + N + "次分组，没有满足指定误差范围内的分组！请增大误差范围或调整体重值。"
// — N groupings tried and none within the given tolerance; widen the tolerance
// or adjust the weights.
std::string SearchFoundNoneMessage(std::uint32_t attempts);

// N read from a text as the boxes' texts are typed: blanks at either end are
// ignored, then decimal digits only (leading zeros allowed), within
// kMinSearchAttempts .. kMaxSearchAttempts. Anything else (empty, a sign,
// letters, a fraction, 0, above the limit) gives nothing.
std::optional<std::uint32_t> ReadSearchAttempts(std::string_view text);

// One attempt dealt from a seed.
struct DealtAttempt {
    std::vector<std::uint32_t> picks;  // roster row of each placement, in dealing order
    std::vector<double> sums;          // one per group that can receive a subject
    Extended score = 0;
    std::uint32_t seedAfter = 0;  // the seed when its last draw was made
};

// Deals one attempt from `seed` and scores it. Throws RunError as that attempt
// would (a decimal sum's overflow, a zero divisor).
DealtAttempt DealAttemptFrom(const SearchSubject& subject, std::uint32_t seed);

// The seed after `attempts` attempts of `subjects` subjects starting at `seed`:
// the draws alone, without dealing.
std::uint32_t SkipAttempts(std::uint32_t seed, std::uint64_t attempts, std::uint32_t subjects);
// The same for the subject's pools (a design's strata drawn one after the other).
std::uint32_t SkipAttempts(std::uint32_t seed, std::uint64_t attempts, const SearchSubject& subject);

struct SearchProgress {
    std::uint64_t attemptsDone = 0;  // attempts scored so far (not always the first ones)
    Extended bestScore = 0;          // the smallest score among them
};

// More threads than this are not started, whatever is asked.
inline constexpr unsigned kMaxSearchThreads = 256;

struct SearchControl {
    unsigned threads = 0;  // 0: every core the system reports; at most kMaxSearchThreads
    // Called on the calling thread, at most about every kProgressInterval and once at the end.
    std::function<void(const SearchProgress&)> progress;
    const std::atomic<bool>* cancel = nullptr;  // set from anywhere: the search returns nothing
};

inline constexpr int kProgressIntervalMs = 100;

// What the attempts of a search came to.
struct SearchSummary {
    std::uint32_t attempts = 0;   // N
    std::uint32_t bestIndex = 0;  // from 0
    std::uint32_t bestSeed = 0;   // the seed at the start of the best attempt
    Extended bestScore = 0;
    std::uint64_t withinTolerance = 0;  // attempts with a score of 1 or less
    std::uint32_t seedAfter = 0;        // the seed after the N attempts
    ScoreHistogram histogram;           // every attempt's score
};

// Raised by SearchAttempts: the run-time error of the earliest attempt that
// meets one, with where that attempt starts.
struct SearchAttemptError {
    RunError error;
    std::uint32_t index = 0;  // the attempt, from 0
    std::uint32_t seedAtStart = 0;
};

// The N attempts from `seed`, N within kMinSearchAttempts .. kMaxSearchAttempts
// (else std::invalid_argument). Nothing when cancelled. Throws
// SearchAttemptError (the earliest attempt's), std::bad_alloc.
std::optional<SearchSummary> SearchAttempts(const SearchSubject& subject, std::uint32_t seed, std::uint32_t attempts,
                                            const SearchControl& control);

// What a search that found an attempt within the tolerance leaves for the
// window and the record.
struct BestOfResult {
    // As a run's outcome: the texts and their values, the roster as read, the
    // picks of the best attempt. parameters.seedAtStart is the search's start,
    // seedAtEnd the seed after the N attempts; parameters.attempts is N and
    // parameters.failures the attempts scoring above 1.
    GroupingOutcome outcome;
    SearchSummary summary;
};

struct BestOfOptions {
    std::string attemptsText;  // N as typed
    WeightReading weights = WeightReading::kWholeNumber;
    // Strata, further measures and the seed's source, as the grouping run
    // takes them (RunOptions::design); null or plain: the search above.
    const Design* design = nullptr;
    SearchControl control;
    // Emptied first; filled only when the search ends with groups within the tolerance.
    std::optional<BestOfResult>* result = nullptr;
};

// The search with the grouping run's inputs and its checks, messages and
// errors, in the run's order, after N has been read (a refused N:
// kMsgSearchAttemptsRefused, nothing else happens). The table receives the
// best attempt's allocation, also when its score is above 1 (then
// SearchFoundNoneMessage follows and no result is left); a run-time error
// leaves the cells of the attempt that raised it, as far as it was dealt; a
// cancelled search writes no cell and leaves the random source as it was.
// Otherwise the random source ends where the N attempts end. Throws RunError.
void BestOfSearch(const std::string& toleranceText, const std::string& totalText, const std::string& groupCountText,
                  const Roster& roster, ResultTable& table, const RunSinks& sinks, RandomSource& random,
                  const BestOfOptions& options);

// Verification of a recorded result against the roster it was made from.
// Fast: deals the recorded best attempt from its recorded seed and finds its
// picks and score again (it cannot tell whether that attempt was the best).
bool ConfirmBestAttempt(const BestOfResult& claimed, const Roster& roster);
// Full: the whole search again from the recorded start; confirmed when it ends
// with the same best attempt (index, seed, score, picks) and the same seeds and
// counts. Nothing when cancelled.
std::optional<bool> ConfirmWholeSearch(const BestOfResult& claimed, const Roster& roster, const SearchControl& control);

}  // namespace core
