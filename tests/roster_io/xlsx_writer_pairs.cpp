// Writes a table of workbooks twice, through the export's own writer
// (NAME.new.xlsx) and through libxlsxwriter as the export was written before
// (NAME.old.xlsx), for compare_xlsx_writers.py to hold equal cell for cell.
#include <iostream>
#include <string>
#include <vector>

#include "roster_io/errors.h"
#include "roster_io/xlsx_writer.h"
#include "tests/support/reference_xlsx_writer.h"

namespace {

using Kind = roster_io::SheetCell::Kind;

// Texts at every edge of the number rule and of the XML the cells go into.
const std::vector<std::string> kOddTexts = {"007",
                                            "1e3",
                                            "-0",
                                            "-0.00",
                                            "0",
                                            "0.00",
                                            "20",
                                            "20.50",
                                            "-3.25",
                                            "+5",
                                            " 20",
                                            "20 ",
                                            "25,5",
                                            "1.",
                                            ".5",
                                            "123456789012345",
                                            "1234567890123456",
                                            "99999999999999.9",
                                            "9.99999999999999",
                                            "0.000000000000001",
                                            "-123456789.012345",
                                            "0.1",
                                            "0.30",
                                            "大鼠-001",
                                            "雌",
                                            "𠀀字",
                                            "x\ty",
                                            "line\nbreak",
                                            "cr\r\nlf",
                                            "\x01",
                                            "\x1f",
                                            "a\x7f",
                                            "_x0041_",
                                            "_x00",
                                            "_X004a_b",
                                            "__x0041__",
                                            "&<>\"'",
                                            "=1+1",
                                            "@SUM(1)",
                                            "-2+3",
                                            "  two  ",
                                            "\t",
                                            "",
                                            "NaN",
                                            "inf",
                                            "1,000",
                                            "٣",
                                            "Ａ１"};

// Lays kOddTexts out four to a row behind a group label, then adds rows with gaps. The 48 texts
// make 12 labelled rows.
std::vector<roster_io::Row> OddGrid() {
    std::vector<roster_io::Row> grid;
    for (std::size_t i = 0; i < kOddTexts.size(); i += 4) {
        // The label counts rows from 1: i = 8 gives "3组:".
        roster_io::Row row{std::to_string(i / 4 + 1) + "组:"};
        // The second bound lets the last row run short when the number of texts is no multiple of
        // four.
        for (std::size_t j = i; j < i + 4 && j < kOddTexts.size(); ++j) row.push_back(kOddTexts[j]);
        grid.push_back(row);
    }
    grid.push_back({});  // an empty row between the groups
    // Two empty cells ahead of a filled one: the text has to stay in the third column in both
    // workbooks.
    grid.push_back({"", "", "last"});
    return grid;
}

// Builds one subject per odd text, so each text is tried as an ID and again as a weight. `others`
// is the number of extra columns and should equal the number of headings the workbook is given.
std::vector<roster_io::LongFormRow> OddLongForm(std::size_t others) {
    std::vector<roster_io::LongFormRow> rows;
    for (std::size_t i = 0; i < kOddTexts.size(); ++i) {
        // Groups run 1, 2, 3, 1 and so on. Since 7 and 48 share no factor, stepping by 7 uses each
        // text once as a weight: row 1 pairs "1e3" with text 7, "20.50". A list whose length is a
        // multiple of 7 would lose that.
        roster_io::LongFormRow row{std::to_string(i % 3 + 1), kOddTexts[i], kOddTexts[(i * 7) % kOddTexts.size()], {}};
        // Rows with an even i get all `others` cells and the odd ones get one fewer: with 2
        // headings, two cells and one cell in turn. With 0 nothing is added.
        for (std::size_t c = 0; c < others && c + i % 2 < others; ++c)  // some rows short of the headings
            row.others.push_back(kOddTexts[(i + 5 * c) % kOddTexts.size()]);
        rows.push_back(row);
    }
    return rows;
}

// Captions and tables as the record, the coded list and the key lay them out.
roster_io::Sheet OddSheet() {
    roster_io::Sheet sheet;
    // Widths include fractions and one below a single character. The fifth has no cells under it,
    // since the widest rows here have four.
    sheet.columnWidths = {22, 16, 0.5, 12, 8.43};
    sheet.rows.push_back({{{"分组运行记录", Kind::kText}}, true});
    sheet.rows.push_back({{{"分组数", Kind::kText}, {"3", Kind::kDecimal}}});
    sheet.rows.push_back({{{"程序版本", Kind::kText}, {"1.0", Kind::kText}}});
    sheet.rows.push_back({});
    // Number-like texts in a heading row, so that bold meets the decimal kind as well as the text
    // kind.
    sheet.rows.push_back({{{"组别", Kind::kText}, {"20.50", Kind::kDecimal}, {"007", Kind::kDecimal}}, true});
    // Puts each text side by side as a decimal and as a text, then a default cell, then the
    // following text as a decimal; the last row wraps round to "007". Rows 0, 5, 10 and so on are
    // headings.
    for (std::size_t i = 0; i < kOddTexts.size(); ++i)
        sheet.rows.push_back({{{kOddTexts[i], Kind::kDecimal},
                               {kOddTexts[i], Kind::kText},
                               {},
                               {kOddTexts[(i + 1) % kOddTexts.size()], Kind::kDecimal}},
                              i % 5 == 0});
    return sheet;
}

// A result grid as wide as a sheet goes, and a long form of the most subjects.
std::vector<roster_io::Row> WidestGrid() {
    std::vector<roster_io::Row> grid(3);
    grid[0].push_back("1组:");
    grid[1].push_back("编号");
    grid[2].push_back("体重");
    // One caption and 16383 subjects fill the 16384 columns a sheet can have. One more would make
    // the writers refuse the workbook. The first row keeps its single label.
    for (std::size_t c = 1; c < 16384; ++c) {
        grid[1].push_back("大鼠-" + std::to_string(c));
        // Weights run from 180 to 260 with one decimal place: c = 100 gives 180 + 19 and the digit
        // 0, so "199.0".
        grid[2].push_back(std::to_string(180 + c % 81) + "." + std::to_string(c % 10));
    }
    return grid;
}

// Spreads 10000 subjects over groups 1 to 1000, ten in each, with one extra column of 0 or 1 that
// needs one heading. Subject 3 weighs 180 + 111 % 81 = 210, with the digit 3: "210.3".
std::vector<roster_io::LongFormRow> LongestForm() {
    std::vector<roster_io::LongFormRow> rows;
    for (int i = 1; i <= 10000; ++i)
        rows.push_back({std::to_string(i % 1000 + 1),
                        "大鼠-" + std::to_string(i),
                        std::to_string(180 + (i * 37) % 81) + "." + std::to_string(i % 10),
                        {std::to_string(i % 2)}});
    return rows;
}

// One case of the table in main. Both writers are handed the same object, so a difference between
// the two files comes from the writers. The initializers in main depend on the order of the
// fields.
struct Workbook {
    std::string name;
    std::vector<roster_io::Row> grid;
    std::vector<roster_io::LongFormRow> longForm;
    roster_io::Sheet record;
    std::vector<std::string> otherHeadings;
    std::string singleSheetName;  // set: one sheet of `record` under this name
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: xlsx_writer_pairs OUT_DIR\n";
        return 2;
    }
    // The folder has to exist already, as nothing here creates it.
    const std::string dir = argv[1];
    std::vector<Workbook> books;
    // The second extra heading looks like a number, which tries the number rule on the heading row
    // too.
    books.push_back({"odd", OddGrid(), OddLongForm(2), OddSheet(), {"性别", "1e3"}, ""});
    // The record is a sheet without rows, not a null pointer: main passes the address of
    // book.record for every workbook of this form.
    books.push_back({"no_record", OddGrid(), OddLongForm(0), {}, {}, ""});
    books.push_back({"nothing", {}, {}, {}, {}, ""});
    books.push_back({"largest", WidestGrid(), LongestForm(), OddSheet(), {"笼"}, ""});
    books.push_back({"coded_list", {}, {}, OddSheet(), {}, "编码名单"});
    // The sheet name itself holds characters that XML needs escaped.
    books.push_back({"key", {}, {}, OddSheet(), {}, "钥匙 & <组>"});
    for (const Workbook& book : books) {
        try {
            // The export's own writer goes first, so an error from the reference writer leaves a
            // .new.xlsx without its .old.xlsx.
            for (const bool reference : {false, true}) {
                const std::string path = dir + "/" + book.name + (reference ? ".old.xlsx" : ".new.xlsx");
                // A single-sheet book uses just its name and record. In both branches the
                // conditional picks a function and then calls it, so the two writers must keep the
                // same signatures.
                if (!book.singleSheetName.empty()) {
                    (reference ? roster_io::reference::WriteSheetXlsxFile : roster_io::WriteSheetXlsxFile)(
                        path, book.singleSheetName, book.record);
                } else {
                    const roster_io::XlsxContent content{book.grid, book.longForm, &book.record, book.otherHeadings};
                    (reference ? roster_io::reference::WriteXlsxFile : roster_io::WriteXlsxFile)(path, content);
                }
            }
        } catch (const roster_io::WriteError& error) {
            // The first refusal ends the run. Pairs written before it stay in the folder.
            std::cerr << book.name << ": " << error.what() << "\n";
            return 1;
        }
        // Printed once both files are written, so a name on the output stands for a complete pair.
        std::cout << book.name << "\n";
    }
    return 0;
}
