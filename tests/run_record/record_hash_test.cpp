/*
 * Checks how a roster becomes a hash and how a finished run becomes a record. The rows are first
 * written as one text of length-prefixed strings, which is then passed to a digest function
 * supplied by the caller and turned into hex. The record tests run a grouping through the shared
 * fixture and compare the result with fixed values, among them the roster hash, which must equal
 * the one computed directly from the record's own rows.
 */
#include <gtest/gtest.h>

#include <string>

#include "record_fixture.h"
#include "run_record/run_record.h"
#include "tests/support/sha256_for_tests.h"

namespace {

using testing_support::HexOfBytes;

TEST(RosterHash, NetstringsOfEveryIdAndWeightInRowOrder) {
    EXPECT_EQ(run_record::RosterHashInput({{"1", "180"}, {"2", "220"}}), "1:1,3:180,1:2,3:220,");
    // Lengths count bytes; commas, colons and digits inside texts cannot shift a boundary.
    EXPECT_EQ(run_record::RosterHashInput({{"鼠1", "2,5"}, {"", " "}}), "4:鼠1,3:2,5,0:,1: ,");
    // Without the lengths both rows could read alike; with them they are "3:1:a,1:b," and
    // "1:1,3:a,b,".
    EXPECT_NE(run_record::RosterHashInput({{"1:a", "b"}}), run_record::RosterHashInput({{"1", "a,b"}}));
    EXPECT_EQ(run_record::RosterHashInput({}), "");
}

TEST(RosterHash, LowercaseHexOfTheDigestOfTheNetstrings) {
    const std::vector<core::RosterRow> rows = {{"1", "180"}, {"2", "220"}};
    EXPECT_EQ(run_record::RosterSha256(rows, record_testing::kSha256),
              HexOfBytes(testing_support::Sha256ForTests("1:1,3:180,1:2,3:220,")));
    // A SHA-256 digest is 32 bytes, so a function returning five is refused instead of being
    // written as a short hash.
    EXPECT_THROW(run_record::RosterSha256(rows, [](std::string_view) { return std::string("short"); }),
                 std::invalid_argument);
}

TEST(MakeRecord, HoldsTheRunAndItsContext) {
    const auto record = record_testing::RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    EXPECT_EQ(record.dateTime, "2026-12-22 08:00:00");
    EXPECT_EQ(record.programVersion, "1.0");
    EXPECT_EQ(record.runNumber, 3);
    EXPECT_EQ(record.parameters.seedAtStart, 0u);
    EXPECT_EQ(record.parameters.toleranceText, "0.05");
    EXPECT_EQ(record.parameters.tolerance, 0.05);
    EXPECT_EQ(record.parameters.totalText, "6");
    EXPECT_EQ(record.parameters.groupCountText, "2");
    EXPECT_EQ(record.parameters.attempts, 1);
    EXPECT_EQ(record.parameters.failures, 0);
    ASSERT_EQ(record.roster.size(), 6u);
    EXPECT_EQ(record.roster[0].weight, "180");
    ASSERT_EQ(record.groups.size(), 2u);
    ASSERT_EQ(record.groups[0].members.size(), 3u);
    // Member rows count from 1, while the roster vector counts from 0. These values rest on the
    // deal that seed 0 gives, so a change in how subjects are drawn shows up here.
    EXPECT_EQ(record.groups[0].members[0].row, 6u);
    EXPECT_EQ(record.groups[0].members[0].id, "6");
    EXPECT_EQ(record.groups[0].members[0].weight, "190");
    EXPECT_EQ(record.figures.groups[0].sum, 610);
    EXPECT_EQ(record.figures.groups[1].sum, 590);
    EXPECT_EQ(record.rosterSha256, run_record::RosterSha256(record.roster, record_testing::kSha256));
}

TEST(MakeRecord, RepeatedIdsShowTheFirstRowsTexts) {
    const core::MemoryRoster roster({{"A", "100"}, {"B", "120"}, {"A", "140"}, {"C", "110"}});
    const auto record = record_testing::RecordOfRun({"0.05", "4", "2"}, roster);
    // Group 1 receives C and A (drawn as row 3, shown as row 1's "A", "100").
    ASSERT_EQ(record.groups[0].members.size(), 2u);
    // The third row may stand second in the first group or first in the second group; the row
    // check below fails if it is in neither place.
    const auto& drawnThird =
        record.groups[0].members[1].row == 3 ? record.groups[0].members[1] : record.groups[1].members[0];
    EXPECT_EQ(drawnThird.row, 3u);
    EXPECT_EQ(drawnThird.weight, "100");
    EXPECT_EQ(record.roster[2].weight, "140");  // the roster keeps the row as typed
}

}  // namespace
