/*
 * Writes the tables of a blinded run and builds its long form with codes. CodedLongForm only
 * builds a table, WriteTableFile picks the format from the file name, and WriteBlindFiles uses it
 * for the key and then the coded list. Write failures become a message on err and a false result
 * instead of an exception.
 */
#include "cli/blind_outputs.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "roster_io/csv_writers.h"
#include "roster_io/errors.h"
#include "roster_io/file_io.h"
#include "roster_io/xlsx_writer.h"
#include "run_record/blind_key.h"

namespace grouping_cli {

namespace {

constexpr const char* kCodeHeading = "编码";        // code
constexpr const char* kKeySheetName = "钥匙";       // the key
constexpr const char* kListSheetName = "编码名单";  // the coded list

bool IsXlsx(const std::string& path) {
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.ends_with(".xlsx");
}

}  // namespace

roster_io::TextTable CodedLongForm(const std::vector<roster_io::LongFormRow>& rows,
                                   const std::vector<std::string>& otherHeadings, const core::CodeAssignment& codes) {
    // Pairs of pointers, so sorting moves no rows; they point into codes and rows, which must stay
    // unchanged until the table is built.
    std::vector<std::pair<const std::string*, const roster_io::LongFormRow*>> coded;
    coded.reserve(rows.size());
    for (const roster_io::LongFormRow& row : rows) {
        // The group is a number from 1 held as text: "3" reads the code at index 2. Text without a
        // number makes stoul throw, and a group without a code makes at() throw, "0" included,
        // since it wraps to a huge index.
        const std::size_t group = static_cast<std::size_t>(std::stoul(row.group));
        coded.emplace_back(&codes.codeOfGroup.at(group - 1), &row);
    }
    // Stability keeps the members of one code in the order in which they came.
    std::stable_sort(coded.begin(), coded.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    roster_io::TextTable table;
    table.reserve(rows.size() + 1);
    roster_io::Row& heading =
        table.emplace_back(roster_io::Row{kCodeHeading, roster_io::kIdHeading, roster_io::kWeightHeading});
    heading.insert(heading.end(), otherHeadings.begin(), otherHeadings.end());
    for (const auto& [code, row] : coded) {
        roster_io::Row& line = table.emplace_back(roster_io::Row{*code, row->id, row->weight});
        // A row with fewer extra cells than headings is filled up with empty ones, so every line
        // has 3 + otherHeadings.size() cells.
        for (std::size_t c = 0; c < otherHeadings.size(); ++c)
            line.push_back(c < row->others.size() ? row->others[c] : "");
    }
    return table;
}

bool WriteTableFile(const std::string& path, const std::string& sheetName, const roster_io::Sheet& sheet,
                    std::ostream& err) {
    // Only WriteError is turned into a message; other exceptions pass to the caller.
    try {
        if (IsXlsx(path))
            roster_io::WriteSheetXlsxFile(path, sheetName, sheet);
        else
            roster_io::WriteTextFile(path, roster_io::WriteCsv(run_record::SheetTexts(sheet)));
    } catch (const roster_io::WriteError& error) {
        err << "无法保存文件“" << path << "”：" << error.what() << '\n';  // cannot save the file
        return false;
    }
    return true;
}

bool WriteBlindFiles(const BlindOptions& options, const run_record::RunRecord& record,
                     const run_record::PlanParts& parts, std::ostream& err) {
    bool written = true;
    std::error_code unknown;
    // symlink_status does not follow links, so a link to nowhere counts as existing. A failed
    // query gives a type other than not_found and therefore refuses too. Returning here leaves the
    // coded list unwritten as well.
    if (options.keyPath && parts.key &&
        std::filesystem::symlink_status(*options.keyPath, unknown).type() != std::filesystem::file_type::not_found) {
        // A key replaced is a blinding nobody can lift: an existing file is never written over.
        err << "钥匙文件“" << *options.keyPath << "”已存在：为免覆盖另一次分组的钥匙，请换一个文件名或先移走它" << '\n';
        return false;
    }
    if (options.keyPath && parts.key) {
        written = WriteTableFile(*options.keyPath, kKeySheetName, run_record::KeySheet(*parts.key), err);
    }
    if (options.codedListPath && parts.codes) {
        const roster_io::Sheet list = run_record::CodedListSheet(record, *parts.codes, CodedListOrderOf(options));
        // The call stands before && written, so the list is still written after the key has
        // failed, and the earlier failure still shows in the result.
        written = WriteTableFile(*options.codedListPath, kListSheetName, list, err) && written;
    }
    return written;
}

}  // namespace grouping_cli
