// Times reading pasted or opened rosters and writing the exports for 10,000
// subjects, each against a plain copy (memcpy) of the same bytes measured in
// the same run, and the peak of heap memory each needs.
//
//   build/default/bench/roster_io_bench [repetitions]      (default 11)
//
// Columns: median time of the operation, median time of the copy, their
// ratio, bytes in or out, and the heap peak above the inputs as a multiple of
// those bytes. The XLSX figure includes flushing the file to disk.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/heap_peak.h"
#include "bench/wall_clock.h"
#include "roster_io/block_reader.h"
#include "roster_io/block_writers.h"
#include "roster_io/csv_writers.h"
#include "roster_io/errors.h"
#include "roster_io/html_table_reader.h"
#include "roster_io/xlsx_writer.h"

// Heap use: the current and the highest number of bytes held through operator new.
namespace {

using bench::KeepAlive;
using bench::Median;
using bench::Milliseconds;

struct Figure {
    std::string name;
    double ms;
    double copyMs;
    std::size_t bytes;
    double peakMultiple;  // negative: not measured
};

// The operation and a copy of `bytes` bytes, interleaved, repetitions times.
Figure Measure(const std::string& name, std::size_t bytes, int repetitions, const std::function<void()>& action) {
    std::vector<char> from(bytes, 'x');
    std::vector<char> to(bytes);
    std::vector<double> times;
    std::vector<double> copies;
    action();  // warm up
    const long long before = bench::ResetHeapPeak();
    action();
    const double peak =
        static_cast<double>(bench::HeapPeak() - before) / static_cast<double>(std::max<std::size_t>(bytes, 1));
    for (int i = 0; i < repetitions; ++i) {
        times.push_back(Milliseconds(action));
        copies.push_back(Milliseconds([&] {
            std::memcpy(to.data(), from.data(), bytes);
            KeepAlive(to);
        }));
    }
    return {name, Median(times), Median(copies), bytes, peak};
}

// A roster as spreadsheets paste it: heading, ID, weight with one decimal.
std::string SpreadsheetRoster(std::size_t rows, char separator) {
    std::string text = "编号";
    text += separator;
    text += "体重\r\n";
    for (std::size_t i = 0; i < rows; ++i) {
        text += "大鼠-";
        text += std::to_string(10000 + i);
        text += separator;
        text += std::to_string(180 + i % 80);
        text += separator == ';' ? ",5\r\n" : ".5\r\n";
    }
    return text;
}

std::string HtmlRoster(std::size_t rows) {
    std::string html = "<html><body><table><tr><td>编号</td><td>体重</td></tr>\n";
    for (std::size_t i = 0; i < rows; ++i)
        html +=
            "<tr><td>大鼠-" + std::to_string(10000 + i) + "</td><td>" + std::to_string(180 + i % 80) + ".5</td></tr>\n";
    return html + "</table></body></html>\n";
}

// The result grid of subjects drawn into groups, as the screen shows it.
roster_io::TextTable ResultGrid(std::size_t subjects, std::size_t groups) {
    roster_io::TextTable grid;
    const std::size_t members = subjects / groups;
    for (std::size_t g = 0; g < groups; ++g) {
        roster_io::Row label{std::to_string(g + 1) + "组:"}, ids{"编号"}, weights{"体重"};
        for (std::size_t m = 0; m < members; ++m) {
            const std::size_t s = m * groups + g;
            ids.push_back("大鼠-" + std::to_string(10000 + s));
            weights.push_back(std::to_string(180 + s % 80) + ".5");
        }
        grid.push_back(std::move(label));
        grid.push_back(std::move(ids));
        grid.push_back(std::move(weights));
    }
    return grid;
}

std::vector<roster_io::LongFormRow> LongForm(std::size_t subjects, std::size_t groups) {
    std::vector<roster_io::LongFormRow> rows;
    for (std::size_t s = 0; s < subjects; ++s)
        rows.push_back(
            {std::to_string(s % groups + 1), "大鼠-" + std::to_string(10000 + s), std::to_string(180 + s % 80) + ".5"});
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    constexpr std::size_t kSubjects = 10000;
    constexpr std::size_t kGroups = 10;
    std::vector<Figure> figures;
    roster_io::ReadOptions roster;
    roster.keptColumns = 2;

    const std::string tsv = SpreadsheetRoster(kSubjects, '\t');
    figures.push_back(Measure("read 10000-row TSV paste", tsv.size(), repetitions,
                              [&] { KeepAlive(roster_io::ReadBlock(tsv, roster)); }));
    const std::string semicolons = SpreadsheetRoster(kSubjects, ';');
    figures.push_back(Measure("read 10000-row semicolon CSV", semicolons.size(), repetitions,
                              [&] { KeepAlive(roster_io::ReadBlock(semicolons, roster)); }));
    // The same roster saved by a Chinese spreadsheet (GB18030), decoded first.
    std::string gb;
    for (std::size_t i = 0; i < kSubjects; ++i) gb += "\xB4\xF3\xCA\xF3-" + std::to_string(10000 + i) + ",200\r\n";
    figures.push_back(Measure("read 10000-row GB18030 CSV file", gb.size(), repetitions,
                              [&] { KeepAlive(roster_io::ReadBlockFromBytes(gb, roster)); }));
    const std::string html = HtmlRoster(kSubjects);
    figures.push_back(Measure("read 10000-row HTML table", html.size(), repetitions,
                              [&] { KeepAlive(roster_io::ReadHtmlTable(html, roster)); }));

    // Bad input ends in its error as fast.
    const std::string tooLong = SpreadsheetRoster(100000, '\t');
    figures.push_back(Measure("100000-line paste (row limit error)", tooLong.size(), repetitions, [&] {
        try {
            roster_io::ReadBlock(tooLong, roster);
        } catch (const roster_io::ReadError&) {}
    }));
    const std::string megabyteLine = "A1\t20\t" + std::string(1 << 20, '7') + "\r\n";
    figures.push_back(Measure("1 MB line, roster keeps 2 columns", megabyteLine.size(), repetitions,
                              [&] { KeepAlive(roster_io::ReadBlock(megabyteLine, roster)); }));
    std::string binary(8 << 20, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 2654435761u) >> 13);
    figures.push_back(Measure("8 MB binary file (encoding error)", binary.size(), repetitions, [&] {
        try {
            roster_io::ReadBlockFromBytes(binary, roster);
        } catch (const roster_io::ReadError&) {}
    }));

