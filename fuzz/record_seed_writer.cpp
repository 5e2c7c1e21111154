// Writes the run record target's seeds into a directory: genuine records of
// runs made through the core (the runs of tests/run_record), the same records
// sealed with zero digests (which the target also reads), variants cut short
// or edited by hand, and inputs that make a record from a run.
//   record_seed_writer DIRECTORY

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/grouping_run.h"
#include "run_record/record_file.h"
#include "run_record/run_record.h"
#include "tests/support/recording_run.h"
#include "tests/support/search_records.h"
#include "tests/support/sha256_for_tests.h"

namespace {

using core::MemoryRoster;
using testing_support::RunInputs;

// One seed run, told twice: inputs, roster, rule and seed drive the recorder in main, while
// makeInput spells a like run as bytes for the fuzz target. The two are written separately by
// hand, so a change to one has to be carried into the other.
struct SeedRun {
    const char* name;
    RunInputs inputs;
    MemoryRoster roster;
    core::BalanceRule rule = core::BalanceRule::kNeighbouringGroups;
    std::uint32_t seed = 0;
    // A run like it as the target's input that makes a record.
    std::string makeInput;
};

// Binary mode keeps line breaks and bytes such as \xB4 exactly as given. A file already there
// under the same name is replaced, and the temporary stream is closed when the statement ends.
void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Changes the first occurrence only and works on its own copy, so the caller's record stays intact
// for the next edit. A text without the pattern comes back unchanged, which ties the edited seeds
// below to the exact spacing, tabs and line breaks that SaveRecord writes.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    // Must come before the first Write, since opening an ofstream does not create directories. A
    // directory that already exists is no error.
    std::filesystem::create_directories(directory);
    // A fixed time rather than the clock, so repeated runs give the same context. The date edit
    // below searches for this very date, and the make prefix repeats all three values.
    const run_record::RecordContext context{"2026-12-22 08:00:00", "1.0", 3};
    const run_record::Sha256Function sha256 = testing_support::Sha256ForTests;
    // Ignores its argument and returns 32 zero bytes, the length of a SHA-256 digest. The digest
    // therefore does not depend on the content, and a record edited after sealing still carries
    // what this function would give for it.
    const run_record::Sha256Function zeroDigest = [](std::string_view) { return std::string(32, '\0'); };

