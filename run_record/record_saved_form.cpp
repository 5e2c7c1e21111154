#include "run_record/record_saved_form.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/utf8.h"
#include "run_record/figures_text.h"
#include "run_record/json_text.h"
#include "run_record/plan_json.h"
#include "run_record/record_checks.h"
#include "run_record/record_design.h"
#include "run_record/record_file.h"
#include "run_record/record_reading.h"
#include "run_record/record_search.h"
#include "run_record/record_writer.h"
#include "run_record/run_record.h"

namespace run_record::detail {

namespace {

// The text is not laid out exactly as saved: the full reading decides.
struct NotSavedForm {};

// How the writer lays out what lies between the header and the figures
// (record_writer.cpp), and how the record ends after them.
constexpr std::string_view kRosterOpen = ",\n\t\"roster\": [";
constexpr std::string_view kFirstRow = "\n\t\t{\"row\": ";
constexpr std::string_view kNextRow = ",\n\t\t{\"row\": ";
constexpr std::string_view kId = ", \"id\": ";
constexpr std::string_view kWeight = ", \"weight\": ";
constexpr std::string_view kRosterClose = "\n\t],\n\t\"groups\": [";
constexpr std::string_view kFirstGroup = "\n\t\t{\"group\": ";
constexpr std::string_view kNextGroup = ",\n\t\t{\"group\": ";
constexpr std::string_view kMembersOpen = ", \"members\": [";
constexpr std::string_view kFirstMember = "\n\t\t\t{\"row\": ";
constexpr std::string_view kNextMember = ",\n\t\t\t{\"row\": ";
constexpr std::string_view kMembersClose = "\n\t\t]}";
constexpr std::string_view kGroupsClose = "\n\t],\n\t\"figures\": ";
constexpr std::string_view kDigestKey = ",\n\t\"contentSha256\": \"";
constexpr std::size_t kDigestHexDigits = 64;
constexpr std::string_view kRecordEnd = "\"\n}\n";
constexpr std::string_view kHashedEnd = "\n}\n";

// Takes the roster's and the groups' values out of the text while checking
// that it is exactly what the writer makes of them.
class SavedFormScanner {
public:
    SavedFormScanner(std::string_view text, std::size_t at) : text_(text), at_(at) {}

    std::size_t At() const { return at_; }

    void Expect(std::string_view literal) {
        if (!Next(literal)) throw NotSavedForm{};
    }
    bool Next(std::string_view literal) {
        if (text_.substr(at_, literal.size()) != literal) return false;
        at_ += literal.size();
        return true;
    }
    // A count written as std::to_chars writes it.
    void ExpectNumber(std::uint64_t expected) {
        char digits[24];
        Expect(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, expected).ptr));
    }
    // A row number of 0 to 0xFFFFFFFF in std::to_chars's digits: no sign, no
    // leading zero.
    std::uint32_t RowNumber() {
        const std::size_t start = at_;
        std::uint64_t value = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && at_ - start < 11) {
            value = value * 10 + static_cast<std::uint64_t>(text_[at_] - '0');
            ++at_;
        }
        const std::size_t length = at_ - start;
        if (length == 0 || length > 10 || (text_[start] == '0' && length > 1) || value > 0xFFFFFFFFu) {
            throw NotSavedForm{};
        }
        return static_cast<std::uint32_t>(value);
    }
    // A text as AppendJsonText writes it, within the record's length limit.
    std::string Text() {
        std::string text = TextAsWritten();
        if (text.size() > kMaxRecordTextChars) RefuseTextBeyondLimit(text, "");
        return text;
    }

