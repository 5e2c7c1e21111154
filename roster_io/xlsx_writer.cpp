/*
 * Builds an .xlsx workbook in memory and writes it out through a SafeFileWriter. The two public
 * functions pair each sheet name with a job whose closure fills a WorksheetXml; WriteArchive
 * passes both lists to WorkbookArchive, which runs the jobs in parallel, deflates their XML and
 * adds the package's fixed parts. The closures hold references to the caller's data and read it
 * from several threads, so that data must stay unchanged until the call returns. Failures inside a
 * job are carried back to the calling thread and leave as WriteError where they stem from the file
 * or from memory.
 */
#include "roster_io/xlsx_writer.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "roster_io/csv_writers.h"
#include "roster_io/errors.h"
#include "roster_io/file_error_mapping.h"
#include "roster_io/xlsx_parts.h"
#include "roster_io/zip_writer.h"
#include "safe_files/safe_file_writer.h"

namespace roster_io {
namespace {

using detail::kMaxSheetColumns;
using detail::SheetView;
using detail::WorksheetXml;

// About the XML around a row and a cell of text (<c r="AB123" s="1" t="inlineStr"><is><t>...</t></is></c>),
// for the room a sheet's XML is given in advance.
constexpr std::size_t kRowMarkupBytes = 20;
constexpr std::size_t kCellMarkupBytes = 48;

// A worksheet's cells written into a builder; may throw WriteError.
using SheetContent = std::function<void(WorksheetXml&)>;

// content runs once, possibly on another thread, and view is applied when the finished XML is
// taken from the builder.
struct WorksheetJob {
    SheetContent content;
    SheetView view;
};

// A four-digit year gives 20 characters plus the terminator, which fits the 32-byte buffer.
std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The sheet's rows laid out as captions and tables: headings bold, kDecimal
// cells as numbers where they are plain decimals, kText cells as strings.
void WriteSheetRows(WorksheetXml& xml, const Sheet& sheet) {
    // Sizes the buffer first: a row with texts of 5 and 3 bytes counts 20 + 48 + 5 + 48 + 3 = 124.
    std::size_t bytes = 0;
    for (const SheetRow& row : sheet.rows) {
        bytes += kRowMarkupBytes;
        for (const SheetCell& cell : row.cells) bytes += kCellMarkupBytes + cell.text.size();
    }
    xml.Reserve(bytes);
    // Widths come before the cells, as a worksheet part holds its columns ahead of its rows.
    // Widths past kMaxSheetColumns are ignored without an error.
    for (std::size_t c = 0; c < sheet.columnWidths.size() && c < kMaxSheetColumns; ++c)
        xml.Width(c, c, sheet.columnWidths[c]);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const SheetRow& row = sheet.rows[r];
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const SheetCell& cell = row.cells[c];
            // kDecimal only permits a number: 007 in such a cell still becomes a string, while 12
            // in a kText cell stays one.
            if (cell.kind == SheetCell::Kind::kDecimal)
                xml.Cell(r, c, cell.text, row.heading);
            else
                xml.TextCell(r, c, cell.text, row.heading);
        }
    }
}

// Builds and deflates every worksheet, each on a thread of its own (the
// largest takes about half of the time alone), then lays out the archive.
// A failure of a sheet is reported as the first sheet in order that failed,
// as a writer that goes through them one by one would.
std::string WorkbookArchive(const std::vector<std::string>& sheetNames, const std::vector<WorksheetJob>& jobs) {
    // Checked before any thread starts, so an exception here leaves none to join.
    for (const std::string& name : sheetNames) detail::CheckSheetName(name);
    // Both vectors get their full size now because each build writes only to its own index; that
    // is why no lock is needed, and neither may be resized while threads run.
    std::vector<detail::ZipEntry> sheets(jobs.size());
    std::vector<std::exception_ptr> failures(jobs.size());
    const auto build = [&](std::size_t i) {
        try {
            WorksheetXml xml;
            jobs[i].content(xml);
            const std::string part = xml.Finish(jobs[i].view);
            sheets[i] = detail::DeflatedEntry(detail::WorksheetPartName(i + 1), part, detail::kWorkbookDeflateLevel);
        } catch (...) {
            // An exception leaving a thread's function would end the process. Catching here also
            // keeps build(0) from unwinding past threads not yet joined.
            failures[i] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    // Sheet 0 is left to the calling thread, so three jobs start two threads and a single job
    // starts none.
    for (std::size_t i = 1; i < jobs.size(); ++i) {
        try {
            threads.emplace_back(build, i);
        } catch (const std::system_error&) {
            build(i);  // no thread to be had: the sheet is built here
        }
    }
    if (!jobs.empty()) build(0);
    // The results may be read only after every join.
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);

    std::vector<detail::ZipEntry> entries;
    // Six is the number of fixed parts added below; three sheets make nine entries.
    entries.reserve(sheets.size() + 6);
    const auto add = [&](const char* name, const std::string& xml) {
        entries.push_back(detail::DeflatedEntry(name, xml, detail::kWorkbookDeflateLevel));
    };
    add("[Content_Types].xml", detail::ContentTypesXml(jobs.size()));
    add("_rels/.rels", detail::PackageRelsXml());
    add("docProps/core.xml", detail::CorePropertiesXml(UtcNow()));
    add("xl/workbook.xml", detail::WorkbookXml(sheetNames));
    add("xl/_rels/workbook.xml.rels", detail::WorkbookRelsXml(jobs.size()));
    add("xl/styles.xml", detail::StylesXml());
    for (detail::ZipEntry& sheet : sheets) entries.push_back(std::move(sheet));
    return detail::ZipArchive(entries);
}

// sheetNames and jobs must have equal length and order: the workbook part is made from the names,
// its relationships from the job count.
void WriteArchive(const std::string& path, const std::vector<std::string>& sheetNames,
                  const std::vector<WorksheetJob>& jobs) {
    try {
        safe_files::SafeFileWriter file(path);
        file.Write(WorkbookArchive(sheetNames, jobs));
        // Reached only once the whole archive is built and written; an exception earlier skips the
        // commit and leaves the target as it was.
        file.Commit();
    } catch (const safe_files::FileError& error) {
        throw detail::ToWriteError(error);
    } catch (const std::bad_alloc&) {
        // The workbook is built in memory: too large a one is a failed export, as any other.
        throw WriteError(WriteErrorCode::kXlsxLibraryFailed, 0, 0, 0, "内存不足");
    }
}

}  // namespace

