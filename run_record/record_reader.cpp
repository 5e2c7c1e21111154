#include <initializer_list>
#include <limits>
#include <optional>
#include <rapidjson/document.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/grouping_run.h"
#include "core/number_text.h"
#include "core/run_error.h"
#include "run_record/design_file.h"
#include "run_record/record_checks.h"
#include "run_record/record_design.h"
#include "run_record/record_file.h"
#include "run_record/record_limits.h"
#include "run_record/record_text.h"
#include "run_record/record_writer.h"
#include "run_record/strict_json.h"

namespace run_record {

namespace {

// ---- Reading, every fault named ---------------------------------------------------

[[noreturn]] void Refuse(const std::string& message) { throw RecordError(message); }

const strict_json::Voice kRecordVoice{"记录", Refuse};

using strict_json::Name;
using strict_json::Quoted;
using strict_json::Value;
using strict_json::Where;

// Reads the record's members with the record's own limit on texts.
class Reader : public strict_json::Reader {
public:
    Reader() : strict_json::Reader(kRecordVoice, kMaxRecordTextChars) {}
};

[[noreturn]] void WrongType(const std::string& name) { Reader().WrongType(name); }
[[noreturn]] void BadValue(const std::string& name) { Reader().BadValue(name); }

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

void CheckGroups(const RunRecord& record) {
    const std::size_t rows = record.roster.size();
    const auto groupCount = static_cast<std::size_t>(record.parameters.groupCount);
    if (groupCount < 1 || groupCount > std::max<std::size_t>(rows, 1)) {
        Refuse("记录中的组数" + std::to_string(record.parameters.groupCount) + "与名单的" + std::to_string(rows) +
               "行不符。");
    }
    if (record.groups.size() != groupCount) {
        Refuse("记录中有" + std::to_string(record.groups.size()) + "个组，与组数" + std::to_string(groupCount) +
               "不符。");
    }
    for (std::size_t g = 0; g < groupCount; ++g) {
        const std::size_t expected = rows / groupCount + (g < rows % groupCount ? 1 : 0);
        const std::size_t count = record.groups[g].members.size();
        if (count != expected) {
            Refuse("第" + std::to_string(g + 1) + "组有" + std::to_string(count) + "个成员，按发放顺序应为" +
                   std::to_string(expected) + "个。");
        }
    }
    std::vector<std::uint32_t> seen(rows, 0);
    for (std::size_t g = 0; g < groupCount; ++g) {
        const auto& members = record.groups[g].members;
        for (std::size_t m = 0; m < members.size(); ++m) {
            const std::uint32_t row = members[m].row;
            if (row < 1 || row > rows) {
                Refuse("第" + std::to_string(g + 1) + "组第" + std::to_string(m + 1) + "个成员的行号" +
                       std::to_string(row) + "不在名单中。");
            }
            if (seen[row - 1]++ != 0) Refuse("名单第" + std::to_string(row) + "行在分组中出现了不止一次。");
        }
    }
}

// The shown texts of each member are those of the first row bearing its ID.
void CheckMemberTexts(const RunRecord& record, const core::GroupingOutcome& outcome) {
    for (std::size_t g = 0; g < record.groups.size(); ++g) {
        const auto& members = record.groups[g].members;
        for (std::size_t m = 0; m < members.size(); ++m) {
            const core::RosterRowReading& shown = outcome.roster[outcome.roster[members[m].row - 1].countedRow - 1];
            if (members[m].id != shown.texts.id || members[m].weight != shown.texts.weight) {
                Refuse("第" + std::to_string(g + 1) + "组第" + std::to_string(m + 1) + "个成员的编号或体重与名单第" +
                       std::to_string(members[m].row) + "行不符。");
            }
        }
    }
}

// ---- Format versions: 2 names the weight reading; 1 counted whole numbers only ----

std::int32_t ReadFormatVersion(const Value& version) {
    if (version.IsInt64() && version.GetInt64() >= kOldestRecordFormatVersion &&
        version.GetInt64() <= kRecordFormatVersion) {
        return static_cast<std::int32_t>(version.GetInt64());
    }
    const std::string readable = "本程序只能读取版本" + std::to_string(kOldestRecordFormatVersion) + "至" +
                                 std::to_string(kRecordFormatVersion) + "。";
    if (!version.IsInt64()) Refuse("记录的格式版本无效，" + readable);
    Refuse("记录的格式版本为" + std::to_string(version.GetInt64()) + "，" + readable);
}

core::WeightReading ReadWeightReading(const Reader& in, const Value& root, std::int32_t formatVersion) {
    if (formatVersion < 2) return core::WeightReading::kWholeNumber;
    const std::string name = in.String(in.Member(root, "weightReading", ""), "weightReading");
    if (name == detail::WeightReadingName(core::WeightReading::kWholeNumber)) return core::WeightReading::kWholeNumber;
    if (name == detail::WeightReadingName(core::WeightReading::kDecimal)) return core::WeightReading::kDecimal;
    BadValue("weightReading");
}

void NoOtherTopMembers(const Reader& in, const Value& root, std::int32_t formatVersion) {
    if (formatVersion >= kDesignedRecordFormatVersion) {
        in.NoOtherMembers(root, {"format", "version", "dateTime", "programVersion", "runNumber", "seedAtStart",
                                 "seedAtEnd", "tolerance", "total", "groupCount", "rule", "weightReading", "attempts",
                                 "failures", "rosterSha256", "roster", "groups", "figures", "design", "designFigures",
                                 "contentSha256"}, "");
        return;
    }
    if (formatVersion < 2) {
        in.NoOtherMembers(root, {"format", "version", "dateTime", "programVersion", "runNumber", "seedAtStart",
                                 "seedAtEnd", "tolerance", "total", "groupCount", "rule", "attempts", "failures",
                                 "rosterSha256", "roster", "groups", "figures", "contentSha256"}, "");
        return;
    }
    in.NoOtherMembers(root, {"format", "version", "dateTime", "programVersion", "runNumber", "seedAtStart",
                             "seedAtEnd", "tolerance", "total", "groupCount", "rule", "weightReading", "attempts",
                             "failures", "rosterSha256", "roster", "groups", "figures", "contentSha256"}, "");
}

// Whether the file is exactly the record's text without its digest (`hashed`)
// followed by a digest of 64 lowercase hex digits, as the record is saved.
bool IsWrittenForm(std::string_view text, std::string_view hashed, const Value& root) {
    const auto digest = root.FindMember("contentSha256");
    if (digest == root.MemberEnd() || !digest->value.IsString() || digest->value.GetStringLength() != 64) return false;
    const std::string_view hex(digest->value.GetString(), 64);
    if (hex.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
    constexpr std::string_view kEnd = "\n}\n", kKey = ",\n\t\"contentSha256\": \"", kClose = "\"\n}\n";
    if (hashed.size() < kEnd.size() || hashed.substr(hashed.size() - kEnd.size()) != kEnd) return false;
    const std::string_view body = hashed.substr(0, hashed.size() - kEnd.size());
    if (text.size() != body.size() + kKey.size() + hex.size() + kClose.size()) return false;
    return text.substr(0, body.size()) == body && text.substr(body.size(), kKey.size()) == kKey &&
           text.substr(body.size() + kKey.size(), hex.size()) == hex &&
           text.substr(body.size() + kKey.size() + hex.size()) == kClose;
}

RunRecord ReadRecord(std::string_view fileText, const Value& root, const Sha256Function& sha256) {
    const Reader in;
    if (!root.IsObject() || !root.HasMember("format")) Refuse("文件不是本程序的分组记录（没有格式名）。");
    const Value& format = root["format"];
    if (!format.IsString() || std::string_view(format.GetString(), format.GetStringLength()) != kRecordFormatName) {
        if (!format.IsString()) Refuse("文件不是本程序的分组记录（格式名无效）。");
        if (std::string_view(format.GetString(), format.GetStringLength()) == kDesignFormatName) {
            // "the file is a design, not a run record"
            Refuse("文件是分组设计，不是分组运行记录；请打开分组运行记录文件。");
        }
        Refuse("文件不是本程序的分组记录（格式名为" + Quoted(std::string(format.GetString(), format.GetStringLength())) +
               "）。");
    }
    RunRecord record;
    record.formatVersion = ReadFormatVersion(in.Member(root, "version", ""));
    record.dateTime = in.TextMember(root, "dateTime", "");
    record.programVersion = in.TextMember(root, "programVersion", "");
    record.runNumber = in.IntegerMember(root, "runNumber", "", 1, std::numeric_limits<std::int64_t>::max());
    record.parameters.seedAtStart =
        static_cast<std::uint32_t>(in.IntegerMember(root, "seedAtStart", "", 0, 0xFFFFFFFF));
    record.parameters.seedAtEnd = static_cast<std::uint32_t>(in.IntegerMember(root, "seedAtEnd", "", 0, 0xFFFFFFFF));

    const Value& tolerance = in.Object(root, "tolerance", "");
    record.parameters.toleranceText = in.TextMember(tolerance, "text", "tolerance.");
    const std::string toleranceValue = in.String(in.Member(tolerance, "value", "tolerance."), "tolerance.value");
    in.NoOtherMembers(tolerance, {"text", "value"}, "tolerance.");
    try {
        record.parameters.tolerance = core::ParseReal(record.parameters.toleranceText).value;
    } catch (const core::RunError&) {
        Refuse("记录中的误差文字" + Quoted(record.parameters.toleranceText) + "无法读成数值。");
    }
    if (detail::DoubleText(record.parameters.tolerance) != toleranceValue) {
        Refuse("记录中的误差值与误差文字" + Quoted(record.parameters.toleranceText) + "不符。");
    }
    for (const char* name : {"total", "groupCount"}) {
        const std::string where = std::string(name) + ".";
        const Value& item = in.Object(root, name, "");
        const std::string text = in.TextMember(item, "text", where);
        const std::int64_t value = in.IntegerMember(item, "value", where, kInt32Min, kInt32Max);
        in.NoOtherMembers(item, {"text", "value"}, where);
        if (core::ParseInteger(text).value != value) {
            Refuse("记录中" + Quoted(where + "value") + "项与其文字" + Quoted(text) + "不符。");
        }
        const bool total = std::string_view(name) == "total";
        (total ? record.parameters.totalText : record.parameters.groupCountText) = text;
        (total ? record.parameters.total : record.parameters.groupCount) = static_cast<std::int32_t>(value);
    }
    const std::string rule = in.String(in.Member(root, "rule", ""), "rule");
    if (rule == "neighbouring-groups") {
        record.parameters.rule = core::BalanceRule::kNeighbouringGroups;
    } else if (rule == "every-pair") {
        record.parameters.rule = core::BalanceRule::kEveryPair;
    } else {
        BadValue("rule");
    }
    record.parameters.weights = ReadWeightReading(in, root, record.formatVersion);
    const std::int64_t attempts = in.IntegerMember(root, "attempts", "", 1, kInt32Max);
    detail::RefuseCountsBeyondRun(record.parameters.groupCount, attempts);
    record.parameters.attempts = static_cast<std::int32_t>(attempts);
    record.parameters.failures =
        static_cast<std::int32_t>(in.IntegerMember(root, "failures", "", 0, core::kMaxFailedAttempts));
    if (record.parameters.attempts != record.parameters.failures + 1) Refuse("记录中的尝试次数与失败次数不符。");
    record.rosterSha256 = in.String(in.Member(root, "rosterSha256", ""), "rosterSha256");
    if (record.formatVersion >= kDesignedRecordFormatVersion) detail::ReadRecordDesign(in, root, record);

    const Value& roster = in.Array(root, "roster", "");
    detail::RefuseRosterBeyondLimit(roster.Size());
    record.roster.reserve(roster.Size());
    for (rapidjson::SizeType r = 0; r < roster.Size(); ++r) {
        const Value& row = roster[r];
        const Where where(nullptr, "roster", r);
        if (!row.IsObject()) WrongType(where.Element());
        if (in.IntegerMember(row, "row", where, 1, kInt32Max) != static_cast<std::int64_t>(r) + 1) {
            BadValue(Name(where, "row").Text());
        }
        core::RosterRow recorded{in.TextMember(row, "id", where), in.TextMember(row, "weight", where)};
        if (record.design) {
            detail::ReadRowCells(in, row, where, record, recorded);
            in.NoOtherMembers(row, {"row", "id", "weight", "cells"}, where);
        } else {
            in.NoOtherMembers(row, {"row", "id", "weight"}, where);
        }
        record.roster.push_back(std::move(recorded));
    }
    detail::RefuseTotalNotMatchingRoster(record);
    if (RosterSha256(record.roster, sha256) != record.rosterSha256) {
        Refuse("名单的SHA-256校验值与记录不符：名单或校验值被改动过。");
    }

    const Value& groups = in.Array(root, "groups", "");
    for (rapidjson::SizeType g = 0; g < groups.Size(); ++g) {
        const Value& group = groups[g];
        const Where where(nullptr, "groups", g);
        if (!group.IsObject()) WrongType(where.Element());
        if (in.IntegerMember(group, "group", where, 1, kInt32Max) != static_cast<std::int64_t>(g) + 1) {
            BadValue(Name(where, "group").Text());
        }
        const Value& members = in.Array(group, "members", where);
        in.NoOtherMembers(group, {"group", "members"}, where);
        RecordedGroup recorded;
        recorded.members.reserve(members.Size());
        for (rapidjson::SizeType m = 0; m < members.Size(); ++m) {
            const Value& member = members[m];
            const Where at(&where, "members", m);
            if (!member.IsObject()) WrongType(at.Element());
            recorded.members.push_back({static_cast<std::uint32_t>(in.IntegerMember(member, "row", at, 0, 0xFFFFFFFF)),
                                        in.TextMember(member, "id", at), in.TextMember(member, "weight", at)});
            in.NoOtherMembers(member, {"row", "id", "weight"}, at);
        }
        record.groups.push_back(std::move(recorded));
    }
    CheckGroups(record);
    if (const std::string refusal = DesignRefusal(record); !refusal.empty()) {
        // "the record's roster cannot be grouped with its design: <the run's message>"
        Refuse("记录中的名单不能按其分组设计分组：" + PrintableText(refusal));
    }
    const core::GroupingOutcome outcome = OutcomeOf(record);
    CheckMemberTexts(record, outcome);
    record.figures = balance::ComputeFigures(outcome);
    if (record.design) record.designFigures = balance::ComputeDesignFigures(outcome, record.figures);
    const std::string figuresText = detail::WriteFiguresText(record.figures, record.formatVersion);
    const std::string hashed = detail::WriteHashedRecordText(record, figuresText);
    // A file byte for byte as this program writes it holds these very figures:
    // only a file in another form needs them read back and compared.
    if (!IsWrittenForm(fileText, hashed, root)) {
        rapidjson::Document expected;
        expected.Parse(figuresText.data(), figuresText.size());
        if (expected.HasParseError() || in.Member(root, "figures", "") != expected) {
            Refuse("记录中的统计数字与分组不符：" + Quoted("figures") + "项被改动过。");
        }
        if (record.design) {
            const std::string designText = detail::WriteDesignFiguresText(record.designFigures);
            rapidjson::Document expectedDesign;
            expectedDesign.Parse(designText.data(), designText.size());
            if (expectedDesign.HasParseError() || in.Member(root, "designFigures", "") != expectedDesign) {
                Refuse("记录中的统计数字与分组不符：" + Quoted("designFigures") + "项被改动过。");
            }
        }
    }
    record.contentSha256 = in.String(in.Member(root, "contentSha256", ""), "contentSha256");
    NoOtherTopMembers(in, root, record.formatVersion);
    // Last, so that the checks above name what an edit broke where they can;
    // this one catches edits of what nothing else ties together (date, version…).
    if (detail::Sha256Hex(hashed, sha256) != record.contentSha256) {
        Refuse("记录内容与其SHA-256校验值不符：记录在保存后被改动过。");
    }
    return record;
}

}  // namespace

RunRecord ParseRecord(std::string_view text, const Sha256Function& sha256) {
    if (text.size() > kMaxRecordFileBytes) Refuse(RecordSizeRefusal(text.size(), std::nullopt));
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) Refuse("文件是空的，不是分组记录。");
    rapidjson::Document document;
    strict_json::Parse(document, text, kRecordVoice);
    try {
        return ReadRecord(text, document, sha256);
    } catch (const std::invalid_argument&) {
        Refuse("记录的分组与名单不符，可能被改动过。");
    }
}

}  // namespace run_record
