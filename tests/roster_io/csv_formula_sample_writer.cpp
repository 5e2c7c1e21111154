// Writes the roster CSV and the long-form CSV export of the cells it reads
// from standard input (separated by zero bytes), for check_csv_formulas.py
// to open in a spreadsheet: roster.csv (each cell as ID and weight) and
// groups.csv (group 1, each cell as ID and weight) in the given folder.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "roster_io/csv_writers.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: csv_formula_sample_writer FOLDER < cells\n";
        return 2;
    }
    const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::vector<core::RosterRow> roster;
    std::vector<roster_io::LongFormRow> longForm;
    for (std::size_t start = 0; start < input.size();) {
        std::size_t end = input.find('\0', start);
        if (end == std::string::npos) end = input.size();
        const std::string cell = input.substr(start, end - start);
        roster.push_back({cell, cell});
        longForm.push_back({"1", cell, cell});
        start = end + 1;
    }
    const std::string folder = argv[1];
    std::ofstream(folder + "/roster.csv", std::ios::binary) << roster_io::WriteRosterCsv(roster);
    std::ofstream(folder + "/groups.csv", std::ios::binary) << roster_io::WriteLongFormCsv(longForm);
    return 0;
}