    const roster_io::TextTable grid = ResultGrid(kSubjects, kGroups);
    const auto longForm = LongForm(kSubjects, kGroups);
    std::vector<core::RosterRow> entries;
    for (const auto& row : longForm) entries.push_back({row.id, row.weight});

    figures.push_back(Measure("write result grid TSV (clipboard)", roster_io::WriteTsv(grid).size(), repetitions,
                              [&] { KeepAlive(roster_io::WriteTsv(grid)); }));
    figures.push_back(Measure("write result grid HTML (clipboard)", roster_io::WriteHtmlTable(grid).size(), repetitions,
                              [&] { KeepAlive(roster_io::WriteHtmlTable(grid)); }));
    figures.push_back(Measure("write long form TSV", roster_io::WriteLongFormTsv(longForm).size(), repetitions,
                              [&] { KeepAlive(roster_io::WriteLongFormTsv(longForm)); }));
    figures.push_back(Measure("write long form CSV", roster_io::WriteLongFormCsv(longForm).size(), repetitions,
                              [&] { KeepAlive(roster_io::WriteLongFormCsv(longForm)); }));
    figures.push_back(Measure("write roster CSV", roster_io::WriteRosterCsv(entries).size(), repetitions,
                              [&] { KeepAlive(roster_io::WriteRosterCsv(entries)); }));

    char dir[] = "/tmp/roster_io_bench.XXXXXX";
    if (::mkdtemp(dir) == nullptr) return 1;
    const std::string xlsx = std::string(dir) + "/export.xlsx";
    const roster_io::XlsxContent content{grid, longForm, {}};
    roster_io::WriteXlsxFile(xlsx, content);
    FILE* f = std::fopen(xlsx.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const auto xlsxBytes = static_cast<std::size_t>(std::ftell(f));
    std::fclose(f);
    figures.push_back(Measure("write XLSX file (grid + long form)", xlsxBytes, repetitions,
                              [&] { roster_io::WriteXlsxFile(xlsx, content); }));
    figures.back().peakMultiple = -1;  // libdeflate allocates its compressors with malloc, which is not counted
    std::remove(xlsx.c_str());
    ::rmdir(dir);

    std::printf("%-38s %10s %10s %9s %10s %8s\n", "case (10000 subjects)", "ms", "memcpy ms", "ratio", "bytes",
                "heap/in");
    for (const auto& f2 : figures) {
        std::printf("%-38s %10.3f %10.4f %9.0f %10zu", f2.name.c_str(), f2.ms, f2.copyMs,
                    f2.ms / std::max(f2.copyMs, 1e-6), f2.bytes);
        if (f2.peakMultiple < 0)
            std::printf(" %8s\n", "-");
        else
            std::printf(" %8.1f\n", f2.peakMultiple);
    }
    return 0;
}
