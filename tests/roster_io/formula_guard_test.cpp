/*
 * Checks that cells which a spreadsheet would run as formulas get an apostrophe in front when
 * written to CSV, and that reading takes off that one apostrophe and no other. One table of typed
 * and written texts feeds both tests. The first applies the guard and its inverse directly; the
 * second sends the same cells through three CSV writers and back through the block reader, where
 * quoting and line splitting also come into play.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roster_io/block_reader.h"
#include "roster_io/csv_writers.h"
#include "roster_io/formula_guard.h"

namespace {

using roster_io::GuardFormula;
using roster_io::ReadBlockFromBytes;
using roster_io::UnguardFormula;

struct GuardCase {
    std::string cell;     // as typed
    std::string written;  // the field as a CSV writer writes it, before quoting
};

// The table is built on the first call and shared by reference afterwards. Its rule must stay
// reversible: if a typed '=1+1 were written unchanged, reading would take its apostrophe for the
// guard and return =1+1, so it is written as ''=1+1. An apostrophe before ordinary text, as in
// 'abc, is ambiguous with nothing and stays single. The exponent in -1e5 keeps it from counting as
// a plain number, while the decimal comma in -3,5 does not.
const std::vector<GuardCase>& GuardCases() {
    static const std::vector<GuardCase> cases = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3"},
        {"\tx", "'\tx"},
        {"\r=1", "'\r=1"},
        {"=", "'="},
        {"-", "'-"},
        {"+", "'+"},
        {"-1e5", "'-1e5"},
        // signed plain numbers: a spreadsheet reads a number and runs nothing
        {"-20.5", "-20.5"},
        {"+5", "+5"},
        {"-.5", "-.5"},
        {"-3,5", "-3,5"},
        {"-007", "-007"},
        // a user's own apostrophes survive: one more is written before a formula
        {"'=1+1", "''=1+1"},
        {"''-2", "'''-2"},
        {"'-20.5", "''-20.5"},
        {"'abc", "'abc"},
        {"'", "'"},
        // nothing to guard
        {"", ""},
        {"A=1", "A=1"},
        {"20", "20"},
        {"大鼠-1", "大鼠-1"},
        {" =1", " =1"},
    };
    return cases;
}

TEST(FormulaGuard, WritesAnApostropheBeforeFormulasAndTakesOffExactlyThat) {
    for (const auto& c : GuardCases()) {
        EXPECT_EQ(GuardFormula(c.cell), c.written) << c.cell;
        EXPECT_EQ(UnguardFormula(c.written), c.cell) << c.cell;
    }
}

TEST(FormulaGuard, EveryCsvWriterGuardsEveryCellAndReadsItBackAsTyped) {
    std::vector<core::RosterRow> roster;
    std::vector<roster_io::LongFormRow> longForm;
    roster_io::TextTable table;
    for (const auto& c : GuardCases()) {
        // The same text fills every column, so a writer that guarded only some of its columns
        // would be caught.
        roster.push_back({c.cell, c.cell});
        longForm.push_back({c.cell, c.cell, c.cell});
        table.push_back({c.cell, c.cell});
    }
    const std::string rosterCsv = roster_io::WriteRosterCsv(roster);
    const std::string longFormCsv = roster_io::WriteLongFormCsv(longForm);
    const std::string anyCsv = roster_io::WriteCsv(table);
    // Not one line of any file starts a cell as a formula.
    for (const std::string* csv : {&rosterCsv, &longFormCsv, &anyCsv}) {
        // The first search covers a cell at the start of a line and the next two cover cells after
        // a comma.
        EXPECT_EQ(csv->find("\n=cmd"), std::string::npos);
        EXPECT_EQ(csv->find(",=cmd"), std::string::npos);
        EXPECT_EQ(csv->find(",@SUM"), std::string::npos);
        EXPECT_NE(csv->find(",'@SUM(A1:A9)\r\n"), std::string::npos) << *csv;
        EXPECT_NE(csv->find(",-20.5\r\n"), std::string::npos) << *csv;
        // The guard goes inside the quotes, since it is part of the field's text and is added
        // before quoting.
        EXPECT_NE(csv->find(",\"'\tx\"\r\n"), std::string::npos) << *csv;
    }
    const auto rosterBack = ReadBlockFromBytes(rosterCsv);
    const auto longFormBack = ReadBlockFromBytes(longFormCsv);
    const auto anyBack = ReadBlockFromBytes(anyCsv);
    ASSERT_EQ(rosterBack.DataRowCount(), roster.size());
    ASSERT_EQ(longFormBack.DataRowCount(), longForm.size());
    // WriteCsv adds no heading, so its rows compare directly. The other two files start with a
    // heading line, which DataRowCount leaves out and the loop below skips with i + 1.
    EXPECT_EQ(anyBack.rows, table);
    for (std::size_t i = 0; i < roster.size(); ++i) {
        EXPECT_EQ(rosterBack.rows[i + 1], (roster_io::Row{roster[i].id, roster[i].weight})) << roster[i].id;
        EXPECT_EQ(longFormBack.rows[i + 1], (roster_io::Row{longForm[i].group, longForm[i].id, longForm[i].weight}))
            << longForm[i].id;
    }
}

}  // namespace
