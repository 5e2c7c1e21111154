#pragma once

// The record saved as a small JSON file, and read back strictly.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "run_record/run_record.h"

namespace run_record {

// The file's "format" and "version" members.
inline constexpr const char* kRecordFormatName = "subject-grouping-run-record";
inline constexpr int kRecordFormatVersion = 1;

// Larger files are refused before they are parsed (a record of 10,000
// subjects takes about 1.5 MB).
inline constexpr std::size_t kMaxRecordFileBytes = 64u * 1024u * 1024u;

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
// (recomputed with `sha256`), the groups against the roster and the dealing
// order, the counts, the values against their texts, and the figures against
// the groups. Throws RecordError on the first fault found.
RunRecord ParseRecord(std::string_view text, const Sha256Function& sha256);

}  // namespace run_record
