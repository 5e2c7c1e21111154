#include "core/best_of_search.h"

#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/attempt_dealer.h"
#include "core/attempt_score.h"
#include "core/balance_test.h"
#include "core/block_replay.h"
#include "core/design_reading.h"
#include "core/design_run.h"
#include "core/draw_pool.h"
#include "core/draw_replay.h"
#include "core/number_text.h"
#include "core/run_error.h"
#include "core/run_prelude.h"

namespace core {

namespace {

struct Best {
    Extended score = std::numeric_limits<Extended>::infinity();
    std::uint32_t index = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t seed = 0;
    bool found = false;
    // The smaller score, the earlier attempt on ties: a total order, so the
    // merges of the threads' bests give one answer in any order.
    void Consider(Extended s, std::uint32_t i, std::uint32_t startSeed) {
        if (!found || s < score || (s == score && i < index)) {
            score = s;
            index = i;
            seed = startSeed;
            found = true;
        }
    }
};

// What one thread has scored, merged at the end; on cache lines of its own.
struct alignas(64) ThreadTally {
    Best best;
    std::uint64_t within = 0;
    ScoreHistogram histogram;
};

class Search {
public:
    // Attempts firstIndex .. firstIndex + attempts - 1 of the search, the first starting at `seed`;
    // doneBefore attempts already scored elsewhere count in the progress.
    Search(const SearchSubject& subject, std::uint32_t seed, std::uint32_t firstIndex, std::uint32_t attempts,
           const SearchControl& control, std::uint64_t doneBefore = 0,
           Extended bestBefore = std::numeric_limits<Extended>::infinity(), unsigned threadLimit = kMaxSearchThreads)
        : subject_(subject),
          control_(control),
          threads_(std::min({ThreadCount(control), std::max<std::uint32_t>(1, attempts), std::max(1u, threadLimit)})),
          blocks_(seed, attempts, subject.roster->Count(), threads_, PoolSizesOf(subject)),
          firstIndex_(firstIndex),
          attempts_(attempts),
          attemptsDone_(doneBefore),
          bestBefore_(bestBefore) {}

    std::optional<SearchSummary> Run() {
        const unsigned threads = threads_;
        std::vector<ThreadTally> tallies(threads);
        std::vector<std::thread> helpers;
        helpers.reserve(threads - 1);
        for (unsigned t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back([this, &tallies, t] { Work(tallies[t], false); });
            } catch (const std::system_error&) {
                break;  // the system gives no more threads: the ones there are give the same answer
            }
        }
        Work(tallies[0], true);
        for (std::thread& helper : helpers) helper.join();

        if (failure_) std::rethrow_exception(failure_);
        // Before the error: blocks left undealt may hold an earlier one.
        if (Cancelled()) return std::nullopt;
        if (error_) throw *error_;
        SearchSummary summary;
        summary.attempts = attempts_;
        Best best;
        for (const ThreadTally& tally : tallies) {
            if (tally.best.found) best.Consider(tally.best.score, tally.best.index, tally.best.seed);
            summary.withinTolerance += tally.within;
            summary.histogram.Merge(tally.histogram);
        }
        summary.bestIndex = best.index;
        summary.bestSeed = best.seed;
        summary.bestScore = best.score;
        summary.seedAfter = blocks_.SeedAfterAll();
        return summary;
    }

private:
    static unsigned ThreadCount(const SearchControl& control) {
        const unsigned asked = control.threads != 0 ? control.threads : std::thread::hardware_concurrency();
        return std::clamp(asked, 1u, kMaxSearchThreads);
    }

    bool Cancelled() const { return control_.cancel && control_.cancel->load(std::memory_order_relaxed); }

