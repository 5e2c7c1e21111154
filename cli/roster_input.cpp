#include "cli/roster_input.h"

#include <cerrno>

#include "roster_io/block_reader.h"
#include "roster_io/errors.h"
#include "roster_io/file_io.h"
#include "limits/limits.h"

namespace grouping_cli {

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
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > limits::kMaxInputBytes) {
            throw roster_io::ReadError(roster_io::ReadErrorCode::kInputTooLarge, 0, 0,
                                       static_cast<std::int64_t>(limits::kMaxInputBytes));
        }
    }
    if (in.bad()) throw roster_io::ReadError(roster_io::ReadErrorCode::kCannotOpenFile, 0, 0, 0, EIO);
    return bytes;
}

}  // namespace

std::string ShownRosterName(const std::string& path) { return path == kStandardInputName ? "标准输入" : path; }

RosterInput ReadRosterInput(const std::string& path, std::istream& standardInput) {
    roster_io::Block block;
    try {
        const roster_io::ReadOptions options;  // every column kept
        const std::string bytes = path == kStandardInputName ? ReadAll(standardInput) : roster_io::ReadFileBytes(path);
        block = roster_io::ReadBlockFromBytes(bytes, options);
    } catch (const roster_io::ReadError& error) {
        throw Refusal(path, error.what());
    }
    if (block.DataRowCount() == 0) throw Refusal(path, "文件中没有受试对象");  // no subjects in the file
    const std::size_t first = block.hasHeading ? 1 : 0;
    RosterInput roster;
    const std::size_t width = block.Width();
    if (width > 2) {
        roster.otherHeadings.resize(width - 2);
        if (block.hasHeading) {
            roster_io::Row& heading = block.rows.front();
            for (std::size_t c = 2; c < heading.size(); ++c) roster.otherHeadings[c - 2] = std::move(heading[c]);
        }
    }
    roster.entries.reserve(block.DataRowCount());
    roster.others.reserve(block.DataRowCount());
    roster.fileLines.reserve(block.DataRowCount());
    for (std::size_t i = first; i < block.rows.size(); ++i) {
        roster_io::Row& fields = block.rows[i];
        roster_io::RosterEntry& entry = roster.entries.emplace_back();
        if (!fields.empty()) entry.id = std::move(fields[0]);
        if (fields.size() > 1) entry.weight = std::move(fields[1]);
        std::vector<std::string>& others = roster.others.emplace_back();
        for (std::size_t c = 2; c < fields.size(); ++c) others.push_back(std::move(fields[c]));
        roster.fileLines.push_back(block.firstLines[i]);
    }
    return roster;
}

}  // namespace grouping_cli