private:
    std::string TextAsWritten() {
        const std::size_t start = at_;
        if (text_.substr(at_, 1) == "\"") {
            // Most texts: UTF-8 with nothing to escape, which the writer puts
            // between quotes as it is.
            std::size_t end = start + 1;
            while (end < text_.size()) {
                const auto c = static_cast<unsigned char>(text_[end]);
                if (c == '"' || c == '\\' || c < 0x20) break;
                ++end;
            }
            if (end < text_.size() && text_[end] == '"') {
                const std::string_view plain = text_.substr(start + 1, end - start - 1);
                if (!core::IsValidUtf8(plain)) throw NotSavedForm{};
                at_ = end + 1;
                return std::string(plain);
            }
        }
        // Escapes or bytes as hex: decoded, then written again to be sure
        // that the text is the writer's own.
        std::string bytes = text_.substr(at_, 1) == "\"" ? EscapedString() : HexBytes();
        std::string written;
        AppendJsonText(written, bytes);
        if (text_.substr(start, written.size()) != written) throw NotSavedForm{};
        at_ = start + written.size();
        return bytes;
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw NotSavedForm{};
    }

    // The escapes the writer makes: \" \\ and \u00XX for control bytes.
    std::string EscapedString() const {
        std::string bytes;
        for (std::size_t i = at_ + 1; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == '"') return bytes;
            if (c != '\\') {
                bytes += c;
                continue;
            }
            const std::string_view escape = text_.substr(i + 1, 5);
            if (escape.starts_with("\"") || escape.starts_with("\\")) {
                bytes += escape[0];
                i += 1;
            } else if (escape.size() == 5 && escape.starts_with("u00")) {
                bytes += static_cast<char>(HexDigit(escape[3]) * 16 + HexDigit(escape[4]));
                i += 5;
            } else {
                throw NotSavedForm{};
            }
        }
        throw NotSavedForm{};
    }

    // {"hex": "…"}: the bytes of a text that is not UTF-8.
    std::string HexBytes() const {
        constexpr std::string_view kOpen = "{\"hex\": \"";
        if (text_.substr(at_, kOpen.size()) != kOpen) throw NotSavedForm{};
        std::string bytes;
        std::size_t i = at_ + kOpen.size();
        for (; i + 1 < text_.size() && text_[i] != '"'; i += 2) {
            bytes += static_cast<char>(HexDigit(text_[i]) * 16 + HexDigit(text_[i + 1]));
        }
        return bytes;
    }

    std::string_view text_;
    std::size_t at_;
};

// The members before the roster, read from a document of their own.
void ReadHead(const RecordReader& in, std::string_view head, RunRecord& record) {
    std::string text(head);
    text += "\n}";
    rapidjson::Document document;
    strict_json::Parse(document, text, kRecordVoice);
    ReadHeader(in, document, record);
    // A record made with a design has cells in its roster rows.
    if (record.formatVersion == kDesignedRecordFormatVersion) throw NotSavedForm{};
    record.parameters = ReadRunParameters(in, document, record.formatVersion);
    record.rosterSha256 = in.String(in.Member(document, "rosterSha256", ""), "rosterSha256");
    if (record.formatVersion == kSearchRecordFormatVersion) ReadRecordSearch(in, document, record);
}

void ScanRoster(SavedFormScanner& scan, RunRecord& record) {
    scan.Expect(kRosterOpen);
    record.roster.reserve(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(record.parameters.total, 0)), kMaxRecordSubjects));
    for (std::size_t r = 0; scan.Next(r != 0 ? kNextRow : kFirstRow); ++r) {
        if (r == kMaxRecordSubjects) RefuseRosterBeyondLimit(r + 1);
        scan.ExpectNumber(r + 1);
        scan.Expect(kId);
        core::RosterRow row;
        row.id = scan.Text();
        scan.Expect(kWeight);
        row.weight = scan.Text();
        scan.Expect("}");
        record.roster.push_back(std::move(row));
    }
    scan.Expect(kRosterClose);
}

// Groups and members beyond those the group count deals the roster's rows
// into are left to the full reading to refuse: the room kept for them stays
// within what the roster needs.
void ScanGroups(SavedFormScanner& scan, RunRecord& record) {
    const std::size_t rows = record.roster.size();
    const std::size_t groupCount = static_cast<std::size_t>(std::max(record.parameters.groupCount, 1));
    if (groupCount > std::max<std::size_t>(rows, 1)) throw NotSavedForm{};
    const std::size_t perGroup = rows / groupCount + 1;
    record.groups.reserve(groupCount);
    for (std::size_t g = 0; scan.Next(g != 0 ? kNextGroup : kFirstGroup); ++g) {
        if (g == groupCount) throw NotSavedForm{};
        scan.ExpectNumber(g + 1);
        scan.Expect(kMembersOpen);
        RecordedGroup group;
        group.members.reserve(perGroup);
        for (std::size_t m = 0; scan.Next(m != 0 ? kNextMember : kFirstMember); ++m) {
            if (m == perGroup) throw NotSavedForm{};
            RecordedMember member;
            member.row = scan.RowNumber();
            scan.Expect(kId);
            member.id = scan.Text();
            scan.Expect(kWeight);
            member.weight = scan.Text();
            scan.Expect("}");
            group.members.push_back(std::move(member));
        }
        scan.Expect(kMembersClose);
        record.groups.push_back(std::move(group));
    }
    scan.Expect(kGroupsClose);
}