    void Work(ThreadTally& tally, bool reportsProgress) {
        try {
            // Made on its own thread, from that thread's own memory: dealers'
            // sums and picks made one after the other would share cache lines.
            AttemptDealer dealer(subject_);
            if (subject_.weights == WeightReading::kDecimal) {
                WorkWith<WeightReading::kDecimal>(dealer, tally, reportsProgress);
            } else {
                WorkWith<WeightReading::kWholeNumber>(dealer, tally, reportsProgress);
            }
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            blocks_.Stop();
        }
    }

    template <WeightReading kWeights>
    void WorkWith(AttemptDealer& dealer, ThreadTally& tally, bool reportsProgress) {
        using Clock = std::chrono::steady_clock;
        Clock::time_point lastReport = Clock::now();
        Best blockBest;
        std::uint32_t done = 0;
        for (;;) {
            if (done != 0 || blockBest.found) {  // the block just dealt counts towards the shared figures
                std::lock_guard lock(mutex_);
                attemptsDone_ += done;
                if (blockBest.found) sharedBest_.Consider(blockBest.score, blockBest.index, blockBest.seed);
            }
            const std::optional<BlockReplay::Block> next = blocks_.Next([this] { return Cancelled(); });
            if (!next) return;
            const BlockReplay::Block block = *next;
            if (reportsProgress && control_.progress) {
                const Clock::time_point now = Clock::now();
                if (now - lastReport >= std::chrono::milliseconds(kProgressIntervalMs)) {
                    lastReport = now;
                    SearchProgress progress;
                    {
                        std::lock_guard lock(mutex_);
                        progress = {attemptsDone_, std::min(bestBefore_, sharedBest_.score)};
                    }
                    control_.progress(progress);
                }
            }
            blockBest = Best{};
            done = 0;
            std::uint32_t seed = block.seed;
            for (std::uint32_t n = 0; n < block.count; ++n) {
                const std::uint32_t index = firstIndex_ + block.first + n;
                const std::uint32_t start = seed;
                Extended score;
                try {
                    seed = dealer.Deal<kWeights>(seed);
                    score = dealer.Score();
                } catch (const RunError& error) {
                    std::lock_guard lock(mutex_);
                    // Later blocks are never handed out now; an earlier block
                    // still being dealt may yet find an earlier error.
                    if (!error_ || index < error_->index) error_ = SearchAttemptError{error, index, start};
                    blocks_.Stop();
                    return;
                }
                tally.histogram.Add(score);
                if (score <= 1) ++tally.within;
                if (score < blockBest.score || !blockBest.found) blockBest.Consider(score, index, start);
                if ((n & 255) == 255 && Cancelled()) return;
            }
            tally.best.Consider(blockBest.score, blockBest.index, blockBest.seed);
            blocks_.Dealt(block, seed);
            done = block.count;
        }
    }

    const SearchSubject& subject_;
    const SearchControl& control_;
    unsigned threads_;
    BlockReplay blocks_;
    std::uint32_t firstIndex_;
    std::uint32_t attempts_;

