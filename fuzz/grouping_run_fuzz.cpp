// Fuzz target: whole grouping runs on rosters and texts made of the input (see
// run_input.h), checked against a model of what the run must do, worked out
// here independently of the run:
// - the inputs decide the ending before any draw: the overflow error of the
//   tolerance, the range error of the group count, the messages for a missing
//   group count, a total that is no multiple, an empty ID or weight (then the
//   row is selected), or else attempts; the column count is set exactly once,
//   to total / groups + 1 within [1, 2^31 - 1], from the divisibility check on;
// - the only errors that escape are run-time errors with one of the five texts;
// - the result table holds one attempt's allocation: every subject exactly
//   once, dealt one per group in turn (subject n in group n mod G, member
//   column n div G + 1), with the ID and weight text of the first roster row
//   bearing its ID, and no other cell;
// - the group sums, recomputed from the table, pass the balance test (of
//   neighbouring groups, or of every ordered pair when the input asks for the
//   stricter test) when the run ends silently; fail it when the run gives up;
//   and reach a zero divisor of the right kind when the run stops with a
//   floating-point error;
// - the outcome the run leaves exists exactly when it ended with groups, and
//   agrees with the table, the attempts and the random source;
// - the progress texts count the failed attempts: 1, 2, ... and after a pass
//   the count so far (at least 1); the limit message comes after attempt
//   100001.
// - the best of N attempts on the same roster and texts, for a few small N and
//   thread counts, equals a plain loop over the attempts (best index, seed and
//   score, attempts within the tolerance, seed after, earliest error).
//
// With a design (run_input.h) the run is held equal to a step-by-step
// stratified dealer instead (designed_run_check.h), and its search to the
// plain loop over designed attempts (designed_search_check.h).
//
// A run on its way to the limit takes about 0.1 s here, so only inputs that ask
// for it (run_input.h) and have up to kFullLimitSubjects subjects go on to the
// real limit of failures; every other run is stopped after a number of
// attempts that keeps it short, and is then only checked for what escaped.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/best_of_search.h"
#include "core/grouping_run.h"
#include "core/number_text.h"
#include "core/roster.h"
#include "core/roster_snapshot.h"
#include "core/run_error.h"
#include "fuzz/designed_run_check.h"
#include "fuzz/designed_search_check.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_input.h"
#include "fuzz/search_against_loop.h"
#include "tests/support/plain_best_of.h"

namespace {

using fuzz::Fail;
using fuzz::Quoted;

constexpr std::size_t kFullLimitSubjects = 6;
constexpr std::int64_t kDrawBudget = 100000;  // attempts times subjects of a stopped run
constexpr std::int64_t kMinAttempts = 20;
constexpr std::int32_t kGroupCountLimit = 268435456;
// The model tries every ordered pair one by one: G * (G - 1) divisions.
constexpr std::int32_t kEveryPairMaxGroups = 256;

// Thrown by the progress sink to stop a long run early; not an error of the run.
struct EnoughAttempts {};

class FuzzTable : public core::ResultTable {
public:
    void SetColCount(std::int32_t count) override { colCounts.push_back(count); }
    void SetCell(std::int32_t col, std::int32_t row, const std::string& text) override { cells[{col, row}] = text; }

    std::vector<std::int32_t> colCounts;
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> cells;
};

// What the sinks saw, in order; progress is kept as the shown counts.
struct Observed {
    std::vector<std::string> events;  // messages and selections
    std::vector<std::int32_t> shown;  // the count of each progress text
    std::size_t progressBeforeLastEvent = 0;
    std::optional<std::string> error;
};

bool IsBlankText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

std::string Message(const char* text) { return std::string("message: ") + text; }

// The count in "第N次分组" (decimal, no sign, no leading zero), or -1 for any other text.
std::int32_t ShownCount(std::string_view text) {
    constexpr std::string_view kBefore = "第";
    constexpr std::string_view kAfter = "次分组";
    if (text.size() <= kBefore.size() + kAfter.size() || !text.starts_with(kBefore) || !text.ends_with(kAfter)) {
        return -1;
    }
    const std::string_view digits = text.substr(kBefore.size(), text.size() - kBefore.size() - kAfter.size());
    if (digits.size() > 9 || digits[0] == '0') return -1;
    std::int32_t count = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        count = count * 10 + (c - '0');
    }
    return count;
}

