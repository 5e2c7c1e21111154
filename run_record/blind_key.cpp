/*
 * Makes the key of a blinded run, lays it out as a table, reads such a table back and checks it
 * against a run record. On the way out, a salt from FreshKeySalt goes into MakeKey, and KeySheet
 * turns the key into rows. On the way in, LoadKeyFile hands the file's first sheet to
 * ReadKeyTable, which checks form only; whether the key belongs to a record is decided by
 * KeyRefusal. KeySheet and ReadKeyTable share the captions and must keep the same row order, and
 * the digest rests on KeyCanonicalBytes.
 */
#include "run_record/blind_key.h"

#include <algorithm>
#include <charconv>

#include "core/system_seed.h"
#include "roster_io/errors.h"
#include "roster_io/workbook_reader.h"
#include "run_record/record_writer.h"
#include "safe_files/file_error.h"
#include "safe_files/regular_file_reader.h"

namespace run_record {

namespace {

// The key file's captions.
constexpr const char* kStudyName = "研究名称";        // the study's name or number
constexpr const char* kOperator = "操作者";           // operator
constexpr const char* kRemarks = "备注";              // remarks
constexpr const char* kDateTime = "运行时间";         // when the run ended
constexpr const char* kRunNumber = "运行序号";        // which run since the start
constexpr const char* kSeedAtStart = "起始随机种子";  // the seed the run began from
constexpr const char* kRosterDigest = "名单SHA-256";  // the record's roster digest
constexpr const char* kSalt = "钥匙随机值";           // the key's salt
constexpr const char* kCodeHeading = "编码";
constexpr const char* kGroupHeading = "组别";
constexpr const char* kTreatmentHeading = "处理";

constexpr std::size_t kSaltDigits = 32;
// A key file is a page of text: far below this.
constexpr std::size_t kMaxKeyFileBytes = 64u << 20;

// The length counts bytes, not characters, and keeps neighbouring fields apart: "ab", "c" gives
// "2:ab,1:c," while "a", "bc" gives "1:a,2:bc,".
void AppendNetstring(std::string& out, std::string_view text) {
    out.append(std::to_string(text.size())).append(":").append(text).append(",");
}

roster_io::SheetRow Row(std::initializer_list<std::string> texts, bool heading = false) {
    roster_io::SheetRow row;
    for (const std::string& text : texts) row.cells.push_back({text, roster_io::SheetCell::Kind::kText});
    row.heading = heading;
    return row;
}

[[noreturn]] void Refuse(const std::string& message) { throw KeyFileError(message); }

// Rows may be shorter than the table is wide; a missing cell reads as empty, so callers need no
// bounds check of their own.
std::string Cell(const roster_io::Row& row, std::size_t column) {
    return column < row.size() ? row[column] : std::string();
}

bool IsLowerHex(std::string_view text, std::size_t digits) {
    return text.size() == digits && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The whole text must be a number that fits the type: "12a" fails because parsing ends before the
// "a", and "4294967296" fails for a 32-bit seed. Signs are refused up front, since from_chars
// would accept a minus for signed types.
template <typename Integer>
bool ReadDecimal(const std::string& text, Integer& value) {
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string FreshKeySalt() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string salt;
    for (int part = 0; part < 4; ++part) {
        const std::optional<std::uint32_t> value = core::SystemSeed();
        if (!value) throw std::runtime_error("无法从操作系统取得随机数");  // no random value from the system
        // Highest four bits first, with leading zeros kept: 0x1A becomes "0000001a". Four values
        // of eight digits thus give exactly the kSaltDigits that ReadKeyTable demands.
        for (int shift = 28; shift >= 0; shift -= 4) salt += kDigits[(*value >> shift) & 15];
    }
    return salt;
}

BlindKey MakeKey(const RunRecord& record, const core::CodeAssignment& codes, const core::TreatmentPlan& plan,
                 const std::string& salt) {
    BlindKey key;
    key.rosterSha256 = record.rosterSha256;
    key.dateTime = record.dateTime;
    key.runNumber = record.runNumber;
    key.seedAtStart = record.parameters.seedAtStart;
    key.salt = salt;
    key.study = plan.study;
    for (std::size_t g = 0; g < codes.codeOfGroup.size(); ++g) {
        // codeOfGroup is indexed from 0 while groups are numbered from 1.
        const auto group = static_cast<std::int32_t>(g + 1);
        key.entries.push_back({codes.codeOfGroup[g], group, core::TreatmentName(plan, group)});
    }
    std::sort(key.entries.begin(), key.entries.end(),
              [](const KeyEntry& a, const KeyEntry& b) { return a.code < b.code; });
    return key;
}

std::string KeyCanonicalBytes(const BlindKey& key) {
    // Sorted through pointers, so the key itself keeps its order. Because groups decide the order
    // here, a key whose rows were rearranged in the file still gives the same digest.
    std::vector<const KeyEntry*> byGroup;
    for (const KeyEntry& entry : key.entries) byGroup.push_back(&entry);
    std::sort(byGroup.begin(), byGroup.end(), [](const KeyEntry* a, const KeyEntry* b) { return a->group < b->group; });
    std::string out;
    // These two constants and the order of the fields are part of what is hashed. Changing either
    // gives other digests, and KeyRefusal would then turn down keys whose digest is already in a
    // record.
    AppendNetstring(out, "subject-grouping-key");
    AppendNetstring(out, "1");
    AppendNetstring(out, key.rosterSha256);
    AppendNetstring(out, key.dateTime);
    AppendNetstring(out, std::to_string(key.runNumber));
    AppendNetstring(out, std::to_string(key.seedAtStart));
    AppendNetstring(out, key.salt);
    AppendNetstring(out, std::to_string(byGroup.size()));
    for (const KeyEntry* entry : byGroup) {
        AppendNetstring(out, std::to_string(entry->group));
        AppendNetstring(out, entry->code);
        AppendNetstring(out, entry->treatment);
    }
    return out;
}

std::string KeySha256(const BlindKey& key, const Sha256Function& sha256) {
    return detail::Sha256Hex(KeyCanonicalBytes(key), sha256);
}

roster_io::Sheet KeySheet(const BlindKey& key) {
    roster_io::Sheet sheet;
    // ReadKeyTable finds the warning and the eight caption rows by position, so a row added or
    // moved here must be changed there as well.
    sheet.rows.push_back(Row({kKeyWarning}, true));
    sheet.rows.push_back(Row({kStudyName, key.study.name}));
    sheet.rows.push_back(Row({kOperator, key.study.operatorName}));
    sheet.rows.push_back(Row({kRemarks, key.study.remarks}));
    sheet.rows.push_back(Row({kDateTime, key.dateTime}));
    sheet.rows.push_back(Row({kRunNumber, std::to_string(key.runNumber)}));
    sheet.rows.push_back(Row({kSeedAtStart, std::to_string(key.seedAtStart)}));
    sheet.rows.push_back(Row({kRosterDigest, key.rosterSha256}));
    sheet.rows.push_back(Row({kSalt, key.salt}));
    sheet.rows.push_back(Row({}));
    sheet.rows.push_back(Row({kCodeHeading, kGroupHeading, kTreatmentHeading}, true));
    for (const KeyEntry& entry : key.entries)
        sheet.rows.push_back(Row({entry.code, std::to_string(entry.group), entry.treatment}));
    sheet.columnWidths = {14, 16, 24};
    return sheet;
}

BlindKey ReadKeyTable(const roster_io::TextTable& table) {
    // "not a key file of this program (no warning line / caption "…")"
    if (table.empty() || Cell(table[0], 0) != kKeyWarning) Refuse("文件不是本程序保存的盲法钥匙（没有开头的警告行）。");
    const char* captions[] = {kStudyName, kOperator,    kRemarks,      kDateTime,
                              kRunNumber, kSeedAtStart, kRosterDigest, kSalt};
    std::string values[std::size(captions)];
    for (std::size_t i = 0; i < std::size(captions); ++i) {
        if (table.size() <= i + 1 || Cell(table[i + 1], 0) != captions[i]) {
            Refuse(std::string("钥匙文件第") + std::to_string(i + 2) + "行应为“" + captions[i] +
                   "”。");  // line N should be
        }
        values[i] = Cell(table[i + 1], 1);
    }
    BlindKey key;
    key.study = {values[0], values[1], values[2]};
    key.dateTime = values[3];
    if (!ReadDecimal(values[4], key.runNumber)) Refuse("钥匙文件中的“运行序号”不是整数。");        // not a whole number
    if (!ReadDecimal(values[5], key.seedAtStart)) Refuse("钥匙文件中的“起始随机种子”不是整数。");  // not a whole number
    key.rosterSha256 = values[6];
    key.salt = values[7];
    // Capitals are refused too: KeyRefusal compares this digest with the record's as plain text,
    // where "A" and "a" differ.
    if (!IsLowerHex(key.rosterSha256, 64)) Refuse("钥匙文件中的“名单SHA-256”无效。");  // invalid
    if (!IsLowerHex(key.salt, kSaltDigits)) Refuse("钥匙文件中的“钥匙随机值”无效。");  // invalid
    // Row 9, the first after the warning and eight captions, is the blank row KeySheet writes. The
    // loop below accepts none or several such rows, as long as each has at most one cell and that
    // cell is empty.
    std::size_t line = std::size(captions) + 1;
    while (line < table.size() && Cell(table[line], 0).empty() && table[line].size() <= 1) ++line;
    if (line >= table.size() || Cell(table[line], 0) != kCodeHeading || Cell(table[line], 1) != kGroupHeading ||
        Cell(table[line], 2) != kTreatmentHeading) {
        Refuse("钥匙文件缺少“编码、组别、处理”表。");  // the code / group / treatment table is missing
    }
    for (++line; line < table.size(); ++line) {
        const roster_io::Row& row = table[line];
        if (std::all_of(row.begin(), row.end(), [](const std::string& cell) { return cell.empty(); })) continue;
        KeyEntry entry;
        entry.code = Cell(row, 0);
        entry.treatment = Cell(row, 2);
        // A code and a group from 1 up are required, but an empty treatment is accepted. Repeated
        // codes or groups are not looked for here; KeyRefusal finds them.
        if (entry.code.empty() || !ReadDecimal(Cell(row, 1), entry.group) || entry.group < 1) {
            // "line N of the key file is not a code, a group number and a treatment"
            Refuse("钥匙文件第" + std::to_string(line + 1) + "行不是“编码、组别、处理”。");
        }
        // Entries stay in file order and are not sorted again; neither the checks in KeyRefusal
        // nor the digest depends on it.
        key.entries.push_back(std::move(entry));
    }
    if (key.entries.empty()) Refuse("钥匙文件中没有编码。");  // no codes
    return key;
}

std::string KeyRefusal(const RunRecord& record, const BlindKey& key, const Sha256Function& sha256) {
    if (!record.plan || !record.plan->blinding) return "记录没有采用盲法编码，没有对应的钥匙。";  // not blinded
    // The checks run from the coarsest mismatch to the finest, so the reason returned is the most
    // telling one: a key from another roster is named as such, not as a wrong digest.
    if (key.rosterSha256 != record.rosterSha256) {
        return "钥匙属于另一份名单的分组（名单SHA-256不同），不是这份记录的钥匙。";  // another roster
    }
    if (key.dateTime != record.dateTime || key.runNumber != record.runNumber ||
        key.seedAtStart != record.parameters.seedAtStart) {
        // "the key belongs to another run (made at …, run N, seed S)"
        return "钥匙属于另一次分组（运行时间" + key.dateTime + "，第" + std::to_string(key.runNumber) +
               "次分组，起始随机种子" + std::to_string(key.seedAtStart) + "），不是这份记录的钥匙。";
    }
    const RecordedBlinding& blinding = *record.plan->blinding;
    // The record does not supply the codes directly; they are drawn again from its coding, group
    // count and draw seed, so the same inputs must keep giving the same codes.
    const core::CodeAssignment codes =
        core::AssignCodes(blinding.coding, record.parameters.groupCount, blinding.drawSeed);
    std::vector<bool> seen(codes.codeOfGroup.size(), false);
    for (const KeyEntry& entry : key.entries) {
        const std::int32_t group = codes.GroupOf(entry.code);
        // Group 0 must be tested first, since group - 1 would otherwise index before the start of
        // seen. The last test catches a group listed twice.
        if (group == 0 || group != entry.group || seen[static_cast<std::size_t>(group - 1)]) {
            // "code X of group G in the key is not the code the record's draw gives that group"
            return "钥匙中编码“" + entry.code + "”对应第" + std::to_string(entry.group) + "组，与记录重算的编码不符。";
        }
        seen[static_cast<std::size_t>(group - 1)] = true;
    }
    // Together with the loop this demands each group exactly once. With three groups, rows for 1,
    // 2, 2 fail at the third row, while rows for 1, 2 pass the loop and leave seen[2] false.
    if (std::find(seen.begin(), seen.end(), false) != seen.end()) {
        return "钥匙缺少某些组的编码，与记录不符。";  // some groups' codes are missing
    }
    // Treatment names and the salt are covered by this check alone. The study's name, operator and
    // remarks are not hashed, so a change to them does not make the key refused.
    if (KeySha256(key, sha256) != blinding.keySha256) {
        // "the key's SHA-256 is not the one in the record: the key was edited after saving"
        return "钥匙的SHA-256与记录中的不符：钥匙在保存后被改动过（如处理名称）。";
    }
    return {};
}

BlindKey LoadKeyFile(const std::string& path) {
    const std::string named = "钥匙文件“" + path + "”：";  // key file "…":
    std::string bytes;
    try {
        // Files over 64 MiB are not accepted.
        bytes = safe_files::ReadRegularFile(path, kMaxKeyFileBytes);
    } catch (const safe_files::FileError& error) {
        Refuse(named + "无法打开：" + error.what() + "。");  // cannot open
    }
    try {
        const roster_io::Block block = roster_io::ReadRosterBytes(bytes, path, roster_io::SheetChoice::First());
        return ReadKeyTable(block.rows);
    } catch (const roster_io::ReadError& error) {
        // ReadKeyTable does not know the path, so its messages and the reader's are thrown again
        // with the file named in front. An exception thrown inside one handler is not caught by
        // the next, so the name is added once.
        Refuse(named + error.what());
    } catch (const KeyFileError& error) {
        Refuse(named + error.what());
    }
}

}  // namespace run_record