    std::mutex mutex_;  // guards everything below
    std::optional<SearchAttemptError> error_;
    std::exception_ptr failure_;
    std::uint64_t attemptsDone_;
    Extended bestBefore_;
    Best sharedBest_;
};

// ---- Rounds of segments: the attempts' boundaries found on every thread ----------
//
// Replaying the draws of every attempt one after the other caps the threads'
// speed-up at how much faster replaying is than dealing, which for small rosters
// is only a few times. Small rosters get boundaries found in parallel instead.
// An attempt's progress after d draws is its phase, the number of subjects placed
// (0 .. n-1); every draw moves each phase on by one, back to 0 after the last
// subject, unless it hits the reserved slot. Followed from every phase at once,
// from any draw on, the phases soon come together (the hits are nested: a draw
// that hits with a large pool hits with every smaller one), after which the
// phase, and with it the next attempt's start, no longer depends on where one
// began. So a thread can find, from a draw far into the sequence (its seed by
// jumping ahead), a draw at which an attempt of the search certainly starts,
// without knowing how many attempts came before. The stretches between such
// starts are dealt in parallel, counted, and numbered once all are counted.

// Rosters up to this size: their phases come together within a few hundred attempts.
constexpr std::uint32_t kSegmentMaxSubjects = 96;
// Stretches at least this long (in attempts) make the search for their starts cheap beside them.
constexpr std::uint64_t kSegmentMinAttempts = 8192;
// The round's last start is looked for within this many attempts per subject
// after its nominal end: at 60 and 96 subjects the phases came together
// within about 13 and 16 attempts per subject in 400 tries.
constexpr double kFinalSearchAttempts = 24;

struct SegmentTally {
    std::uint32_t count = 0;                  // attempts starting in the stretch
    Best best;                                // index within the stretch
    std::optional<SearchAttemptError> error;  // index within the stretch
};

// One round: attempts starting before the round's last certain start, dealt
// in stretches on every thread. Fills `summary` with the round's figures and
// returns the round's attempt count and its end, or nothing when the round
// holds more than `attempts` attempts (then nothing of it counts).
struct RoundEnd {
    std::uint32_t attempts = 0;
    AttemptStart end;
};

class SegmentRound {
public:
    SegmentRound(const SearchSubject& subject, std::uint32_t seed, std::uint32_t attempts, unsigned threads,
                 const SearchControl& control)
        : subject_(subject), seed_(seed), attempts_(attempts), threads_(threads), control_(control) {}

    // Whether rounds suit this search at all.
    static bool Suits(std::uint32_t subjects, std::uint32_t attempts, unsigned threads) {
        return threads > 1 && subjects >= 2 && subjects <= kSegmentMaxSubjects &&
               attempts >= kSegmentMinAttempts * 4 * threads;
    }