// ---- The model's ending before any draw ------------------------------------------

struct Prelude {
    std::optional<std::string> error;  // the run must raise this
    std::vector<std::string> events;   // or send exactly these and end
    std::optional<std::int32_t> colCount;
    bool attempts = false;  // or make attempts
    double tolerance = 0;
    std::int32_t groups = 0;
};

Prelude ExpectedPrelude(const fuzz::RunInput& input) {
    Prelude p;
    try {
        p.tolerance = core::ParseReal(input.tolerance).value;
    } catch (const core::RunError& error) {
        p.error = error.what();
        return p;
    }
    const std::int32_t total = core::ParseInteger(input.total).value;
    p.groups = core::ParseInteger(input.groupCount).value;
    if (p.groups < 0 || p.groups >= kGroupCountLimit) {
        p.error = core::kRangeCheckError;
        return p;
    }
    if (p.groups == 0) {
        p.events = {Message(core::kMsgEnterGroupCount)};
        return p;
    }
    if (total % p.groups != 0) {
        p.events = {Message(core::kMsgTotalNotMultiple)};
        return p;
    }
    p.colCount = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{total / p.groups} + 1, 1, std::numeric_limits<std::int32_t>::max()));
    for (std::size_t row = 1; row <= input.subjects.size(); ++row) {
        const auto& subject = input.subjects[row - 1];
        const char* message = IsBlankText(subject.id)       ? core::kMsgEmptyId
                              : IsBlankText(subject.weight) ? core::kMsgEmptyWeight
                                                            : nullptr;
        if (message) {
            p.events = {Message(message), "select: " + std::to_string(row)};
            return p;
        }
    }
    p.attempts = true;
    return p;
}

// ---- The allocation in the table ---------------------------------------------------

// Checks the cells against the roster and returns each group's weight sum,
// exact in 64 bits: up to 4000 weights of 32 bits stay far below 2^53, so the
// run's sums, added in extended precision and stored as doubles, are exact too.
std::vector<std::int64_t> CheckAllocation(const fuzz::RunInput& input, std::int32_t groups, const FuzzTable& table) {
    const std::size_t subjects = input.subjects.size();
    std::map<std::string, std::size_t> firstRow;  // ID -> index of the first subject bearing it
    for (std::size_t s = 0; s < subjects; ++s) firstRow.emplace(input.subjects[s].id, s);

    std::map<std::pair<std::string, std::string>, std::int64_t> unplaced;
    for (const auto& subject : input.subjects) {
        ++unplaced[{subject.id, input.subjects[firstRow.at(subject.id)].weight}];
    }
    const auto g = static_cast<std::size_t>(groups);
    std::vector<std::int64_t> sums(std::min(g, subjects), 0);
    for (std::size_t n = 0; n < subjects; ++n) {
        const auto group = static_cast<std::int32_t>(n % g);
        const auto column = static_cast<std::int32_t>(n / g + 1);
        const auto where = [&] {
            return "subject " + std::to_string(n + 1) + " of " + std::to_string(subjects) + " (group " +
                   std::to_string(group + 1) + ", column " + std::to_string(column) + ")";
        };
        const auto id = table.cells.find({column, 3 * group + 1});
        const auto weight = table.cells.find({column, 3 * group + 2});
        FUZZ_REQUIRE(id != table.cells.end() && weight != table.cells.end(), "no cell for " + where());
        auto entry = unplaced.find({id->second, weight->second});
        FUZZ_REQUIRE(entry != unplaced.end() && entry->second > 0,
                     where() + " shows " + Quoted(id->second) + " / " + Quoted(weight->second) +
                         ", not a subject still to place with its first row's weight");
        --entry->second;
        sums[n % g] += core::ParseInteger(weight->second).value;
    }
    FUZZ_REQUIRE(table.cells.size() == 2 * subjects,
                 std::to_string(table.cells.size()) + " cells written for " + std::to_string(subjects) + " subjects");
    return sums;
}

enum class Balance { Passes, Fails, DividesByZero, ZeroByZero };

// One ordered pair: quotient and deviation in extended precision; nothing when
// the pair passes.
std::optional<Balance> JudgePair(std::int64_t dividend, std::int64_t divisor, double tolerance) {
    if (divisor == 0) return dividend != 0 ? Balance::DividesByZero : Balance::ZeroByZero;
    const long double quotient = static_cast<long double>(dividend) / static_cast<long double>(divisor);
    if (std::fabs(1.0L - quotient) > static_cast<long double>(tolerance)) return Balance::Fails;
    return std::nullopt;
}

