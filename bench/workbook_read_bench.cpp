// Times opening a 10,000-subject roster from an XLSX and an ODS workbook
// against opening the same roster as a CSV file, measured side by side in
// one run, with the heap peak of each; and how fast and how small the
// refusal of a zip bomb (80 MB of XML deflated to about 80 kB) stays.
//
//   build/default/bench/workbook_read_bench [repetitions]      (default 11)

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/heap_peak.h"
#include "bench/wall_clock.h"
#include "roster_io/block_reader.h"
#include "roster_io/errors.h"
#include "roster_io/workbook_reader.h"

namespace {

using bench::KeepAlive;
using bench::Median;
using bench::Milliseconds;

// Builds the archive in memory and returns its bytes. The entry sources point at the strings in
// entries without owning them (last argument 0), and libzip reads them as late as zip_close, so
// entries must stay alive and unchanged until then.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // The opened archive owns the source and zip_close drops that reference. The extra one taken
    // here keeps the buffer readable afterwards; zip_source_free below gives it back.
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : entries)
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
    // Compression and writing happen here, so the buffer can be opened for reading only after this
    // call.
    zip_close(archive);
    zip_stat_t stat;
    zip_source_open(buffer);
    zip_source_stat(buffer, &stat);
    std::string out(static_cast<std::size_t>(stat.size), '\0');
    zip_source_read(buffer, out.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

// Distinct for each i, with five digits up to i = 89999: 0 gives 大鼠-10000 and 9999 gives 大鼠-19999.
std::string Id(std::size_t i) { return "大鼠-" + std::to_string(10000 + i); }
// Cycles through 80 values, 180.5 to 259.5; i = 85 gives 185.5.
std::string Weight(std::size_t i) { return std::to_string(180 + i % 80) + ".5"; }

// As Excel writes it: IDs in the shared strings table, weights as numbers.
std::string Xlsx(std::size_t rows, const std::string& padding = {}) {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The two headings take places 0 and 1 of the shared table, which the heading row's cells
    // refer to.
    std::string shared = "<sst xmlns=\"" + main + "\"><si><t>编号</t></si><si><t>体重</t></si>";
    std::string sheet = "<worksheet xmlns=\"" + main +
                        "\"><sheetData>"
                        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>";
    for (std::size_t i = 0; i < rows; ++i) {
        // Sheet rows count from 1 and the heading is row 1, so subject 0 stands in row 2. The
        // shared string index below is i + 2 as well, for another reason: it counts from 0 after
        // two headings.
        const std::string r = std::to_string(i + 2);
        shared += "<si><t>" + Id(i) + "</t></si>";
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(i + 2) + "</v></c><c r=\"B" +
                 r + "\"><v>" + Weight(i) + "</v></c></row>";
    }
    // The padding sits between two closing tags, where white space leaves the XML well formed at
    // any length.
    sheet += "</sheetData>" + padding + "</worksheet>";
    // The parts are found by following relationships: the root one leads to the workbook, whose id
    // "s" leads to the sheet and "t" to the shared strings. These ids and targets must agree with
    // the entry names.
    return Zip(
        {{"[Content_Types].xml", "<Types/>"},
         {"_rels/.rels", "<Relationships><Relationship Id=\"r\" Type=\"" + rel +
                             "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                 "\"><sheets><sheet name=\"名单\" sheetId=\"1\" r:id=\"s\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"s\" Type=\"" + rel +
                                            "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                            "<Relationship Id=\"t\" Type=\"" +
                                            rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
         {"xl/sharedStrings.xml", shared + "</sst>"},
         {"xl/worksheets/sheet1.xml", sheet}});
}

// As LibreOffice writes it: values and their shown text, and the empty rest of the sheet.
std::string Ods(std::size_t rows) {
    std::string content =
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"名单\"><table:table-row><table:table-cell office:value-type=\"string\">"
        "<text:p>编号</text:p></table:table-cell><table:table-cell office:value-type=\"string\"><text:p>体重</text:p>"
        "</table:table-cell></table:table-row>";
    // Two valued cells and 16382 repeated empty ones make each row 16384 columns wide.
    for (std::size_t i = 0; i < rows; ++i)
        content += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>" + Id(i) +
                   "</text:p></table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"" +
                   Weight(i) + "\"><text:p>" + Weight(i) +
                   "</text:p></table:table-cell>"
                   "<table:table-cell table:number-columns-repeated=\"16382\"/></table:table-row>";
    // With 10000 subjects the rows add up to 1 + 10000 + 1038575 = 1048576; the repeat count is
    // fixed, so another number of rows gives another total.
    content +=
        "<table:table-row table:number-rows-repeated=\"1038575\"><table:table-cell "
        "table:number-columns-repeated=\"16384\"/></table:table-row></table:table>"
        "</office:spreadsheet></office:body></office:document-content>";
    return Zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

// One line of the printed table: the median time, the size of the input as stored, and the heap
// growth during one run in units of 1024 * 1024 bytes.
struct Figure {
    std::string name;
    double ms;
    std::size_t bytes;
    double peakMb;
};

// Runs the action repetitions + 2 times: once untimed so that first-use costs stay out of the
// figures, once for the heap peak, then the timed runs. The default of 11 makes 13 calls.
Figure Measure(const std::string& name, std::size_t bytes, int repetitions, const std::function<void()>& action) {
    action();
    // Subtracting this level leaves out the input strings and whatever else is already on the
    // heap.
    const long long before = bench::ResetHeapPeak();
    action();
    const double peak = static_cast<double>(bench::HeapPeak() - before) / (1024.0 * 1024.0);
    std::vector<double> times;
    // main passes at least 1, so Median gets at least one time.
    for (int i = 0; i < repetitions; ++i) times.push_back(Milliseconds(action));
    return {name, Median(times), bytes, peak};
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, which max raises to one repetition.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    constexpr std::size_t kSubjects = 10000;
    roster_io::ReadOptions roster;
    roster.keptColumns = 2;

    // Built from the same Id and Weight calls as both workbooks, so the rows can be compared cell
    // for cell.
    std::string csv = "编号,体重\r\n";
    for (std::size_t i = 0; i < kSubjects; ++i) csv += Id(i) + "," + Weight(i) + "\r\n";
    const std::string xlsx = Xlsx(kSubjects);
    const std::string ods = Ods(kSubjects);
    const auto first = roster_io::SheetChoice::First();
    // Checked before any timing: the ratios mean something only if all three inputs yield equal
    // rows.
    if (roster_io::ReadWorkbookSheet(xlsx, first, roster).rows != roster_io::ReadBlockFromBytes(csv, roster).rows ||
        roster_io::ReadWorkbookSheet(ods, first, roster).rows != roster_io::ReadBlockFromBytes(csv, roster).rows) {
        std::fprintf(stderr, "the workbooks do not read as the CSV file\n");
        return 1;
    }
    // 80u << 20 is 83886080 spaces after a single subject; one repeated byte is what deflate
    // shrinks best.
    const std::string bomb = Xlsx(1, std::string(80u << 20, ' '));

    std::vector<Figure> figures;
    // Interleaved: each repetition of every case in turn would need a harness;
    // the medians of runs close together in one process serve for ratios.
    figures.push_back(Measure("CSV file, 10000 subjects", csv.size(), repetitions,
                              [&] { KeepAlive(roster_io::ReadBlockFromBytes(csv, roster)); }));
    figures.push_back(Measure("XLSX (shared strings), 10000 subjects", xlsx.size(), repetitions,
                              [&] { KeepAlive(roster_io::ReadWorkbookSheet(xlsx, first, roster)); }));
    figures.push_back(Measure("ODS (LibreOffice's shape), 10000 subjects", ods.size(), repetitions,
                              [&] { KeepAlive(roster_io::ReadWorkbookSheet(ods, first, roster)); }));
    figures.push_back(Measure("zip bomb refused (80 MB unpacked)", bomb.size(), repetitions, [&] {
        // The refusal is the expected end of this case, so the timing includes throwing and
        // catching it. An exception of another type would leave Measure and end the program.
        try {
            roster_io::ReadWorkbookSheet(bomb, first, roster);
        } catch (const roster_io::ReadError&) {}
    }));
    std::printf("%-44s %10s %12s %14s %10s\n", "case", "median ms", "file bytes", "heap peak MB", "vs CSV");
    // The CSV case must stay first in figures, because its median is the divisor of every ratio;
    // its own line shows 1.00x.
    for (const Figure& f : figures)
        std::printf("%-44s %10.2f %12zu %14.2f %9.2fx\n", f.name.c_str(), f.ms, f.bytes, f.peakMb,
                    f.ms / figures[0].ms);
    return 0;
}
