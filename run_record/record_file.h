#pragma once

// The record saved as a small JSON file, and read back strictly.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "run_record/record_limits.h"
#include "run_record/recorded_run.h"

namespace run_record {

// The file's "format" and "version" members.
inline constexpr const char* kRecordFormatName = "subject-grouping-run-record";
// Version 2 adds "weightReading" and keeps the figures of the weights as
// typed beside those the balance test counted; version 3, written only for a
// run made with a design, adds the design, each roster row's cells of its
// columns and the design's figures (record_design.h); version 4, written only
// for a best-of-N search, adds the search's chosen attempt and its scores
// (record_search.h). A run without a design is still recorded in version 2,
// byte for byte as before; versions 1 to 3 still read.
inline constexpr int kRecordFormatVersion = 4;
inline constexpr int kOldestRecordFormatVersion = 1;

// Larger files are refused before they are parsed: the largest record the
// window's limits allow (10,000 subjects, a design of 64 columns, every text
// of 32767 characters; a record of 10,000 subjects with short IDs takes about
// 1.5 MB).
static_assert(sizeof(std::size_t) >= 8, "records beyond 4 GB are read whole");
inline constexpr std::size_t kMaxRecordFileBytes = LargestDesignedRecordBytes(kMaxRecordSubjects);

// A record file that cannot be accepted. what() is a Chinese sentence (UTF-8)
// naming what is wrong, meant to be shown to the user as it is.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The JSON text of the record (UTF-8; a text that is not valid UTF-8 is kept
// byte for byte as {"hex": "..."} instead of a string). Parsing it back gives
// the same record.
std::string SaveRecord(const RunRecord& record);

// Reads a saved record and checks it throughout: format name and version,
// every member present with its type and no other, the roster's SHA-256
// and the content's SHA-256 (recomputed with `sha256`), the groups against the roster and the dealing
// order, the counts, the values against their texts, and the figures against
// the groups. Throws RecordError on the first fault found.
RunRecord ParseRecord(std::string_view text, const Sha256Function& sha256);

// SaveRecord written to a new file beside `path` and then renamed over it
// (safe_files::SafeFileWriter), so that a failed write never leaves a half
// record under the name. Throws RecordError naming the file and the reason
// when it cannot be written.
void SaveRecordFile(const std::filesystem::path& path, const RunRecord& record);

// ParseRecord of the file's contents; a file larger than kMaxRecordFileBytes,
// anything but a regular file (a folder, a named pipe, a device), or one too
// large for the memory available (RecordSizeRefusal), is refused before it is
// read. Throws RecordError.
RunRecord LoadRecordFile(const std::filesystem::path& path, const Sha256Function& sha256);

}  // namespace run_record
