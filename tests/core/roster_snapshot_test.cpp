#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/number_text.h"
#include "core/roster.h"
#include "core/roster_snapshot.h"
#include "core/run_messages.h"

namespace {

using core::RosterRow;

// The same rows, but made anew on every read, as the window's grid gives them:
// the snapshot must keep its own copies.
class CopyingRoster : public core::Roster {
public:
    explicit CopyingRoster(std::vector<RosterRow> rows) : rows_(std::move(rows)) {}
    std::int32_t RowCount() const override { return static_cast<std::int32_t>(rows_.size()) + 1; }
    std::string Cell(std::int32_t col, std::int32_t row) const override {
        if (row < 1 || static_cast<std::size_t>(row) > rows_.size()) return {};
        const RosterRow& cells = rows_[static_cast<std::size_t>(row - 1)];
        return col == 0 ? cells.id : col == 1 ? cells.weight : std::string();
    }

private:
    std::vector<RosterRow> rows_;
};

struct SnapshotCase {
    const char* name;
    std::vector<RosterRow> rows;
};

std::vector<RosterRow> RepeatingIds(std::size_t count, std::size_t distinct, const std::string& prefix) {
    std::vector<RosterRow> rows;
    for (std::size_t i = 0; i < count; ++i) rows.push_back({prefix + std::to_string(i % distinct), std::to_string(i)});
    return rows;
}

std::vector<SnapshotCase> SnapshotCases() {
    return {
        {"distinct short ids", {{"S1", "200"}, {"S2", "210"}, {"S3", "190"}}},
        {"a repeated id counts its first row's weight",
         {{"A", "100"}, {"B", "50"}, {"A", "999"}, {"C", "7"}, {"B", "1"}, {"A", "3"}}},
        {"ids that differ only past the first eight or sixteen bytes",
         {{"subject-00000001", "1"},
          {"subject-00000002", "2"},
          {"subject-0000000100", "3"},
          {"subject-00000001", "4"},
          {"subject-", "5"},
          {"subject-0", "6"},
          {"subject-0000000100", "7"}}},
        {"ids that are each other's start, or differ only by a zero byte or case",
         {{"A", "1"}, {std::string("A\0", 2), "2"}, {"AA", "3"}, {"a", "4"}, {std::string("A\0", 2), "5"}, {"A", "6"}}},
        {"Chinese ids", {{"鼠甲", "20"}, {"鼠乙", "21"}, {"鼠甲", "22"}, {"鼠", "23"}}},
        {"weights beside the plain digits",
         {{"1", "007"},
          {"2", "+5"},
          {"3", " 5"},
          {"4", "5 "},
          {"5", "999999999"},
          {"6", "1000000000"},
          {"7", "2147483647"},
          {"8", "2147483648"},
          {"9", "-3"},
          {"10", "0x1F"},
          {"11", "12a"},
          {"12", "1e3"},
          {"13", std::string("4\0"
                             "2",
                             3)},
          {"14", "0"},
          {"15", "99999999999999999999"}}},
        {"thousands of rows, most of them repeats", RepeatingIds(3000, 97, "鼠-long-prefix-")},
        {"thousands of distinct rows", RepeatingIds(5000, 5000, "S")},
    };
}

// Every subject is counted with the first row of its ID: its texts and its
// weight as ParseInteger reads that row's weight, whether the roster holds its
// cells or makes them on each read.
TEST(RosterSnapshot, CountsEachSubjectWithTheFirstRowOfItsId) {
    for (const SnapshotCase& c : SnapshotCases()) {
        SCOPED_TRACE(c.name);
        const core::MemoryRoster holding = core::MemoryRoster::Reading(c.rows);
        const CopyingRoster copying(c.rows);
        for (const core::Roster* roster :
             {static_cast<const core::Roster*>(&holding), static_cast<const core::Roster*>(&copying)}) {
            core::RosterSnapshot snapshot;
            ASSERT_TRUE(snapshot.ReadChecked(*roster, core::RunSinks{}));
            ASSERT_EQ(snapshot.Count(), c.rows.size());
            for (std::uint32_t subject = 1; subject <= snapshot.Count(); ++subject) {
                std::uint32_t first = 0;
                while (c.rows[first].id != c.rows[subject - 1].id) ++first;
                ASSERT_EQ(snapshot.CountedRow(subject), first + 1) << "subject " << subject;
                EXPECT_EQ(snapshot.Weight(subject), core::ParseInteger(c.rows[first].weight).value)
                    << "weight " << c.rows[first].weight;
                EXPECT_EQ(snapshot.IdText(subject), c.rows[first].id);
                EXPECT_EQ(snapshot.WeightText(subject), c.rows[first].weight);
                EXPECT_EQ(snapshot.OwnIdText(subject), c.rows[subject - 1].id);
                EXPECT_EQ(snapshot.OwnWeightText(subject), c.rows[subject - 1].weight);
            }
        }
    }
}

// The first blank cell, ID before weight, is named with its row; a cell is
// blank when every byte is a space or a control byte, wherever the first
// other byte stands.
TEST(RosterSnapshot, StopsAtTheFirstBlankCell) {
    struct BlankCase {
        std::vector<RosterRow> rows;
        std::string message;  // empty: the roster is read
        std::int32_t row;
    };
    const std::vector<BlankCase> cases = {
        {{{"A", "1"}, {"", "2"}}, core::kMsgEmptyId, 2},
        {{{"A", "1"}, {" \t\n", "2"}}, core::kMsgEmptyId, 2},
        {{{"A", "1"}, {"\x01", "2"}}, core::kMsgEmptyId, 2},
        {{{"A", ""}, {"", "2"}}, core::kMsgEmptyWeight, 1},
        {{{"A", "1"}, {"B", "  "}}, core::kMsgEmptyWeight, 2},
        {{{" A", " 1"}, {"\tB", "\x7f"}}, "", 0},
        {{{"A", "1"}, {"B", "   x"}}, "", 0},
    };
    for (const BlankCase& c : cases) {
        for (const bool holding : {true, false}) {
            const core::MemoryRoster held = core::MemoryRoster::Reading(c.rows);
            const CopyingRoster copied(c.rows);
            const core::Roster& roster = holding ? static_cast<const core::Roster&>(held) : copied;
            std::string message;
            std::int32_t selected = 0;
            const core::RunSinks sinks{[&](const std::string& text) { message = text; },
                                       [&](std::int32_t row) { selected = row; }, [](const std::string&) {}};
            core::RosterSnapshot snapshot;
            EXPECT_EQ(snapshot.ReadChecked(roster, sinks), c.message.empty());
            EXPECT_EQ(message, c.message);
            EXPECT_EQ(selected, c.row);
        }
    }
}

// A snapshot of a roster that makes its texts on each read keeps them after
// the roster is gone and after the snapshot is moved; one of a roster that
// holds its cells refers to them, and a second read of a larger roster
// replaces the first's.
TEST(RosterSnapshot, KeepsTheTextsItReadsAsLongAsItIsUsed) {
    const std::string longId = "an ID longer than any short string buffer";
    auto roster = std::make_unique<CopyingRoster>(std::vector<RosterRow>{{longId, "12"}, {"B", "13"}});
    core::RosterSnapshot snapshot;
    ASSERT_TRUE(snapshot.ReadChecked(*roster, core::RunSinks{}));
    roster.reset();
    const core::RosterSnapshot moved = std::move(snapshot);
    EXPECT_EQ(moved.IdText(1), longId);
    EXPECT_EQ(moved.WeightText(2), "13");

    const std::vector<RosterRow> rows = {{"A", "1"}, {"B", "2"}};
    core::RosterSnapshot held;
    ASSERT_TRUE(held.ReadChecked(core::MemoryRoster::Reading(rows), core::RunSinks{}));
    EXPECT_EQ(&held.OwnIdText(2), &rows[1].id);
    EXPECT_EQ(&held.OwnWeightText(1), &rows[0].weight);

    ASSERT_TRUE(held.ReadChecked(CopyingRoster(RepeatingIds(100, 100, longId)), core::RunSinks{}));
    ASSERT_TRUE(held.ReadChecked(CopyingRoster(RepeatingIds(1000, 1000, longId)), core::RunSinks{}));
    ASSERT_EQ(held.Count(), 1000u);
    for (std::uint32_t subject = 1; subject <= held.Count(); ++subject) {
        ASSERT_EQ(held.IdText(subject), longId + std::to_string(subject - 1));
    }
}

}  // namespace
