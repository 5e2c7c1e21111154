/*
 * Turns a roster file or standard input into subject rows. ReadRosterInput gathers the bytes, has
 * roster_io parse the chosen sheet into a block, then moves the block's fields into IDs, weights
 * and further columns. A ReadError from reading or parsing is rethrown as a RosterInputError that
 * names the input. `rows` and `fileLines` grow together, so one index serves both.
 */
#include "cli/roster_input.h"

#include <cerrno>

#include "limits/limits.h"
#include "roster_io/block_reader.h"
#include "roster_io/errors.h"
#include "roster_io/file_io.h"
#include "roster_io/workbook_reader.h"

namespace grouping_cli {

std::string ShownRosterName(const std::string& path) { return path == kStandardInputName ? "标准输入" : path; }

namespace {

constexpr const char* kOpening = "无法打开名单文件";  // cannot open the roster file

RosterInputError Refusal(const std::string& path, const std::string& reason) {
    return RosterInputError(std::string(kOpening) + "“" + ShownRosterName(path) + "”：" + reason);
}

// All of the stream, refused once it holds more than a roster file may.
std::string ReadAll(std::istream& in) {
    std::string bytes;
    char chunk[1 << 16];
    while (in.good()) {
        in.read(chunk, sizeof chunk);
        // The last read usually comes up short and sets the fail bit, yet gcount still counts its
        // bytes; they must be appended before the loop tests the stream again.
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Testing after each chunk stops an endless input at no more than one chunk (65536 bytes)
        // over the limit.
        if (bytes.size() > limits::kMaxInputBytes) {
            throw roster_io::ReadError(roster_io::ReadErrorCode::kInputTooLarge, 0, 0,
                                       static_cast<std::int64_t>(limits::kMaxInputBytes));
        }
    }
    // Reaching the end is normal; only the bad bit means that reading failed.
    if (in.bad()) throw roster_io::ReadError(roster_io::ReadErrorCode::kCannotOpenFile, 0, 0, 0, EIO);
    return bytes;
}

// A sheet given by name, or else by its place from 1.
roster_io::Block ReadSheet(const std::string& bytes, const std::string& fileName, const std::string& sheet,
                           const roster_io::ReadOptions& options) {
    // The name is tried first, so a sheet called "2" wins over the second sheet.
    try {
        return roster_io::ReadRosterBytes(bytes, fileName, roster_io::SheetChoice::ByName(sheet), options);
    } catch (const roster_io::ReadError& error) {
        // Five digits at most keep stoul within range. Zero is ruled out before 1 is subtracted:
        // "3" reads index 2, while "0" rethrows the original error.
        const bool place =
            !sheet.empty() && sheet.size() <= 5 && sheet.find_first_not_of("0123456789") == std::string::npos;
        if (error.code() != roster_io::ReadErrorCode::kNoSuchSheet || !place || std::stoul(sheet) == 0) throw;
        return roster_io::ReadRosterBytes(bytes, fileName, roster_io::SheetChoice::ByIndex(std::stoul(sheet) - 1),
                                          options);
    }
}

}  // namespace

RosterInput ReadRosterInput(const std::string& path, std::istream& standardInput,
                            const std::optional<std::string>& sheet) {
    roster_io::Block block;
    try {
        const roster_io::ReadOptions options;  // every column kept
        const bool fromInput = path == kStandardInputName;
        const std::string bytes = fromInput ? ReadAll(standardInput) : roster_io::ReadFileBytes(path);
        // Standard input has no name: its bytes alone tell a workbook.
        const std::string fileName = fromInput ? std::string() : path;
        if (!sheet) {
            block = roster_io::ReadRosterBytes(bytes, fileName, roster_io::SheetChoice::First(), options);
        } else if (roster_io::KindOfRosterFile(bytes, fileName) != roster_io::FileKind::kWorkbook) {
            // --sheet names a worksheet, and a text file has none
            throw Refusal(path, "不是工作簿，没有工作表“" + *sheet + "”（--sheet 只用于 XLSX、ODS 文件）");
        } else {
            block = ReadSheet(bytes, fileName, *sheet, options);
        }
    } catch (const roster_io::ReadError& error) {
        throw Refusal(path, error.what());
    }
    if (block.DataRowCount() == 0) throw Refusal(path, "文件中没有受试对象");  // no subjects in the file
    const std::size_t first = block.hasHeading ? 1 : 0;
    RosterInput roster;
    const std::size_t width = block.Width();
    // A width of 5 gives 3 further headings. They are sized by the widest line, so a shorter
    // heading line leaves the remaining ones empty.
    if (width > 2) {
        roster.otherHeadings.resize(width - 2);
        if (block.hasHeading) {
            roster_io::Row& heading = block.rows.front();
            for (std::size_t c = 2; c < heading.size(); ++c) roster.otherHeadings[c - 2] = std::move(heading[c]);
        }
    }
    roster.rows.reserve(block.DataRowCount());
    roster.fileLines.reserve(block.DataRowCount());
    // firstLines runs parallel to block.rows with the heading included, so both take the same `i`,
    // which starts at 1 when there is a heading.
    for (std::size_t i = first; i < block.rows.size(); ++i) {
        roster_io::Row& fields = block.rows[i];
        core::RosterRow& row = roster.rows.emplace_back();
        if (!fields.empty()) row.id = std::move(fields[0]);
        if (fields.size() > 1) row.weight = std::move(fields[1]);
        for (std::size_t c = 2; c < fields.size(); ++c) row.further.push_back(std::move(fields[c]));
        roster.fileLines.push_back(block.firstLines[i]);
    }
    return roster;
}

}  // namespace grouping_cli
