// Writes a workbook of awkward cells and, beside it, the texts it was given
// as JSON, for check_xlsx.py to compare cell for cell.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "roster_io/errors.h"
#include "roster_io/xlsx_writer.h"

namespace {

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, the bytes of a Chinese character are negative and would pass the
        // test for control characters below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            // Six characters of escape and the closing NUL take seven of the eight bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    return out + "\"";
}

std::string Json(const std::vector<roster_io::Row>& rows) {
    std::string out = "[";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The comma goes before each row but the first. A row without cells still gives [], so row
        // numbers in the JSON match those of the sheet.
        out += r ? ",[" : "[";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c > 0) out += ',';
            out += Json(rows[r][c]);
        }
        out += "]";
    }
    return out + "]";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: xlsx_sample_writer OUT.xlsx OUT.json\n";
        return 2;
    }
    // The result grid as the screen shows it: label, IDs, weights per group.
    const std::vector<roster_io::Row> grid = {
        {"1组:", "大鼠-001", "007", "A 1"},
        {"编号", "大鼠-001", "007", "A 1"},
        {"体重", "20", "20.50", "-3.25"},
        {"2组:", "x\ty", "line\nbreak", "\"q\""},
        {"编号", "x\ty", "line\nbreak", "\"q\""},
        {"体重", "1e3", "25,5", " 20"},
        {"3组:", "", "123456789012345", "1234567890123456"},
        {"编号", "-0", "0.05", "+5"},
        {"体重", "&<>", "  two  ", "=1+1"},
        {"4组:", "cr\r\nlf", "\x01", "_x0041_"},
        {"编号", "_x00", "_X004a_b", "__x0041__"},
    };
    // Covers groups 1 and 2 of the grid, one subject a row: the group number without its suffix,
    // the ID, then the weight.
    const std::vector<roster_io::LongFormRow> longForm = {
        {"1", "大鼠-001", "20"}, {"1", "007", "20.50"},        {"1", "A 1", "-3.25"},
        {"2", "x\ty", "1e3"},    {"2", "line\nbreak", "25,5"}, {"2", "\"q\"", " 20"},
    };
    // The record sheet: captions and tables, texts that look like numbers kept
    // as texts where the sheet says so, blank rows between its parts.
    using Kind = roster_io::SheetCell::Kind;
    roster_io::Sheet record;
    record.columnWidths = {22, 16};
    record.rows = {
        {{{"分组运行记录", Kind::kText}}, true},
        {{{"分组数", Kind::kText}, {"3", Kind::kDecimal}}},
        {{{"误差范围", Kind::kText}, {"0.05", Kind::kDecimal}}},
        {{{"名单SHA-256", Kind::kText}, {"0123456789", Kind::kText}}},
        {{{"程序版本", Kind::kText}, {"1.0", Kind::kText}}},
        {},
        {{{"组别", Kind::kText}, {"编号", Kind::kText}, {"体重", Kind::kText}}, true},
        {{{"1", Kind::kDecimal}, {"007", Kind::kDecimal}, {"20.50", Kind::kDecimal}}},
        {{{"1", Kind::kDecimal}, {"x\ty", Kind::kDecimal}, {"25kg", Kind::kDecimal}}},
        {{{"2", Kind::kDecimal}, {"", Kind::kDecimal}, {"-3.25", Kind::kDecimal}}},
    };
    try {
        // The JSON is written after this call, so a refused workbook ends the program with the
        // JSON file untouched.
        roster_io::WriteXlsxFile(argv[1], {grid, longForm, &record});
    } catch (const roster_io::WriteError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    // longForm holds subjects without a heading, so the heading row expected on that sheet is
    // added here.
    std::vector<roster_io::Row> longRows = {{"组别", "编号", "体重"}};
    for (const auto& row : longForm) longRows.push_back({row.group, row.id, row.weight});
    std::vector<roster_io::Row> recordRows;
    std::string textOnly = "[";  // per record row: the columns always written as text
    std::string headings = "[";  // the record rows written in bold
    for (std::size_t r = 0; r < record.rows.size(); ++r) {
        roster_io::Row row;
        std::string columns = "[";
        for (std::size_t c = 0; c < record.rows[r].cells.size(); ++c) {
            // The text is recorded before the kind is looked at: a decimal cell is still compared,
            // it is just not listed as text.
            row.push_back(record.rows[r].cells[c].text);
            if (record.rows[r].cells[c].kind != Kind::kText) continue;
            // The test is on the length, not on c, because decimal cells before this one add
            // nothing. The row of 分组数 and 3 gives [1], the table's heading row gives [1,2,3] and
            // the blank row gives [].
            if (columns.size() > 1) columns += ",";
            columns += std::to_string(c + 1);
        }
        recordRows.push_back(std::move(row));
        if (r > 0) textOnly += ",";
        textOnly += columns;
        textOnly += "]";
        // This has to stay last in the loop, since it skips the rest for plain rows. Rows 1 and 7
        // are headings here, which gives [1,7].
        if (!record.rows[r].heading) continue;
        if (headings.size() > 1) headings += ",";
        headings += std::to_string(r + 1);
    }
    textOnly += "]";
    headings += "]";

    std::ofstream json(argv[2], std::ios::binary);
    // The lists in "cells" follow the order of the names in "sheets", while "textOnly" and "bold"
    // are keyed by sheet name and cover the record sheet. Columns and rows in them count from 1.
    json << "{\"sheets\":[" << Json(std::string(roster_io::kGridSheetName)) << ","
         << Json(std::string(roster_io::kLongFormSheetName)) << "," << Json(std::string(roster_io::kRecordSheetName))
         << "],\"cells\":[" << Json(grid) << "," << Json(longRows) << "," << Json(recordRows) << "]"
         << ",\"textOnly\":{" << Json(std::string(roster_io::kRecordSheetName)) << ":" << textOnly << "}"
         << ",\"bold\":{" << Json(std::string(roster_io::kRecordSheetName)) << ":" << headings << "}}\n";
    // A JSON path that cannot be opened also ends here with 1, as the failed stream ignores the
    // output above.
    return json.good() ? 0 : 1;
}