    // Nothing when cancelled; throws SearchAttemptError (the round's earliest).
    std::optional<RoundEnd> Run(SearchSummary& summary, Best& best) {
        const std::vector<std::uint32_t> hitBound = AttemptSkipper::HitBounds(PoolSizesOf(subject_));
        // An attempt draws once per subject, and again on each hit of the
        // reserved slot: at pool P = k + 1 (k subjects left) a geometric number
        // of hits, of mean 1 / k and variance (k + 1) / k^2.
        double drawsPerAttempt = 0;
        double drawVariance = 0;
        for (const std::uint32_t size : PoolSizesOf(subject_)) {
            for (std::uint32_t k = 1; k <= size; ++k) {
                drawsPerAttempt += 1 + 1.0 / k;
                drawVariance += (k + 1.0) / (static_cast<double>(k) * k);
            }
        }
        // The round stays within N: it ends at the first certain start after
        // its last nominal draw, found within finalSearch draws, and the first N
        // attempts fall short of that by 12 standard deviations of their
        // draws' count (or the round is dealt again in blocks, the same answer
        // found slower). The few attempts after it are dealt in blocks.
        const double finalSearch =
            kFinalSearchAttempts * static_cast<double>(subject_.roster->Count()) * drawsPerAttempt;
        const double roundDraws = attempts_ * drawsPerAttempt - 12 * std::sqrt(attempts_ * drawVariance) - finalSearch;
        if (roundDraws < 1) return RoundEnd{0, AttemptStart{0, seed_}};
        // Stretches of decreasing length, dealt in order as threads free up:
        // the short last ones even out the threads' ends. Per share of
        // 14 units: two stretches of 4 units, two of 2, two of 1.
        std::uint64_t shares = threads_;
        // Seeds repeat after 2^32 draws: a stretch is recognised by its end's seed, so it stays shorter.
        while (roundDraws * 4 / (14.0 * static_cast<double>(shares)) > 0x1p31) shares *= 2;
        const std::uint64_t segments = 6 * shares;
        const double unit = roundDraws / (14.0 * static_cast<double>(shares));
        const auto unitsBefore = [shares](std::uint64_t s) {  // of the stretches before stretch s
            return 4 * std::min(s, 2 * shares) + 2 * std::min(s - std::min(s, 2 * shares), 2 * shares) +
                   (s - std::min(s, 4 * shares));
        };
        const auto nominalStart = [&](std::uint64_t s) {
            return static_cast<std::uint64_t>(unit * static_cast<double>(unitsBefore(s)));
        };

        // Certain starts near every stretch's nominal start, found in parallel.
        std::vector<std::optional<AttemptStart>> starts(segments + 1);
        starts[0] = AttemptStart{0, seed_};
        ForEach(segments, [&](std::uint64_t s) {
            const std::uint64_t from = nominalStart(s + 1);
            const std::uint64_t limit =
                s + 1 == segments ? static_cast<std::uint64_t>(finalSearch) : (nominalStart(s + 2) - from) / 2;
            starts[s + 1] = FindCertainStart(SeedAfterDraws(seed_, from), from, hitBound, limit);
        });
        if (Cancelled()) return std::nullopt;
        // A start not found, or not after the one before, joins its stretch to the next.
        std::vector<AttemptStart> kept{*starts[0]};
        for (std::uint64_t s = 1; s <= segments; ++s) {
            if (!starts[s] || starts[s]->draw <= kept.back().draw) continue;
            // A stretch ends where its end's seed comes round, so it must stay shorter than the seeds' period.
            if (starts[s]->draw - kept.back().draw >= 0x100000000ull) return RoundEnd{0, kept[0]};
            kept.push_back(*starts[s]);
        }
        if (kept.size() < 2) return RoundEnd{0, kept[0]};

        // The stretches dealt in parallel, each from its start to the next.
        const std::size_t stretches = kept.size() - 1;
        std::vector<SegmentTally> tallies(stretches);
        std::vector<ThreadTally> threadTallies(threads_);
        std::atomic<std::size_t> firstError{stretches};
        ForEachWithThread(stretches, [&](std::size_t i, unsigned thread, AttemptDealer& dealer) {
            if (i > firstError.load()) return;  // an earlier stretch already raised: this one cannot count
            DealStretch(dealer, kept[i], kept[i + 1], tallies[i], threadTallies[thread], thread == 0);
            if (tallies[i].error) {
                std::size_t before = firstError.load();
                while (i < before && !firstError.compare_exchange_weak(before, i)) {}
            }
        });
        if (Cancelled()) return std::nullopt;

        std::uint64_t counted = 0;
        for (std::size_t i = 0; i < stretches; ++i) {
            if (tallies[i].error) {
                // Raised only when within the first N; else the caller deals them all in blocks.
                if (counted + tallies[i].error->index >= attempts_) return RoundEnd{0, kept[0]};
                SearchAttemptError error = *tallies[i].error;
                error.index += static_cast<std::uint32_t>(counted);
                throw error;
            }
            if (tallies[i].best.found) {
                best.Consider(tallies[i].best.score, static_cast<std::uint32_t>(counted + tallies[i].best.index),
                              tallies[i].best.seed);
            }
            counted += tallies[i].count;
        }
        if (counted > attempts_) return RoundEnd{0, kept[0]};  // beyond N: the caller deals it all in blocks
        for (const ThreadTally& tally : threadTallies) {
            summary.withinTolerance += tally.within;
            summary.histogram.Merge(tally.histogram);
        }
        return RoundEnd{static_cast<std::uint32_t>(counted), kept.back()};
    }

private:
    bool Cancelled() const { return control_.cancel && control_.cancel->load(std::memory_order_relaxed); }

    template <class Job>
    void ForEach(std::uint64_t count, Job job) {
        ForEachWithThread(count, [&](std::uint64_t i, unsigned, AttemptDealer&) { job(i); });
    }

