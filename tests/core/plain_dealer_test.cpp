#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/balance_test.h"
#include "core/plain_dealer.h"
#include "core/random_source.h"
#include "core/roster.h"
#include "core/roster_snapshot.h"

namespace {

struct SumsCase {
    const char* name;
    std::uint32_t subjects;
    std::uint32_t groups;
    std::vector<std::int32_t> cycle;  // subject s weighs cycle[s % size]
};

// Whole-number sums are counted as integers wherever that is exact: every
// group's sum must still be the extended additions of its weights in dealing
// order, each rounded to a double, from the smallest pools (taken in
// registers) through the bit words' sizes to the trees beyond them, with the
// largest and most negative weights and sums that return to 0.
TEST(PlainDealer, WholeNumberSumsAreTheExtendedAdditionsOfTheDealtWeights) {
    const std::vector<SumsCase> cases = {
        {"one subject", 1, 1, {-7}},
        {"fewer subjects than groups", 3, 5, {2147483647}},
        {"registers, extremes", 63, 4, {2147483647, -2147483647 - 1, 0, 1, -1}},
        {"one word", 64, 3, {180, 260, -5}},
        {"words", 600, 6, {2147483647, 2147483646, -2147483647 - 1, 199}},
        {"words, sums back to 0", 1000, 2, {5, -5}},
        {"tree beyond the words", 9000, 10, {2147483647, -3, 250}},
        {"binary tree", 40000, 7, {-2147483647 - 1, 2147483647, 12345}},
    };
    for (const SumsCase& c : cases) {
        core::MemoryRoster roster;
        for (std::uint32_t s = 1; s <= c.subjects; ++s) {
            roster.Add({std::to_string(s), std::to_string(c.cycle[s % c.cycle.size()])});
        }
        core::RosterSnapshot snapshot;
        const core::RunSinks sinks{[](const std::string&) {}, [](std::int32_t) {}, [](const std::string&) {}};
        ASSERT_TRUE(snapshot.ReadChecked(roster, sinks)) << c.name;
        core::PlainDealer dealer(snapshot, c.groups);
        std::uint32_t seed = 99;
        for (int attempt = 0; attempt < 3; ++attempt) {
            seed = dealer.Deal<core::WeightReading::kWholeNumber>(seed);
            std::vector<double> expected(std::min(c.groups, c.subjects), 0.0);
            std::uint32_t group = 0;
            for (const std::uint32_t row : dealer.Picks()) {
                expected[group] = core::AddWeight(expected[group], snapshot.Weight(row));
                group = (group + 1) % c.groups;
            }
            ASSERT_EQ(dealer.Sums(), expected) << c.name << ", attempt " << attempt;
            std::vector<std::uint32_t> rows = dealer.Picks();
            std::sort(rows.begin(), rows.end());
            for (std::uint32_t s = 1; s <= c.subjects; ++s) ASSERT_EQ(rows[s - 1], s) << c.name;
        }
    }
}

}  // namespace
