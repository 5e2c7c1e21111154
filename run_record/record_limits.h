#pragma once

// What a run of this program can produce at most, and so what a record of it
// can hold: a record beyond these limits was not saved by this program and is
// refused before anything is recomputed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "limits/limits.h"

namespace run_record {

// The window's limits: what the total and group-count boxes accept, and the
// characters (code points) every box and roster cell holds.
inline constexpr std::size_t kMaxRecordSubjects = limits::kMaxSubjects;
inline constexpr std::size_t kMaxRecordGroups = limits::kMaxGroups;
inline constexpr std::size_t kMaxRecordTextChars = limits::kMaxCellChars;

// The largest text as the record's file writes it: a string of control
// characters, each escaped as \u00XX, between its quotes. (A text kept as
// bytes, {"hex": "…"}, counts one character a byte and is smaller.)
inline constexpr std::uint64_t kMaxWrittenTextBytes = 6 * kMaxRecordTextChars + 2;

// An upper bound of the bytes of a record of `subjects` subjects whose every
// text is as long as it can be. Every subject brings six texts at most (ID
// and weight in the roster, the same two in its group, its weight again among
// the partly read weights and among the weights that are not numbers), the
// run seven of its own (tolerance, total, group count, date, program
// version, the two digests); the rows, members, groups and figures around
// them take less than 2048 bytes a subject (about 1000 today) and 4096 in
// all. A member added to the record must be counted here.
constexpr std::uint64_t LargestRecordBytes(std::uint64_t subjects) {
    return 4096 + 7 * kMaxWrittenTextBytes + subjects * (2048 + 6 * kMaxWrittenTextBytes);
}

// The columns a design can have (design_json.h checks a design against it).
inline constexpr std::uint64_t kMaxRecordDesignColumns = 64;

// The same bound for a record of a run made with a design of
// kMaxRecordDesignColumns columns: the design brings two texts a column
// (caption, tolerance); every subject its cell of every column, and at most
// two texts more a column (a measure lists a cell among its partly read and
// its not-a-number cells, a stratum's name lists the stratum's texts, one a
// stratum column, and there are no more strata than subjects); each measure's
// figures take less than 2048 bytes a subject, as the weight's do.
constexpr std::uint64_t LargestDesignedRecordBytes(std::uint64_t subjects) {
    constexpr std::uint64_t kColumns = kMaxRecordDesignColumns;
    return LargestRecordBytes(subjects) + 2 * kColumns * kMaxWrittenTextBytes +
           subjects * (2048 * kColumns + 3 * kColumns * kMaxWrittenTextBytes);
}

// A file up to this size is read whatever memory the machine has left; a
// larger one (a record of long texts) only when the memory it takes to read
// and verify is available.
inline constexpr std::uint64_t kAlwaysReadableRecordBytes = 64u * 1024u * 1024u;

// Reading a record and verifying it holds the file's bytes, the parsed
// document, the record, the record written again for its digest, and the
// run's copy of the roster: about this many times the file's size at most.
inline constexpr std::uint64_t kReadingCostPerFileByte = 8;

// The memory the system says is available now, in bytes, or none when it
// cannot tell.
std::optional<std::uint64_t> AvailableMemoryBytes();

// The largest record file that may be read with `available` bytes of memory
// (none: not known): what RecordSizeRefusal accepts.
std::uint64_t ReadableRecordBytes(std::optional<std::uint64_t> available);

// Empty when a record file of `bytes` bytes may be read: within the largest
// record and, above kAlwaysReadableRecordBytes, with the memory to read it
// (`available`, when known). Otherwise the reason, one Chinese line.
std::string RecordSizeRefusal(std::uint64_t bytes, std::optional<std::uint64_t> available);

}  // namespace run_record