    // job(i, thread, dealer) for i = 0 .. count-1 on every thread, in order of i as threads free up.
    template <class Job>
    void ForEachWithThread(std::uint64_t count, Job job) {
        std::atomic<std::uint64_t> next{0};
        std::mutex failureMutex;
        std::exception_ptr failure;
        auto work = [&](unsigned thread) {
            try {
                AttemptDealer dealer(subject_);  // on this thread: see Search::Work
                for (std::uint64_t i; !Cancelled() && (i = next.fetch_add(1)) < count;) job(i, thread, dealer);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
                next = count;
            }
        };
        std::vector<std::thread> helpers;
        helpers.reserve(threads_ - 1);
        for (unsigned t = 1; t < threads_; ++t) {
            try {
                helpers.emplace_back(work, t);
            } catch (const std::system_error&) {
                break;
            }
        }
        work(0);
        for (std::thread& helper : helpers) helper.join();
        if (failure) std::rethrow_exception(failure);
    }

    void DealStretch(AttemptDealer& dealer, const AttemptStart& from, const AttemptStart& to, SegmentTally& stretch,
                     ThreadTally& tally, bool reportsProgress) {
        // Every attempt makes a draw at least: more attempts than draws means the end was missed.
        const std::uint64_t most = to.draw - from.draw;
        // Counted in locals and stored once: neighbouring stretches' tallies
        // share cache lines, and other threads deal those stretches meanwhile.
        Best best;
        std::uint32_t count = 0;
        std::uint64_t within = 0;
        std::uint32_t seed = from.seed;
        using Clock = std::chrono::steady_clock;
        Clock::time_point lastReport = Clock::now();
        for (std::uint32_t n = 0; seed != to.seed; ++n) {
            if (n >= most) throw std::logic_error("an attempt start was missed");
            const std::uint32_t start = seed;
            Extended score;
            try {
                seed = subject_.weights == WeightReading::kDecimal ? dealer.Deal<WeightReading::kDecimal>(seed)
                                                                   : dealer.Deal<WeightReading::kWholeNumber>(seed);
                score = dealer.Score();
            } catch (const RunError& error) {
                stretch.error = SearchAttemptError{error, n, start};
                break;
            }
            tally.histogram.Add(score);
            if (score <= 1) ++within;
            best.Consider(score, n, start);
            count = n + 1;
            if ((n & 1023) == 1023) {
                if (Cancelled()) break;
                Report(1024, best.score, reportsProgress, lastReport);
            }
        }
        Report(count % 1024, best.score, reportsProgress, lastReport);
        stretch.best = best;
        stretch.count = count;
        tally.within += within;
    }

    // Counts attempts done and the best score so far; the calling thread
    // passes them on at most every kProgressIntervalMs.
    void Report(std::uint32_t done, Extended best, bool reportsProgress, std::chrono::steady_clock::time_point& last) {
        if (!control_.progress) return;
        SearchProgress progress;
        {
            std::lock_guard lock(progressMutex_);
            done_ += done;
            bestSoFar_ = std::min(bestSoFar_, best);
            progress = {done_, bestSoFar_};
        }
        const auto now = std::chrono::steady_clock::now();
        if (reportsProgress && now - last >= std::chrono::milliseconds(kProgressIntervalMs)) {
            last = now;
            control_.progress(progress);
        }
    }

