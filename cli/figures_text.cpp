#include "cli/figures_text.h"

#include "roster_io/block_writers.h"
#include "run_record/record_design_tables.h"
#include "run_record/record_search_tables.h"
#include "run_record/record_tables.h"

namespace grouping_cli {

namespace {

void AddTable(std::string& text, const run_record::RecordTable& table) {
    roster_io::TextTable cells;
    cells.push_back({table.title});
    if (!table.headingGroups.empty()) {
        // Each group's caption over the first of its columns.
        roster_io::Row groups;
        for (const run_record::ColumnGroup& group : table.headingGroups) {
            groups.push_back(group.caption);
            groups.resize(groups.size() + group.columns - 1);
        }
        cells.push_back(std::move(groups));
    }
    cells.push_back(table.heading);
    for (const auto& row : table.rows) {
        roster_io::Row& line = cells.emplace_back();
        for (const run_record::RecordCell& cell : row) line.push_back(cell.text);
    }
    if (!text.empty()) text += "\r\n";
    text += roster_io::WriteTsv(cells);
}

}  // namespace

std::string FiguresText(const run_record::RunRecord& record) {
    std::string text;
    AddTable(text, run_record::FiguresTable(record));
    const run_record::RecordTable neighbours = run_record::NeighboursTable(record);
    if (!neighbours.rows.empty()) AddTable(text, neighbours);
    if (const std::string largest = run_record::LargestDifferenceText(record); !largest.empty()) {
        // the largest difference between any two groups
        text += "\r\n" + roster_io::WriteTsv({{"任两组最大相差"}, {largest}});
    }
    // A designed run's: its columns, each group's strata, each measure's figures.
    for (const run_record::RecordTable& table : run_record::DesignTables(record)) AddTable(text, table);
    // A search's: where its chosen attempt stands among all its attempts.
    for (const run_record::RecordTable& table : run_record::SearchTables(record)) AddTable(text, table);
    for (const run_record::RecordTable& table :
         {run_record::PartlyReadTable(record), run_record::NotNumbersTable(record),
          run_record::RepeatedIdsTable(record)}) {
        if (!table.rows.empty()) AddTable(text, table);
    }
    return text;
}

}  // namespace grouping_cli