// Groups that received no subject have sum 0.
std::int64_t SumOf(const std::vector<std::int64_t>& sums, std::int64_t group) {
    return group < std::ssize(sums) ? sums[static_cast<std::size_t>(group)] : 0;
}

// Group 1 with 2, 2 with 3, ...: the first pair that does not pass decides.
Balance JudgeNeighbours(const std::vector<std::int64_t>& sums, std::int32_t groups, double tolerance) {
    for (std::int64_t p = 0; p + 1 < groups; ++p) {
        if (const auto verdict = JudgePair(SumOf(sums, p), SumOf(sums, p + 1), tolerance)) return *verdict;
    }
    return Balance::Passes;
}

// Every ordered pair (p, q), p != q, p the outer loop: the first pair that does
// not pass decides.
Balance JudgeEveryPair(const std::vector<std::int64_t>& sums, std::int32_t groups, double tolerance) {
    for (std::int64_t p = 0; p < groups; ++p) {
        for (std::int64_t q = 0; q < groups; ++q) {
            if (q == p) continue;
            if (const auto verdict = JudgePair(SumOf(sums, p), SumOf(sums, q), tolerance)) return *verdict;
        }
    }
    return Balance::Passes;
}

void CheckAttempts(const fuzz::RunInput& input, const Prelude& p, bool everyPair, const Observed& seen,
                   const FuzzTable& table) {
    const std::size_t attempts = seen.shown.size() + (seen.error ? 1 : 0);
    for (std::size_t i = 0; i + 1 < seen.shown.size(); ++i) {
        FUZZ_REQUIRE(seen.shown[i] == static_cast<std::int32_t>(i + 1),
                     "progress " + std::to_string(i + 1) + " shows " + std::to_string(seen.shown[i]));
    }
    const std::vector<std::int64_t> sums = CheckAllocation(input, p.groups, table);
    const Balance balance =
        everyPair ? JudgeEveryPair(sums, p.groups, p.tolerance) : JudgeNeighbours(sums, p.groups, p.tolerance);

    if (seen.error) {
        const bool zeroDivisor = balance == Balance::DividesByZero || balance == Balance::ZeroByZero;
        FUZZ_REQUIRE(zeroDivisor, "the run raised " + *seen.error + " without a zero divisor");
        FUZZ_REQUIRE(*seen.error ==
                         (balance == Balance::DividesByZero ? core::kFloatDivideByZero : core::kInvalidFloatOperation),
                     "a zero divisor raised " + *seen.error);
        FUZZ_REQUIRE(seen.events.empty(), "a message before a floating-point error");
        FUZZ_REQUIRE(seen.shown.empty() || seen.shown.back() == static_cast<std::int32_t>(seen.shown.size()),
                     "the attempt before the error shows " + std::to_string(seen.shown.back()));
        return;
    }
    FUZZ_REQUIRE(!seen.shown.empty(), "attempts without progress");
    if (!seen.events.empty()) {
        FUZZ_REQUIRE(seen.events == std::vector<std::string>{Message(core::kMsgTooManyAttempts)},
                     "the run ended with " + seen.events.front());
        FUZZ_REQUIRE(attempts == static_cast<std::size_t>(core::kMaxFailedAttempts) + 1,
                     "the limit message after " + std::to_string(attempts) + " attempts");
        FUZZ_REQUIRE(seen.shown.back() == core::kMaxFailedAttempts + 1, "the last progress before the limit message");
        FUZZ_REQUIRE(seen.progressBeforeLastEvent == attempts, "the limit message before the last progress");
        FUZZ_REQUIRE(balance == Balance::Fails, "the last attempt before the limit message passes the balance test");
        return;
    }
    FUZZ_REQUIRE(balance == Balance::Passes, "the run ended silently on an allocation that fails the balance test");
    FUZZ_REQUIRE(seen.shown.back() == std::max<std::int32_t>(static_cast<std::int32_t>(attempts) - 1, 1),
                 "the passing attempt " + std::to_string(attempts) + " shows " + std::to_string(seen.shown.back()));
}