    const SearchSubject& subject_;
    std::uint32_t seed_;
    std::uint32_t attempts_;
    unsigned threads_;
    const SearchControl& control_;
    std::mutex progressMutex_;
    std::uint64_t done_ = 0;
    Extended bestSoFar_ = std::numeric_limits<Extended>::infinity();
};

void WriteAllocation(ResultTable& table, const RosterSnapshot& roster, const std::vector<std::uint32_t>& picks,
                     std::size_t placements, std::uint32_t groupCount) {
    for (std::uint32_t n = 0; n < placements; ++n) {
        const auto group = static_cast<std::int32_t>(n % groupCount);
        const auto column = static_cast<std::int32_t>(n / groupCount + 1);
        table.SetCell(column, 3 * group + 1, roster.IdText(picks[n]));
        table.SetCell(column, 3 * group + 2, roster.WeightText(picks[n]));
    }
}

const RunSinks& SilentSinks() {
    static const RunSinks sinks{[](const std::string&) {}, [](std::int32_t) {}, [](const std::string&) {}};
    return sinks;
}

// The recorded search's roster and design cells read again as the search read them.
struct ReadAgain {
    RosterSnapshot snapshot;
    DesignReading reading;
    SearchDesign design;
    SearchSubject subject;
};

// Nothing when the roster or its design cells no longer read.
std::unique_ptr<ReadAgain> ReadRecordedSubject(const BestOfResult& claimed, const Roster& roster) {
    auto again = std::make_unique<ReadAgain>();
    const RunParameters& p = claimed.outcome.parameters;
    if (!again->snapshot.ReadChecked(roster, SilentSinks())) return nullptr;
    if (p.weights == WeightReading::kDecimal && !again->snapshot.ReadDecimalWeights(SilentSinks())) return nullptr;
    again->subject = SearchSubject{&again->snapshot, p.groupCount, p.tolerance, p.weights};
    if (claimed.outcome.design && !claimed.outcome.design->design.IsPlain()) {
        const Design& design = claimed.outcome.design->design;
        const std::vector<double> measureTolerances = ReadMeasureTolerances(design);
        if (!ReadDesignCells(design, roster, again->snapshot, measureTolerances, SilentSinks(), again->reading) ||
            !CheckStrataSplit(again->reading, p.groupCount, SilentSinks())) {
            return nullptr;
        }
        again->design.reading = &again->reading;
        again->design.tolerances.push_back(p.tolerance);
        again->design.tolerances.insert(again->design.tolerances.end(), measureTolerances.begin(),
                                        measureTolerances.end());
        again->design.withinStrata = design.balanceWithinStrata && !again->reading.strata.empty();
        again->subject.design = &again->design;
    }
    return again;
}

}  // namespace

std::string SearchFoundNoneMessage(std::uint32_t attempts) {
    return "尝试" + std::to_string(attempts) + "次分组，没有满足指定误差范围内的分组！请增大误差范围或调整体重值。";
}

std::optional<std::uint32_t> ReadSearchAttempts(std::string_view text) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : trimmed) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > kMaxSearchAttempts) return std::nullopt;  // before it can grow further
    }
    if (value < kMinSearchAttempts) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::uint32_t SkipAttempts(std::uint32_t seed, std::uint64_t attempts, std::uint32_t subjects) {
    return AttemptSkipper(subjects).Skip(seed, attempts);
}

std::uint32_t SkipAttempts(std::uint32_t seed, std::uint64_t attempts, const SearchSubject& subject) {
    return AttemptSkipper(PoolSizesOf(subject)).Skip(seed, attempts);
}

DealtAttempt DealAttemptFrom(const SearchSubject& subject, std::uint32_t seed) {
    AttemptDealer dealer(subject);
    DealtAttempt dealt;
    dealt.seedAfter = subject.weights == WeightReading::kDecimal ? dealer.Deal<WeightReading::kDecimal>(seed)
                                                                 : dealer.Deal<WeightReading::kWholeNumber>(seed);
    dealt.score = dealer.Score();
    dealt.picks = dealer.Picks();
    dealt.sums = dealer.Sums();
    return dealt;
}

