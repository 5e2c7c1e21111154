#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/roster.h"

namespace {

// The in-memory roster reads as the window's grid does: the heading row, then
// the rows; a cell outside them is empty, never a fault.
TEST(MemoryRoster, ReadsLikeTheGridAndLeavesTheRowsItReadsAlone) {
    const std::vector<core::RosterRow> kept = {{"A", "100"}, {"B", "25kg"}};
    core::MemoryRoster roster = core::MemoryRoster::Reading(kept);
    EXPECT_EQ(roster.RowCount(), 3);
    EXPECT_EQ(roster.Cell(0, 0), "编号");
    EXPECT_EQ(roster.Cell(1, 0), "体重");
    EXPECT_EQ(roster.Cell(0, 2), "B");
    EXPECT_EQ(roster.Cell(1, 2), "25kg");
    EXPECT_EQ(roster.Cell(0, 3), "");
    EXPECT_EQ(roster.Cell(2, 1), "");
    EXPECT_EQ(roster.Cell(0, -1), "");

    roster.Add({"C", "90"});
    EXPECT_EQ(roster.RowCount(), 4);
    EXPECT_EQ(roster.Cell(0, 1), "A");
    EXPECT_EQ(roster.Cell(0, 3), "C");
    EXPECT_EQ(kept.size(), 2u);
}

}  // namespace