void WriteSheetXlsxFile(const std::string& path, const std::string& sheetName, const Sheet& sheet) {
    WriteArchive(path, {sheetName}, {{[&](WorksheetXml& xml) { WriteSheetRows(xml, sheet); }, {.selected = true}}});
}

void WriteXlsxFile(const std::string& path, const XlsxContent& content) {
    std::vector<std::string> names = {kGridSheetName, kLongFormSheetName};
    std::vector<WorksheetJob> jobs;
    jobs.push_back({[&](WorksheetXml& xml) {
                        // Widths that show IDs such as 大鼠-10001 whole (in characters).
                        std::size_t columns = 0;
                        // Rows may differ in length, so the widest one decides both the limit
                        // check and the widths: five columns give column 0 width 8 and columns 1
                        // to 4 width 12.
                        for (const Row& row : content.grid) columns = std::max(columns, row.size());
                        if (columns > kMaxSheetColumns) throw WriteError(WriteErrorCode::kTooManyColumnsForXlsx);
                        if (columns > 0) xml.Width(0, 0, 8);
                        if (columns > 1) xml.Width(1, columns - 1, 12);
                        std::size_t bytes = 0;
                        for (const Row& row : content.grid) {
                            bytes += kRowMarkupBytes;
                            for (const std::string& cell : row) bytes += kCellMarkupBytes + cell.size();
                        }
                        xml.Reserve(bytes);
                        for (std::size_t r = 0; r < content.grid.size(); ++r)
                            for (std::size_t c = 0; c < content.grid[r].size(); ++c) xml.Cell(r, c, content.grid[r][c]);
                    },
                    {.selected = true}});
    jobs.push_back({[&](WorksheetXml& xml) {
                        const std::span<const std::string> others = content.longFormOtherHeadings;
                        // The 3 stands for the group, ID and weight columns that precede the
                        // others.
                        if (others.size() + 3 > kMaxSheetColumns)
                            throw WriteError(WriteErrorCode::kTooManyColumnsForXlsx);
                        xml.Width(0, 0, 8);
                        xml.Width(1, 1, 16);
                        xml.Width(2, 2, 10);
                        std::size_t bytes = 0;
                        for (const LongFormRow& row : content.longForm) {
                            bytes += kRowMarkupBytes + 3 * kCellMarkupBytes + row.group.size() + row.id.size() +
                                     row.weight.size();
                            for (const std::string& cell : row.others) bytes += kCellMarkupBytes + cell.size();
                        }
                        xml.Reserve(bytes);
                        xml.Cell(0, 0, kGroupHeading);
                        xml.Cell(0, 1, kIdHeading);
                        xml.Cell(0, 2, kWeightHeading);
                        // Written as text so that a caption such as 12 doesn't turn into a number.
                        for (std::size_t c = 0; c < others.size(); ++c) xml.TextCell(0, 3 + c, others[c]);
                        // Row 0 holds the headings, so entry r goes to sheet row r + 1.
                        for (std::size_t r = 0; r < content.longForm.size(); ++r) {
                            const LongFormRow& row = content.longForm[r];
                            xml.Cell(r + 1, 0, row.group);
                            xml.Cell(r + 1, 1, row.id);
                            xml.Cell(r + 1, 2, row.weight);
                            // Bounded by both lengths: a row with fewer values leaves its last
                            // columns without cells, and with two headings a third value is not
                            // written.
                            for (std::size_t c = 0; c < others.size() && c < row.others.size(); ++c)
                                xml.Cell(r + 1, 3 + c, row.others[c]);
                        }
                    },
                    {.freezeTopRow = true}});
    // Name and job are added together to keep the lists in step; without record rows the workbook
    // has two sheets.
    if (content.record != nullptr && !content.record->rows.empty()) {
        names.push_back(kRecordSheetName);
        jobs.push_back({[&](WorksheetXml& xml) { WriteSheetRows(xml, *content.record); }, {}});
    }
    WriteArchive(path, names, jobs);
}

}  // namespace roster_io
