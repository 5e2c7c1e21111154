#pragma once

// The key of a blinded allocation: which code is which group and which
// treatment. It is saved on its own (CSV or XLSX, with a warning line) for
// the one who keeps it; the record holds only the SHA-256 of its canonical
// bytes, so that a record and a key file can be checked to belong together.
//
// Canonical bytes: each of the following as a netstring (byte length in
// ASCII decimal, ":", the bytes, ","), in this order:
//   "subject-grouping-key", "1",
//   the record's rosterSha256, dateTime, runNumber, seedAtStart (decimal),
//   the key's salt, the group count G,
//   then for g = 1 … G: g, group g's code, group g's treatment name.
// The salt (32 lowercase hexadecimal digits, fresh from the operating system
// for every key) keeps the record's digest from confirming a guessed key:
// without it, trying the few orders of known treatment names would unblind.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/blind_codes.h"
#include "core/treatment_plan.h"
#include "roster_io/sheet.h"
#include "roster_io/text_table.h"
#include "run_record/recorded_run.h"

namespace run_record {

struct KeyEntry {
    std::string code;
    std::int32_t group = 0;  // from 1
    std::string treatment;   // TreatmentName: the named treatment or 1组, 2组, …
    bool operator==(const KeyEntry&) const = default;
};

struct BlindKey {
    // Of the record the key belongs to.
    std::string rosterSha256;
    std::string dateTime;
    std::int64_t runNumber = 0;
    std::uint32_t seedAtStart = 0;
    std::string salt;
    core::StudyDetails study;       // shown in the file, not hashed (the record keeps it)
    std::vector<KeyEntry> entries;  // in code order (as sorted texts)
    bool operator==(const BlindKey&) const = default;
};

// The warning line the key file starts with.
inline constexpr const char* kKeyWarning =
    "警告：这是盲法编码的揭盲钥匙（编码→组别→处理）。揭盲之前请单独保管，勿交给给药、饲养或测量的人员。";

// A fresh salt from the operating system (getrandom): 32 hexadecimal digits.
// Throws std::runtime_error when the system gives none.
std::string FreshKeySalt();

// The key of a run's record with its codes and plan; entries sorted by code.
BlindKey MakeKey(const RunRecord& record, const core::CodeAssignment& codes, const core::TreatmentPlan& plan,
                 const std::string& salt);

std::string KeyCanonicalBytes(const BlindKey& key);

// Lowercase hexadecimal SHA-256 of KeyCanonicalBytes.
std::string KeySha256(const BlindKey& key, const Sha256Function& sha256);

// The key file's table: the warning, the study, the record's identity and
// the salt as caption / value rows, then 编码 / 组别 / 处理 and one row a code.
roster_io::Sheet KeySheet(const BlindKey& key);

// A key file's table read back (CSV or XLSX cells as texts). Throws
// KeyFileError naming what is missing or malformed.
BlindKey ReadKeyTable(const roster_io::TextTable& table);

class KeyFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why the key does not belong to the record, in Chinese, or empty when it
// does: the record not blinded, another roster, another run, codes other
// than those the record's draw gives, a digest other than the record's.
std::string KeyRefusal(const RunRecord& record, const BlindKey& key, const Sha256Function& sha256);

// Reads a key file (CSV as this program writes it, or XLSX), through
// safe_files. Throws KeyFileError naming the file and the reason.
BlindKey LoadKeyFile(const std::string& path);

}  // namespace run_record
