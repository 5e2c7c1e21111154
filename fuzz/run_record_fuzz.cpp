// Fuzz target: run records, read from the input as a saved file, or made from a
// genuine run built from the input.
//
// An input whose first byte is '%' makes a record (see RecordInput below): the
// first line holds the record's context, the rest is a run as in run_input.h.
// Every other input is a record file's text.
//
// Invariants, for a text:
// - ParseRecord lets nothing but RecordError escape, whose what() is one
//   non-empty line of UTF-8 (no control bytes); it is read twice: with SHA-256, and with a digest
//   function that gives 32 zero bytes, so that records whose two digests are
//   64 zeros reach every check after the digests whatever the fuzzer changed;
// - a record that was read saves (SaveRecord) to a text that reads again to an
//   equal record (SameRecord: every member, the figures' values bit for bit)
//   and saves to the same text again; that text, read without a document tree
//   as saved and read in full with a blank before it, gives equal records;
// - VerifyRecord of a record that was read gives one line of valid UTF-8
//   without control bytes, "记录与重算结果一致" exactly when it matches and
//   otherwise "记录与重算结果不一致：" and the reason (skipped when the record
//   claims more than kVerifyDraws draws: its recomputation would take that long);
// and for a genuine record, made by MakeRecord from a GroupingRun that ended
// with groups:
// - it saves, reads back to an equal record, saves to the same text, and its
//   verification matches;
// - the saved text cut short, with one byte changed, removed or added (where
//   and which from the input), is refused with RecordError or reads as the
//   same record (a change of blanks between members), never as another.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/grouping_run.h"
#include "core/roster.h"
#include "core/run_error.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/roster_block_model.h"
#include "fuzz/run_input.h"
#include "run_record/design_file.h"
#include "run_record/record_design.h"
#include "run_record/record_file.h"
#include "run_record/run_record.h"
#include "run_record/verify_record.h"
#include "tests/support/sha256_for_tests.h"

