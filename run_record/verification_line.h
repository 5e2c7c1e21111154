#pragma once

// The one line the verification of a record file ends with, for the window's
// message box and the command line alike.

#include <filesystem>
#include <string>

#include "run_record/verify_record.h"
#include "run_record/verify_search.h"

namespace run_record {

enum class VerificationVerdict : std::uint8_t {
    kAgrees,     // the recomputation gives the recorded groups
    kDiffers,    // it does not: the line says where it first differs
    kRefused,    // the file is no record this program accepts (or memory ran out)
    kCancelled,  // stopped through VerificationWatch::cancel: no verdict
};

struct VerificationReport {
    VerificationVerdict verdict = VerificationVerdict::kRefused;
    std::string line;  // UTF-8
    // The file was a best-of-N search's record (then the whole search may be
    // asked to be made again); false for a file refused.
    bool searchRecord = false;
};

// Loads the record file and verifies it. `shownName` names the file in the
// line of a refusal: "无法核对“run.json”：…" (cannot verify "run.json": …).
// Never throws for a file's contents; `watch` may be empty.
VerificationReport VerifyRecordFileReport(const std::filesystem::path& path, const std::string& shownName,
                                          const VerificationWatch& watch, const Sha256Function& sha256);
// The same, a best-of-N search's record checked as `how` asks (VerifySearchRecord).
VerificationReport VerifyRecordFileReport(const std::filesystem::path& path, const std::string& shownName,
                                          const VerificationWatch& watch, const Sha256Function& sha256,
                                          const SearchVerifying& how);

// "无法核对“name”：reason"
std::string RefusalLine(const std::string& shownName, const std::string& reason);

}  // namespace run_record