// Only a run that ended silently (its last attempt passed) leaves an outcome.
void CheckOutcome(const fuzz::RunInput& input, const Prelude& p, const Observed& seen, const FuzzTable& table,
                  const std::optional<core::GroupingOutcome>& outcome, core::BalanceRule rule,
                  std::uint32_t seedAtEnd) {
    const bool endedWithGroups = !seen.error && seen.events.empty();
    FUZZ_REQUIRE(outcome.has_value() == endedWithGroups,
                 endedWithGroups ? "no outcome after a passing attempt" : "an outcome after a run without groups");
    if (!outcome) return;
    const auto attempts = static_cast<std::int32_t>(seen.shown.size());
    FUZZ_REQUIRE(outcome->parameters.attempts == attempts && outcome->parameters.failures == attempts - 1,
                 "the outcome counts " + std::to_string(outcome->parameters.attempts) + " attempts, the progress " +
                     std::to_string(attempts));
    FUZZ_REQUIRE(outcome->parameters.groupCount == p.groups && outcome->parameters.rule == rule &&
                     outcome->parameters.toleranceText == input.tolerance &&
                     outcome->parameters.totalText == input.total &&
                     outcome->parameters.groupCountText == input.groupCount,
                 "the outcome does not hold the run's inputs");
    FUZZ_REQUIRE(outcome->parameters.seedAtStart == input.seed && outcome->parameters.seedAtEnd == seedAtEnd,
                 "the outcome's seeds differ from the random source's");
    FUZZ_REQUIRE(outcome->picks.size() == input.subjects.size() && outcome->roster.size() == input.subjects.size(),
                 "the outcome holds " + std::to_string(outcome->picks.size()) + " picks for " +
                     std::to_string(input.subjects.size()) + " subjects");
    std::map<std::string, std::uint32_t> firstRow;  // ID -> first row (1-based) bearing it
    for (std::uint32_t r = 1; r <= input.subjects.size(); ++r) firstRow.emplace(input.subjects[r - 1].id, r);
    std::vector<bool> picked(input.subjects.size() + 1, false);
    const auto g = static_cast<std::size_t>(p.groups);
    for (std::size_t n = 0; n < outcome->picks.size(); ++n) {
        const std::uint32_t row = outcome->picks[n];
        FUZZ_REQUIRE(row >= 1 && row <= input.subjects.size() && !picked[row],
                     "the outcome picks row " + std::to_string(row) + " or picks it twice");
        picked[row] = true;
        const std::uint32_t counted = outcome->roster[row - 1].countedRow;
        FUZZ_REQUIRE(counted == firstRow.at(input.subjects[row - 1].id),
                     "row " + std::to_string(row) + " counted as row " + std::to_string(counted));
        const auto column = static_cast<std::int32_t>(n / g + 1);
        const auto group = static_cast<std::int32_t>(n % g);
        FUZZ_REQUIRE(table.cells.at({column, 3 * group + 1}) == input.subjects[counted - 1].id,
                     "placement " + std::to_string(n + 1) + " of the outcome is not the table's");
    }
}

}  // namespace

// The search against the plain loop, on inputs whose run makes attempts.
constexpr std::size_t kSearchMaxSubjects = 200;
constexpr std::int32_t kSearchMaxGroups = 64;
constexpr std::int64_t kSearchDrawBudget = 20000;