namespace {

using fuzz::Fail;
using fuzz::Quoted;
using run_record::RunRecord;

constexpr std::string_view kMatches = "记录与重算结果一致";
constexpr std::string_view kDiffers = "记录与重算结果不一致：";
// Draws (attempts times subjects) a verification may cost here.
constexpr std::int64_t kVerifyDraws = 200000;
// Draws a run made for a record may cost before it is stopped without one.
constexpr std::int64_t kRunDraws = 100000;

const run_record::Sha256Function kSha256 = testing_support::Sha256ForTests;
const run_record::Sha256Function kZeroDigest = [](std::string_view) { return std::string(32, '\0'); };

// ---- Equality --------------------------------------------------------------------

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameExtended(core::Extended a, core::Extended b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
bool SameOptional(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || SameBits(*a, *b));
}

// Why two records differ, or nothing when every member is equal.
std::optional<std::string> Difference(const RunRecord& a, const RunRecord& b) {
    if (a.dateTime != b.dateTime || a.programVersion != b.programVersion || a.runNumber != b.runNumber)
        return "context";
    if (a.parameters.seedAtStart != b.parameters.seedAtStart || a.parameters.seedAtEnd != b.parameters.seedAtEnd)
        return "seeds";
    if (a.parameters.toleranceText != b.parameters.toleranceText ||
        !SameBits(a.parameters.tolerance, b.parameters.tolerance))
        return "tolerance";
    if (a.parameters.totalText != b.parameters.totalText || a.parameters.total != b.parameters.total) return "total";
    if (a.parameters.groupCountText != b.parameters.groupCountText ||
        a.parameters.groupCount != b.parameters.groupCount)
        return "group count";
    if (a.parameters.rule != b.parameters.rule || a.parameters.attempts != b.parameters.attempts ||
        a.parameters.failures != b.parameters.failures)
        return "rule or attempts";
    if (a.formatVersion != b.formatVersion || a.parameters.weights != b.parameters.weights)
        return "format version or weight reading";
    if (a.roster.size() != b.roster.size()) return "roster size";
    for (std::size_t r = 0; r < a.roster.size(); ++r) {
        if (a.roster[r].id != b.roster[r].id || a.roster[r].weight != b.roster[r].weight)
            return "roster row " + std::to_string(r + 1);
    }
    if (a.groups.size() != b.groups.size()) return "group count of groups";
    for (std::size_t g = 0; g < a.groups.size(); ++g) {
        const auto& x = a.groups[g].members;
        const auto& y = b.groups[g].members;
        if (x.size() != y.size()) return "members of group " + std::to_string(g + 1);
        for (std::size_t m = 0; m < x.size(); ++m) {
            if (x[m].row != y[m].row || x[m].id != y[m].id || x[m].weight != y[m].weight)
                return "member " + std::to_string(m + 1) + " of group " + std::to_string(g + 1);
        }
    }
    if (a.rosterSha256 != b.rosterSha256 || a.contentSha256 != b.contentSha256) return "digests";
    // The design and its figures as written: every member, every value's digits.
    if (a.designCells != b.designCells) return "design cells";
    if (a.design.has_value() != b.design.has_value() ||
        (a.design && run_record::SaveDesign(*a.design) != run_record::SaveDesign(*b.design)))
        return "design";
    if (a.design && run_record::detail::WriteDesignFiguresText(a.designFigures) !=
                        run_record::detail::WriteDesignFiguresText(b.designFigures))
        return "design figures";
    // A search's chosen attempt, its score to the bit, its counts and histogram.
    if (a.search.has_value() != b.search.has_value() ||
        (a.search &&
         (a.search->bestIndex != b.search->bestIndex || a.search->bestSeed != b.search->bestSeed ||
          !SameBits(a.search->bestScore, b.search->bestScore) ||
          a.search->withinTolerance != b.search->withinTolerance || !(a.search->histogram == b.search->histogram))))
        return "search";
    const auto& f = a.figures;
    const auto& h = b.figures;
    if (!SameBits(f.tolerance, h.tolerance) || f.rule != h.rule || f.groups.size() != h.groups.size() ||
        f.neighbours.size() != h.neighbours.size() || f.partlyRead.size() != h.partlyRead.size() ||
        f.repeatedIds.size() != h.repeatedIds.size())
        return "figures' sizes";
    for (std::size_t g = 0; g < f.groups.size(); ++g) {
        const auto& x = f.groups[g];
        const auto& y = h.groups[g];
        if (x.group != y.group || x.drawnRows != y.drawnRows || x.countedRows != y.countedRows ||
            x.memberCount != y.memberCount || !SameBits(x.sum, y.sum) || !SameOptional(x.mean, y.mean) ||
            x.minimum != y.minimum || x.maximum != y.maximum || !SameOptional(x.standardDeviation, y.standardDeviation))
            return "figures of group " + std::to_string(g + 1);
    }
    auto sameWeightFigures = [](const balance::WeightFigures& x, const balance::WeightFigures& y) {
        return x.count == y.count && SameBits(x.sum, y.sum) && SameOptional(x.mean, y.mean) &&
               SameOptional(x.standardDeviation, y.standardDeviation) && SameOptional(x.minimum, y.minimum) &&
               SameOptional(x.maximum, y.maximum);
    };
    if (f.reading != h.reading || f.notNumbers.size() != h.notNumbers.size() || f.typedDecimals != h.typedDecimals)
        return "figures of the weights as typed";
    for (std::size_t g = 0; g < f.groups.size(); ++g) {
        if (!sameWeightFigures(f.groups[g].tested, h.groups[g].tested) ||
            !sameWeightFigures(f.groups[g].typed, h.groups[g].typed))
            return "tested or typed figures of group " + std::to_string(g + 1);
    }
    for (std::size_t n = 0; n < f.neighbours.size(); ++n) {
        const auto& x = f.neighbours[n];
        const auto& y = h.neighbours[n];
        if (x.firstGroup != y.firstGroup || x.secondGroup != y.secondGroup || x.kind != y.kind ||
            !SameExtended(x.deviation, y.deviation) || x.exceedsTolerance != y.exceedsTolerance)
            return "neighbour deviation " + std::to_string(n + 1);
    }
    const auto& x = f.largest;
    const auto& y = h.largest;
    if (x.present != y.present || x.largerGroup != y.largerGroup || x.smallerGroup != y.smallerGroup ||
        x.kind != y.kind || !SameExtended(x.deviation, y.deviation) || x.exceedsTolerance != y.exceedsTolerance ||
        x.exceedsAlthoughPassed != y.exceedsAlthoughPassed)
        return "largest difference";
    for (std::size_t p = 0; p < f.partlyRead.size(); ++p) {
        const auto& u = f.partlyRead[p];
        const auto& v = h.partlyRead[p];
        if (u.row != v.row || u.text != v.text || u.counted != v.counted || u.errorPos != v.errorPos)
            return "partly read weight " + std::to_string(p + 1);
    }
    for (std::size_t r = 0; r < f.repeatedIds.size(); ++r) {
        if (f.repeatedIds[r].row != h.repeatedIds[r].row || f.repeatedIds[r].countedRow != h.repeatedIds[r].countedRow)
            return "repeated ID " + std::to_string(r + 1);
    }
    return std::nullopt;
}

// ---- Reading ----------------------------------------------------------------------

// No control bytes: the text stays one line as the user is shown it.
bool VisibleLine(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

// ParseRecord; a refusal is checked and gives nothing, anything else fails.
std::optional<RunRecord> Parse(std::string_view text, const run_record::Sha256Function& sha256, const char* what) {
    try {
        return run_record::ParseRecord(text, sha256);
    } catch (const run_record::RecordError& refused) {
        const std::string message = refused.what();
        FUZZ_REQUIRE(!message.empty() && fuzz::ModelValidUtf8(message) && VisibleLine(message),
                     std::string(what) + ": a refusal that is not one line of UTF-8: " + Quoted(message));
    } catch (const std::exception& e) {
        Fail(std::string(what) + ": ParseRecord let escape " + e.what());
    }
    return std::nullopt;
}

void CheckVerificationLine(const RunRecord& record, const char* what) {
    if (static_cast<std::int64_t>(record.parameters.attempts) * static_cast<std::int64_t>(record.roster.size() + 1) >
        kVerifyDraws)
        return;
    run_record::Verification verification;
    try {
        verification = run_record::VerifyRecord(record);
    } catch (const std::exception& e) {
        Fail(std::string(what) + ": VerifyRecord let escape " + e.what());
    }
    const std::string& line = verification.line;
    FUZZ_REQUIRE(fuzz::ModelValidUtf8(line) && VisibleLine(line),
                 std::string(what) + ": verification is not one line of UTF-8: " + Quoted(line));
    if (verification.matches) {
        // A search's record says which depth agreed: "记录与重算结果一致：…".
        FUZZ_REQUIRE(line == kMatches || (record.search && line.starts_with(std::string(kMatches) + "：")),
                     std::string(what) + ": a match reads " + Quoted(line));
    } else {
        FUZZ_REQUIRE(line.starts_with(kDiffers) && line.size() > kDiffers.size(),
                     std::string(what) + ": a mismatch reads " + Quoted(line));
    }
}

// A text in the saved form is read without a document tree; with a blank
// before it, the same text is read in full: both give the same record.
void CheckReadInFull(const RunRecord& quick, const std::string& saved, const run_record::Sha256Function& sha256,
                     const std::string& what) {
    const auto inFull = Parse(" " + saved, sha256, what.c_str());
    FUZZ_REQUIRE(inFull.has_value(), what + ": read in full, the saved text is refused");
    if (const auto difference = Difference(quick, *inFull))
        Fail(what + ": read in full, the saved text gives another " + *difference);
}

// A record that was read saves to a text that reads back to it.
void CheckReadRecord(const RunRecord& record, const run_record::Sha256Function& sha256, const char* what) {
    const std::string saved = run_record::SaveRecord(record);
    const auto again = Parse(saved, sha256, what);
    FUZZ_REQUIRE(again.has_value(), std::string(what) + ": a record that was read does not read back once saved");
    CheckReadInFull(*again, saved, sha256, what);
    if (const auto difference = Difference(record, *again))
        Fail(std::string(what) + ": saved and read back, the " + *difference + " differs");
    FUZZ_REQUIRE(run_record::SaveRecord(*again) == saved, std::string(what) + ": saving again gives another text");
    CheckVerificationLine(record, what);
}

// ---- Genuine records ---------------------------------------------------------------

class DiscardingTable : public core::ResultTable {
public:
    void SetColCount(std::int32_t) override {}
    void SetCell(std::int32_t, std::int32_t, const std::string&) override {}
};

struct EnoughAttempts {};

// "%dateTime<TAB>programVersion<TAB>runNumber" and then a run (run_input.h).
struct RecordInput {
    run_record::RecordContext context;
    fuzz::RunInput run;
};

RecordInput ParseRecordInput(std::string_view bytes) {
    const std::size_t end = std::min(bytes.find('\n'), bytes.size());
    const std::string_view first = bytes.substr(1, end - 1);
    RecordInput input;
    const std::size_t tab = first.find('\t');
    input.context.dateTime = std::string(first.substr(0, tab));
    if (tab != std::string_view::npos) {
        const std::string_view rest = first.substr(tab + 1);
        const std::size_t second = rest.find('\t');
        input.context.programVersion = std::string(rest.substr(0, second));
        std::int64_t number = 0;
        for (std::size_t i = second == std::string_view::npos ? rest.size() : second + 1;
             i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && number < 1000000000000; ++i)
            number = number * 10 + (rest[i] - '0');
        input.context.runNumber = number;
    }
    // The window counts runs from 1.
    input.context.runNumber = std::max<std::int64_t>(input.context.runNumber, 1);
    input.run = fuzz::ParseRunInput(end < bytes.size() ? bytes.substr(end + 1) : std::string_view());
    return input;
}

std::uint64_t Fnv(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

void CheckEdited(const RunRecord& genuine, const std::string& edited, const std::string& how) {
    const auto read = Parse(edited, kSha256, how.c_str());
    if (!read) return;
    if (const auto difference = Difference(genuine, *read))
        Fail(how + " was accepted as another record: the " + *difference + " differs");
}

void CheckGenuineRecord(std::string_view bytes) {
    const RecordInput input = ParseRecordInput(bytes);
    const auto subjects = static_cast<std::int64_t>(input.run.subjects.size());
    const std::int64_t attemptCap = std::max<std::int64_t>(20, kRunDraws / std::max<std::int64_t>(1, subjects));

    std::optional<core::GroupingOutcome> outcome;
    core::RunOptions options;
    options.rule = input.run.everyPair ? core::BalanceRule::kEveryPair : core::BalanceRule::kNeighbouringGroups;
    options.outcome = &outcome;
    // Half the inputs count decimals: records of either reading must hold together.
    options.weights = (Fnv(bytes) >> 40) & 1 ? core::WeightReading::kDecimal : core::WeightReading::kWholeNumber;
    std::int64_t attempts = 0;
    core::RunSinks sinks{[](const std::string&) {}, [](std::int32_t) {},
                         [&](const std::string&) {
                             if (++attempts >= attemptCap) throw EnoughAttempts{};
                         }};
    const core::MemoryRoster roster = core::MemoryRoster::Reading(input.run.subjects);
    DiscardingTable table;
    core::RandomSource random(input.run.seed);
    try {
        core::GroupingRun(input.run.tolerance, input.run.total, input.run.groupCount, roster, table, sinks, random,
                          options);
    } catch (const EnoughAttempts&) {
        return;
    } catch (const core::RunError&) {
        return;  // the grouping run target checks which
    }
    if (!outcome) return;

    RunRecord record;
    try {
        record = run_record::MakeRecord(*outcome, input.context, kSha256);
    } catch (const std::exception& e) {
        Fail(std::string("MakeRecord refused the outcome of a run: ") + e.what());
    }
    const std::string saved = run_record::SaveRecord(record);
    const auto read = Parse(saved, kSha256, "a genuine record");
    // Before every run the window sizes the roster to a total of 2 to 10000, so a record whose
    // roster has another number of rows cannot come from it and is refused.
    if (record.parameters.total >= 2 &&
        record.parameters.total <= static_cast<std::int32_t>(run_record::kMaxRecordSubjects) &&
        record.roster.size() != static_cast<std::size_t>(record.parameters.total)) {
        FUZZ_REQUIRE(!read.has_value(), "a record whose roster does not have its total's rows is read");
        return;
    }
    FUZZ_REQUIRE(read.has_value(), "a genuine record is refused");
    CheckReadInFull(*read, saved, kSha256, "a genuine record");
    if (const auto difference = Difference(record, *read))
        Fail("a genuine record reads back with another " + *difference);
    FUZZ_REQUIRE(run_record::SaveRecord(*read) == saved, "a genuine record read back saves to another text");
    const run_record::Verification verification = run_record::VerifyRecord(*read);
    FUZZ_REQUIRE(verification.matches && verification.line == kMatches,
                 "a genuine record does not verify: " + verification.line);

    const std::uint64_t h = Fnv(bytes);
    const std::size_t at = static_cast<std::size_t>(h % saved.size());
    const char byte = static_cast<char>(h >> 32);
    CheckEdited(record, saved.substr(0, at), "the record cut at byte " + std::to_string(at));
    std::string changed = saved;
    changed[at] = changed[at] == byte ? static_cast<char>(byte + 1) : byte;
    CheckEdited(record, changed, "the record with byte " + std::to_string(at) + " changed");
    std::string removed = saved;
    removed.erase(at, 1);
    CheckEdited(record, removed, "the record without byte " + std::to_string(at));
    std::string added = saved;
    added.insert(at, 1, byte);
    CheckEdited(record, added, "the record with a byte added at " + std::to_string(at));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.empty() && bytes[0] == '%') {
        CheckGenuineRecord(bytes);
        return 0;
    }
    if (const auto record = Parse(bytes, kSha256, "the text with SHA-256"))
        CheckReadRecord(*record, kSha256, "SHA-256");
    if (const auto record = Parse(bytes, kZeroDigest, "the text with zero digests"))
        CheckReadRecord(*record, kZeroDigest, "zero digests");
    return 0;
}