std::optional<SearchSummary> SearchAttempts(const SearchSubject& subject, std::uint32_t seed, std::uint32_t attempts,
                                            const SearchControl& control) {
    if (attempts < kMinSearchAttempts || attempts > kMaxSearchAttempts) {
        throw std::invalid_argument("SearchAttempts: the number of attempts is outside its limits");
    }
    const unsigned threads =
        std::clamp(control.threads != 0 ? control.threads : std::thread::hardware_concurrency(), 1u, kMaxSearchThreads);
    SearchSummary summary;
    Best best;
    RoundEnd round{0, AttemptStart{0, seed}};
    if (SegmentRound::Suits(subject.roster->Count(), attempts, threads)) {
        SegmentRound segments(subject, seed, attempts, threads, control);
        const std::optional<RoundEnd> ended = segments.Run(summary, best);
        if (!ended) return std::nullopt;
        round = *ended;
        if (round.attempts == 0) {  // nothing of the round counts
            summary = SearchSummary{};
            best = Best{};
        }
    }
    std::optional<SearchSummary> rest;
    if (round.attempts < attempts) {
        // After a round only a few attempts are left: a thread per 512 of
        // them, so that starting threads costs less than it saves.
        const std::uint32_t left = attempts - round.attempts;
        const unsigned threadLimit = round.attempts == 0 ? kMaxSearchThreads : 1 + left / 512;
        Search blocks(subject, round.end.seed, round.attempts, left, control, round.attempts, best.score, threadLimit);
        rest = blocks.Run();
        if (!rest) return std::nullopt;
        if (rest->bestIndex != std::numeric_limits<std::uint32_t>::max()) {
            best.Consider(rest->bestScore, rest->bestIndex, rest->bestSeed);
        }
        summary.withinTolerance += rest->withinTolerance;
        summary.histogram.Merge(rest->histogram);
        summary.seedAfter = rest->seedAfter;
    } else {
        summary.seedAfter = round.end.seed;
    }
    summary.attempts = attempts;
    summary.bestIndex = best.index;
    summary.bestSeed = best.seed;
    summary.bestScore = best.score;
    if (control.progress) control.progress(SearchProgress{attempts, best.score});
    return summary;
}

void BestOfSearch(const std::string& toleranceText, const std::string& totalText, const std::string& groupCountText,
                  const Roster& roster, ResultTable& table, const RunSinks& sinks, RandomSource& random,
                  const BestOfOptions& options) {
    if (options.result) options.result->reset();
    const std::optional<std::uint32_t> attempts = ReadSearchAttempts(options.attemptsText);
    if (!attempts) {  // before any other input is read: nothing is dealt, nothing changes
        sinks.message(kMsgSearchAttemptsRefused);
        return;
    }
    // The run's own reading and checks, in its order.
    const std::optional<RunPrelude> prelude =
        StartRun(toleranceText, totalText, groupCountText, options.design, options.weights, table, sinks);
    if (!prelude) return;
    const auto& [designed, tolerance, measureTolerances, weights, total, groupCount] = *prelude;
    try {
        RosterSnapshot snapshot;
        if (!snapshot.ReadChecked(roster, sinks)) return;
        if (weights == WeightReading::kDecimal && !snapshot.ReadDecimalWeights(sinks)) return;
        // A design's cells, strata and seed as the designed run takes them, before any draw.
        DesignReading reading;
        SearchDesign design;
        const std::uint32_t seedBefore = random.Seed();
        if (designed) {
            if (!ReadDesignCells(*options.design, roster, snapshot, measureTolerances, sinks, reading)) return;
            if (!CheckStrataSplit(reading, groupCount, sinks)) return;
            if (!StartRandomSource(options.design->seed, random, sinks)) return;
            design.reading = &reading;
            design.tolerances.push_back(tolerance);
            design.tolerances.insert(design.tolerances.end(), measureTolerances.begin(), measureTolerances.end());
            design.withinStrata = options.design->balanceWithinStrata && !reading.strata.empty();
        }
        const SearchSubject subject{&snapshot, groupCount, tolerance, weights, designed ? &design : nullptr};
        const std::uint32_t seedAtStart = random.Seed();
        std::optional<SearchSummary> summary;
        try {
            summary = SearchAttempts(subject, seedAtStart, *attempts, options.control);
        } catch (const SearchAttemptError& failed) {
            // As the attempts one after the other would end: that attempt's
            // draws made, its cells written as far as it was dealt.
            AttemptDealer dealer(subject);
            std::size_t placed = snapshot.Count();
            try {
                random.SetSeed(dealer.Deal(failed.seedAtStart));
            } catch (const RunError&) {
                random.SetSeed(dealer.SeedAtError());
                placed = dealer.PlacedBeforeError();
            }
            WriteAllocation(table, snapshot, dealer.Picks(), placed, static_cast<std::uint32_t>(groupCount));
            throw failed.error;
        }
        if (!summary) {  // cancelled: no cell, no result, the random source as it was
            random.SetSeed(seedBefore);
            return;
        }
        random.SetSeed(summary->seedAfter);
        const DealtAttempt best = DealAttemptFrom(subject, summary->bestSeed);
        WriteAllocation(table, snapshot, best.picks, best.picks.size(), static_cast<std::uint32_t>(groupCount));
        if (!(summary->bestScore <= 1)) {
            sinks.message(SearchFoundNoneMessage(*attempts));
            return;
        }
        if (!options.result) return;
        BestOfResult result;
        RunParameters& p = result.outcome.parameters;
        p.toleranceText = toleranceText;
        p.totalText = totalText;
        p.groupCountText = groupCountText;
        p.tolerance = tolerance;
        p.total = total;
        p.groupCount = groupCount;
        p.rule = BalanceRule::kEveryPair;
        p.weights = weights;
        p.attempts = static_cast<std::int32_t>(*attempts);
        p.failures = static_cast<std::int32_t>(*attempts - summary->withinTolerance);
        p.seedAtStart = seedAtStart;
        p.seedAtEnd = summary->seedAfter;
        FillRosterReadings(result.outcome, snapshot);
        result.outcome.picks = best.picks;
        if (designed) {  // as the designed run leaves it
            DesignRunRecord& record = result.outcome.design.emplace();
            record.design = *options.design;
            record.seedSource = options.design->seed.source;
            record.seed = seedAtStart;
            record.strata = std::move(reading.strata);
            record.stratumOfRow = std::move(reading.stratumOfRow);
            record.measures = std::move(reading.measures);
            record.columnTexts = std::move(reading.columnTexts);
        }
        result.summary = std::move(*summary);
        options.result->emplace(std::move(result));
    } catch (const std::bad_alloc&) {
        throw RunError(kOutOfMemory);
    }
}