void CheckSearch(const fuzz::RunInput& input, const Prelude& expected, const core::Roster& roster) {
    if (!expected.attempts || input.subjects.size() > kSearchMaxSubjects || expected.groups > kSearchMaxGroups) return;
    core::RosterSnapshot snapshot;
    const core::RunSinks silent{[](const std::string&) {}, [](std::int32_t) {}, [](const std::string&) {}};
    FUZZ_REQUIRE(snapshot.ReadChecked(roster, silent), "the roster the run accepts is refused by the search");
    std::vector<testing_support::PlainRow> rows;
    for (const core::RosterRow& subject : input.subjects) rows.push_back({subject.id, subject.weight});
    const auto attempts = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
        kSearchDrawBudget / std::max<std::int64_t>(1, std::ssize(rows)), 1, 1 + (input.seed + 7 * rows.size()) % 97));
    const testing_support::PlainSearchResult plain =
        testing_support::PlainSearch(rows, expected.groups, expected.tolerance, input.seed, attempts);
    const core::SearchSubject subject{&snapshot, expected.groups, expected.tolerance,
                                      core::WeightReading::kWholeNumber};
    fuzz::CheckSearchAgainstLoop(subject, input.seed, attempts, plain, "");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::RunInput input = fuzz::ParseRunInput(std::string_view(reinterpret_cast<const char*>(data), size));
    const Prelude expected = ExpectedPrelude(input);
    const std::int64_t attemptCap =
        input.toTheLimit && input.subjects.size() <= kFullLimitSubjects
            ? std::numeric_limits<std::int64_t>::max()
            : std::max(kMinAttempts, kDrawBudget / std::max<std::int64_t>(1, std::ssize(input.subjects)));
    if (input.design) {
        fuzz::CheckDesignedRun(input, attemptCap);
        fuzz::CheckDesignedSearch(input);
        return 0;
    }

    const bool everyPair = input.everyPair && expected.groups <= kEveryPairMaxGroups;
    std::optional<core::GroupingOutcome> outcome;
    core::RunOptions options;
    options.rule = everyPair ? core::BalanceRule::kEveryPair : core::BalanceRule::kNeighbouringGroups;
    options.outcome = &outcome;

    Observed seen;
    FuzzTable table;
    core::RunSinks sinks;
    sinks.message = [&](const std::string& text) {
        seen.events.push_back(Message(text.c_str()));
        seen.progressBeforeLastEvent = seen.shown.size();
    };
    sinks.selectRosterRow = [&](std::int32_t row) { seen.events.push_back("select: " + std::to_string(row)); };
    sinks.progress = [&](const std::string& text) {
        // Attempt n shows n after a failure, or the failures so far (at least 1) after a pass.
        const auto n = static_cast<std::int32_t>(seen.shown.size() + 1);
        const std::int32_t count = ShownCount(text);
        FUZZ_REQUIRE(count == n || count == std::max(n - 1, 1),
                     "progress of attempt " + std::to_string(n) + " reads " + Quoted(text));
        seen.shown.push_back(count);
        if (static_cast<std::int64_t>(seen.shown.size()) >= attemptCap) throw EnoughAttempts{};
    };

    const core::MemoryRoster roster = core::MemoryRoster::Reading(input.subjects);
    CheckSearch(input, expected, roster);
    core::RandomSource random(input.seed);
    try {
        core::GroupingRun(input.tolerance, input.total, input.groupCount, roster, table, sinks, random, options);
    } catch (const EnoughAttempts&) {
        FUZZ_REQUIRE(expected.attempts, "attempts made where the inputs end the run before any draw");
        return 0;
    } catch (const core::RunError& error) {
        const char* const known[] = {core::kFloatOverflow, core::kFloatDivideByZero, core::kInvalidFloatOperation,
                                     core::kRangeCheckError, core::kOutOfMemory};
        FUZZ_REQUIRE(std::any_of(std::begin(known), std::end(known),
                                 [&](const char* text) { return std::strcmp(error.what(), text) == 0; }),
                     std::string("unknown run-time error ") + error.what());
        seen.error = error.what();
    } catch (const std::exception& error) {
        Fail(std::string("the run let escape ") + error.what());
    }

    if (seen.error && *seen.error == core::kOutOfMemory) return 0;  // allowed anywhere; nothing to compare
    if (!expected.attempts) {
        FUZZ_REQUIRE(seen.error == expected.error, "the run ended with error " + seen.error.value_or("(none)") +
                                                       ", expected " + expected.error.value_or("(none)"));
        FUZZ_REQUIRE(seen.events == expected.events, "the run's messages differ from the expected ones");
        FUZZ_REQUIRE(seen.shown.empty(), "progress although the run ends before any draw");
        FUZZ_REQUIRE(table.cells.empty(), "cells written although the run ends before any draw");
        const std::vector<std::int32_t> colCounts =
            expected.colCount ? std::vector<std::int32_t>{*expected.colCount} : std::vector<std::int32_t>{};
        FUZZ_REQUIRE(table.colCounts == colCounts, "the column count was not set exactly as expected");
        return 0;
    }
    FUZZ_REQUIRE(table.colCounts == std::vector<std::int32_t>{*expected.colCount},
                 "the column count was not set exactly once to total / groups + 1");
    CheckAttempts(input, expected, everyPair, seen, table);
    CheckOutcome(input, expected, seen, table, outcome, options.rule, random.Seed());
    return 0;
}