    // The context's three values after a percent sign, separated by tabs. Each makeInput goes on
    // with the three input texts on a line each, then the seed, with a p after it for kEveryPair
    // (7p), then one line per roster row with its two texts separated by a tab.
    const std::string make = "%2026-12-22 08:00:00\t1.0\t3\n";
    std::vector<SeedRun> runs = {
        {"worked-six",
         {"0.05", "6", "2"},
         testing_support::NumberedRoster({"180", "220", "200", "200", "210", "190"}),
         core::BalanceRule::kNeighbouringGroups,
         0,
         make + "0.05\n6\n2\n0\n1\t180\n2\t220\n3\t200\n4\t200\n5\t210\n6\t190\n"},
        {"every-pair-three",
         {"0.1", "6", "3"},
         testing_support::NumberedRoster({"30", "31", "29", "30", "32", "28"}),
         core::BalanceRule::kEveryPair,
         7,
         make + "0.1\n6\n3\n7p\n1\t30\n2\t31\n3\t29\n4\t30\n5\t32\n6\t28\n"},
        {"awkward-texts",
         {"1e5120", "6", "2"},
         MemoryRoster(
             {{"a\"1", "25kg"}, {"\\b", "2,5"}, {"鼠\t3", "3O"}, {"a\"1", "20"}, {"\xB4\xF3", "190"}, {" f ", "-7"}}),
         core::BalanceRule::kNeighbouringGroups,
         11,
         make + "1e5120\n6\n2\n11\na\"1\t25kg\n\\b\t2,5\n\xE9\xBC\xA0\t3O\na\"1\t20\n\xB4\xF3\t190\n f \t-7\n"},
        {"one-group",
         {"0", "3", "1"},
         testing_support::NumberedRoster({"20", "$1A", " 7"}),
         core::BalanceRule::kNeighbouringGroups,
         5,
         make + "0\n3\n1\n5\n1\t20\n2\t$1A\n3\t 7\n"},
        // The roster of the record file test's awkward texts (its tab and line
        // break, which the run input cannot hold, as spaces in the input).
        {"test-awkward-roster",
         {"1e5120", "8", "2"},
         MemoryRoster({{"大鼠-甲", "25kg"},
                       {"say \"hi\"", "2,5"},
                       {"back\\slash\\", "3O"},
                       {"tab\there\nline\x01\x1f", "20.5"},
                       {" blank ", " 180 "},
                       {"\xB4\xF3\xCA\xF3", "190"},
                       {"\xED\xA0\x80", "\xC3"},
                       {"emoji \xF0\x9F\x90\x80", "-20.5"}}),
         core::BalanceRule::kNeighbouringGroups,
         99,
         make + "1e5120\n8\n2\n99\n大鼠-甲\t25kg\nsay \"hi\"\t2,5\nback\\slash\\\t3O\ntab here line\x01\x1f\t20.5\n"
                " blank \t 180 \n\xB4\xF3\xCA\xF3\t190\n\xED\xA0\x80\t\xC3\nemoji \xF0\x9F\x90\x80\t-20.5\n"},
        {"no-subjects",
         {"0.05", "0", "1"},
         MemoryRoster(),
         core::BalanceRule::kNeighbouringGroups,
         0,
         make + "0.05\n0\n1\n0\n"},
        {"failures-first",
         {"0.01", "12", "3"},
         testing_support::NumberedRoster(
             {"181", "245", "199", "230", "210", "190", "222", "205", "187", "240", "201", "216"}),
         core::BalanceRule::kEveryPair,
         0xCAFEF00Du,
         make + "0.01\n12\n3\n3405705229p\n1\t181\n2\t245\n3\t199\n4\t230\n5\t210\n6\t190\n7\t222\n8\t205\n"
                "9\t187\n10\t240\n11\t201\n12\t216\n"},
        {"hex-context",
         {"1e-1", "4", "2"},
         testing_support::NumberedRoster({"20", "21", "20", "21"}),
         core::BalanceRule::kNeighbouringGroups,
         99,
         "%\xFF\xFE\t\x01v\t12\n1e-1\n4\n2\n99\n1\t20\n2\t21\n3\t20\n4\t21\n"},
    };
    int written = 0;
    for (const SeedRun& run : runs) {
        const auto result = testing_support::RecordGroupingRunWith(run.inputs, run.roster, run.rule, run.seed);
        // A record can only be made from an outcome, so a run without one ends the program with
        // status 1. Seeds written for earlier runs stay in the directory.
        if (!result.outcome) {
            std::fprintf(stderr, "%s: the run did not end with groups\n", run.name);
            return 1;
        }
        // A fresh copy for each run, so the special context set on the next line does not carry
        // over to later runs.
        run_record::RecordContext ctx = context;
        // These values must match the start of that run's makeInput, which does not use the shared
        // prefix. The name is wrapped in a string because comparing two char pointers would
        // compare addresses.
        if (std::string(run.name) == "hex-context") ctx = {"\xFF\xFE", "\x01v", 12};
        const std::string name = run.name;
        // Both records come from the same outcome and context; only the digest function passed in
        // differs.
        const std::string genuine = run_record::SaveRecord(run_record::MakeRecord(*result.outcome, ctx, sha256));
        const std::string zeroed = run_record::SaveRecord(run_record::MakeRecord(*result.outcome, ctx, zeroDigest));
        Write(directory / ("record-" + name), genuine);
        Write(directory / ("zero-digest-" + name), zeroed);
        Write(directory / ("make-" + name), run.makeInput);
        // Kept by hand: it must equal the number of Write calls above. Eight runs give 24, the
        // worked-six variants 5 and the two searches 6, so a full run reports 35.
        written += 3;
        if (name == "worked-six") {
            Write(directory / "cut-record-worked-six", genuine.substr(0, genuine.size() / 2));
            // Changes one digit of the second subject's weight and keeps the length, while the
            // digest stays the one computed for the unedited record.
            Write(directory / "edited-weight-worked-six",
                  Replaced(genuine, "\"weight\": \"220\"", "\"weight\": \"221\""));
            Write(directory / "zero-digest-edited-date", Replaced(zeroed, "2026-12-22", "2027-01-01"));
            // Puts a 1 before the row number of the first member matched, so row 3 would become
            // 13, beyond the six rows of this roster.
            Write(directory / "zero-digest-edited-member",
                  Replaced(zeroed, "\"members\": [\n\t\t\t{\"row\": ", "\"members\": [\n\t\t\t{\"row\": 1"));
            // Puts a 9 before the existing number, so 1 would become 91.
            Write(directory / "zero-digest-edited-attempts", Replaced(zeroed, "\"attempts\": ", "\"attempts\": 9"));
            written += 5;
        }
    }
    // Records of best-of-N searches (format version 4), as made and sealed with zero digests.
    for (const auto& [name, inputs] :
         {std::pair<const char*, testing_support::SearchInputs>{
              "search-twelve", {testing_support::SpreadWeights(12), "0.05", "3", "500", 7}},
          std::pair<const char*, testing_support::SearchInputs>{"search-decimal",
                                                                {{"100.5", "99.25", "101", "98.75", "100", "100.125"},
                                                                 "0.01",
                                                                 "2",
                                                                 "40",
                                                                 3,
                                                                 core::WeightReading::kDecimal}}}) {
        const std::optional<core::BestOfResult> result = testing_support::SearchOf(inputs, 1);
        if (!result) {
            std::fprintf(stderr, "%s: the search did not end with groups\n", name);
            return 1;
        }
        const std::string genuine = run_record::SaveRecord(run_record::MakeSearchRecord(*result, context, sha256));
        const std::string zeroed = run_record::SaveRecord(run_record::MakeSearchRecord(*result, context, zeroDigest));
        // The prefix is made a string first because name is a plain char pointer here, and two of
        // those cannot be joined with +.
        Write(directory / (std::string("record-") + name), genuine);
        Write(directory / (std::string("zero-digest-") + name), zeroed);
        // Puts a 1 before the number, so 7 would become 17; the rest of the record is left as it
        // was.
        Write(directory / (std::string("zero-digest-edited-best-") + name),
              Replaced(zeroed, "\"bestAttempt\": ", "\"bestAttempt\": 1"));
        written += 3;
    }
    std::printf("wrote %d seeds to %s\n", written, directory.c_str());
    return 0;
}