// The header as the writer lays it out before a roster and groups left empty.
bool HeadAsWritten(const RunRecord& record, std::string_view head) {
    RunRecord around;
    around.formatVersion = record.formatVersion;
    around.dateTime = record.dateTime;
    around.programVersion = record.programVersion;
    around.runNumber = record.runNumber;
    around.parameters = record.parameters;
    around.search = record.search;
    around.rosterSha256 = record.rosterSha256;
    const std::string written = WriteHashedRecordText(around, std::string());
    const std::string empty = std::string(kRosterOpen).append(kRosterClose).append(kGroupsClose).append(kHashedEnd);
    return written.size() == head.size() + empty.size() && written.starts_with(head) && written.ends_with(empty);
}

// What follows the figures: the treatment plan ("allocation") as the writer
// writes it, if the run had one.
void ReadPlanAsWritten(const RecordReader& in, std::string_view afterFigures, RunRecord& record) {
    if (!afterFigures.empty()) {
        if (!afterFigures.starts_with(",")) throw NotSavedForm{};
        std::string member = "{";
        member.append(afterFigures.substr(1)).append("\n}");
        rapidjson::Document document;
        strict_json::Parse(document, member, kRecordVoice);
        if (!document.IsObject() || document.MemberCount() != 1 || !document.HasMember("allocation")) {
            throw NotSavedForm{};
        }
        ReadRecordPlan(in, document, record);
    }
    std::string written;
    if (record.plan) WriteRecordPlan(written, *record.plan);
    if (written != afterFigures) throw NotSavedForm{};
}

std::string HexOf(std::string_view digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : digest) hex += {kDigits[c >> 4], kDigits[c & 15]};
    return hex;
}

RunRecord Read(std::string_view text, const Sha256Function& sha256, const DigestAhead& contentDigest) {
    constexpr std::size_t kTail = kDigestKey.size() + kDigestHexDigits + kRecordEnd.size();
    if (text.size() < kTail) throw NotSavedForm{};
    const std::size_t bodyEnd = text.size() - kTail;
    const std::string_view digestHex = text.substr(bodyEnd + kDigestKey.size(), kDigestHexDigits);
    if (text.substr(bodyEnd, kDigestKey.size()) != kDigestKey || !text.ends_with(kRecordEnd) ||
        digestHex.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
        throw NotSavedForm{};
    }
    // No text of the header holds a line break of its own: JSON escapes it.
    const std::size_t rosterAt = text.find(kRosterOpen);
    if (rosterAt == std::string_view::npos) throw NotSavedForm{};

    const RecordReader in;
    RunRecord record;
    ReadHead(in, text.substr(0, rosterAt), record);
    if (!HeadAsWritten(record, text.substr(0, rosterAt))) throw NotSavedForm{};
    SavedFormScanner scan(text, rosterAt);
    ScanRoster(scan, record);
    RefuseTotalNotMatchingRoster(record);
    if (RecordRosterSha256(record, sha256) != record.rosterSha256) throw NotSavedForm{};
    ScanGroups(scan, record);
    const core::GroupingOutcome outcome = CheckedOutcome(record);

    record.figures = balance::ComputeFigures(outcome);
    const std::string figures = WriteFiguresText(record.figures, record.formatVersion);
    const std::size_t figuresAt = scan.At(), figuresEnd = figuresAt + figures.size();
    if (figuresEnd > bodyEnd || text.substr(figuresAt, figures.size()) != figures) throw NotSavedForm{};

    ReadPlanAsWritten(in, text.substr(figuresEnd, bodyEnd - figuresEnd), record);

    record.contentSha256 = std::string(digestHex);
    const std::optional<std::string> digest = contentDigest.SavedFormDigest();
    if (!digest || HexOf(*digest) != record.contentSha256) throw NotSavedForm{};
    return record;
}

}  // namespace

std::optional<RunRecord> ReadSavedForm(std::string_view text, const Sha256Function& sha256,
                                       const DigestAhead& contentDigest) {
    try {
        return Read(text, sha256, contentDigest);
    } catch (const NotSavedForm&) {
    } catch (const RecordError&) {
    } catch (const std::logic_error&) {
        // A fault the full reading names in its own words, in the file's order.
    }
    return std::nullopt;
}

}  // namespace run_record::detail