bool ConfirmBestAttempt(const BestOfResult& claimed, const Roster& roster) {
    try {
        const std::unique_ptr<ReadAgain> again = ReadRecordedSubject(claimed, roster);
        if (!again) return false;
        const DealtAttempt dealt = DealAttemptFrom(again->subject, claimed.summary.bestSeed);
        return dealt.picks == claimed.outcome.picks && dealt.score == claimed.summary.bestScore && dealt.score <= 1;
    } catch (const RunError&) {
        return false;
    }
}

std::optional<bool> ConfirmWholeSearch(const BestOfResult& claimed, const Roster& roster,
                                       const SearchControl& control) {
    const SearchSummary& c = claimed.summary;
    if (c.attempts < kMinSearchAttempts || c.attempts > kMaxSearchAttempts) return false;
    try {
        const std::unique_ptr<ReadAgain> read = ReadRecordedSubject(claimed, roster);
        if (!read) return false;
        const SearchSubject& subject = read->subject;
        const std::optional<SearchSummary> again =
            SearchAttempts(subject, claimed.outcome.parameters.seedAtStart, c.attempts, control);
        if (!again) return std::nullopt;
        if (again->bestIndex != c.bestIndex || again->bestSeed != c.bestSeed || again->bestScore != c.bestScore ||
            again->withinTolerance != c.withinTolerance || again->seedAfter != c.seedAfter ||
            again->seedAfter != claimed.outcome.parameters.seedAtEnd) {
            return false;
        }
        return DealAttemptFrom(subject, again->bestSeed).picks == claimed.outcome.picks;
    } catch (const SearchAttemptError&) {
        return false;
    } catch (const RunError&) {
        return false;
    }
}

}  // namespace core
