#include "run_record/record_sheet.h"

#include "core/utf8.h"
#include "run_record/record_design_tables.h"
#include "run_record/record_search_tables.h"
#include "run_record/record_tables.h"
#include "run_record/record_text.h"

namespace {

using roster_io::SheetCell;
using roster_io::SheetRow;

// Typed texts go in as typed; bytes that are not UTF-8 (possible in a record
// read from a file) are shown as \xNN, which a workbook can hold.
// Checked in place: a converted copy of every cell cost more than the rest of the sheet.
std::string SheetText(std::string&& text) {
    return core::IsValidUtf8(text) ? std::move(text) : run_record::PrintableText(text);
}

// The tables are made for the sheet alone: their texts move into it.
SheetCell Cell(run_record::RecordCell&& cell) {
    const SheetCell::Kind kind =
        cell.kind == run_record::CellKind::kText ? SheetCell::Kind::kText : SheetCell::Kind::kDecimal;
    return {SheetText(std::move(cell.text)), kind};
}

SheetRow Title(const std::string& text) { return {{{text, SheetCell::Kind::kText}}, true}; }

void AddTable(roster_io::Sheet& sheet, run_record::RecordTable&& table) {
    sheet.rows.push_back({});  // a blank row before every table
    sheet.rows.push_back(Title(table.title));
    if (!table.headingGroups.empty()) {
        // Each group's caption over the first of its columns.
        SheetRow groups{{}, true};
        for (const run_record::ColumnGroup& group : table.headingGroups) {
            groups.cells.push_back({group.caption, SheetCell::Kind::kText});
            groups.cells.resize(groups.cells.size() + group.columns - 1);
        }
        sheet.rows.push_back(std::move(groups));
    }
    SheetRow heading{{}, true};
    for (const std::string& caption : table.heading) heading.cells.push_back({caption, SheetCell::Kind::kText});
    sheet.rows.push_back(std::move(heading));
    sheet.rows.reserve(sheet.rows.size() + table.rows.size());
    for (auto& row : table.rows) {
        SheetRow& cells = sheet.rows.emplace_back();
        cells.cells.reserve(row.size());
        for (run_record::RecordCell& cell : row) cells.cells.push_back(Cell(std::move(cell)));
    }
}

}  // namespace

namespace run_record {

roster_io::Sheet RecordSheet(const RunRecord& record) {
    roster_io::Sheet sheet;
    sheet.columnWidths = {22, 16, 16, 12, 12, 12, 12};
    sheet.rows.push_back(Title(run_record::kRecordTitle));
    for (run_record::CaptionedValue& item : run_record::RecordHeader(record)) {
        sheet.rows.push_back({{{item.caption, SheetCell::Kind::kText}, Cell(std::move(item.value))}});
    }
    AddTable(sheet, run_record::GroupMembersTable(record));
    AddTable(sheet, run_record::FiguresTable(record));
    run_record::RecordTable neighbours = run_record::NeighboursTable(record);
    if (!neighbours.rows.empty()) AddTable(sheet, std::move(neighbours));
    if (const std::string largest = run_record::LargestDifferenceText(record); !largest.empty()) {
        // the largest difference between any two groups
        sheet.rows.push_back({{{"任两组最大相差", SheetCell::Kind::kText}, {largest, SheetCell::Kind::kText}}});
    }
    for (run_record::RecordTable& table : run_record::DesignTables(record)) AddTable(sheet, std::move(table));
    for (run_record::RecordTable& table : run_record::SearchTables(record)) AddTable(sheet, std::move(table));
    for (run_record::RecordTable (*const make)(const run_record::RunRecord&) :
         {run_record::PartlyReadTable, run_record::NotNumbersTable, run_record::RepeatedIdsTable}) {
        if (run_record::RecordTable table = make(record); !table.rows.empty()) AddTable(sheet, std::move(table));
    }
    AddTable(sheet, run_record::RosterTable(record));
    return sheet;
}

}  // namespace run_record
