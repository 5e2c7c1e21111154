// The record's figures, compared with those its groups give, and its digests.

#include <rapidjson/document.h>
#include <string>
#include <string_view>

#include "run_record/record_design.h"
#include "run_record/record_reading.h"
#include "run_record/record_search.h"
#include "run_record/record_writer.h"

namespace run_record::detail {

namespace {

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

// The member `name` of the file holds exactly the JSON text `expected`.
void RefuseFiguresNotAsComputed(const RecordReader& in, const Value& root, const char* name,
                                const std::string& expected) {
    rapidjson::Document document;
    document.Parse(expected.data(), expected.size());
    if (document.HasParseError() || in.Member(root, name, "") != document) {
        Refuse("记录中的统计数字与分组不符：" + Quoted(name) + "项被改动过。");
    }
}

void NoOtherTopMembers(const RecordReader& in, const Value& root, std::int32_t formatVersion) {
    if (formatVersion == kSearchRecordFormatVersion) {
        NoOtherSearchRecordMembers(in, root);
        return;
    }
    if (formatVersion >= kDesignedRecordFormatVersion) {
        in.NoOtherMembers(root,
                          {"format",    "version",       "dateTime",     "programVersion", "runNumber", "seedAtStart",
                           "seedAtEnd", "tolerance",     "total",        "groupCount",     "rule",      "weightReading",
                           "attempts",  "failures",      "rosterSha256", "roster",         "groups",    "figures",
                           "design",    "designFigures", "contentSha256"},
                          "allocation", "");
        return;
    }
    if (formatVersion < 2) {
        in.NoOtherMembers(root,
                          {"format", "version", "dateTime", "programVersion", "runNumber", "seedAtStart", "seedAtEnd",
                           "tolerance", "total", "groupCount", "rule", "attempts", "failures", "rosterSha256", "roster",
                           "groups", "figures", "contentSha256"},
                          "");
        return;
    }
    in.NoOtherMembers(root,
                      {"format", "version", "dateTime", "programVersion", "runNumber", "seedAtStart", "seedAtEnd",
                       "tolerance", "total", "groupCount", "rule", "weightReading", "attempts", "failures",
                       "rosterSha256", "roster", "groups", "figures", "contentSha256"},
                      "allocation", "");
}

}  // namespace

std::string ReadFigures(const RecordReader& in, std::string_view fileText, const Value& root,
                        const core::GroupingOutcome& outcome, RunRecord& record) {
    record.figures = balance::ComputeFigures(outcome);
    if (record.design) record.designFigures = balance::ComputeDesignFigures(outcome, record.figures);
    const std::string figuresText = WriteFiguresText(record.figures, record.formatVersion);
    std::string hashed = WriteHashedRecordText(record, figuresText);
    // A file byte for byte as this program writes it holds these very figures:
    // only a file in another form needs them read back and compared.
    if (!IsWrittenForm(fileText, hashed, root)) {
        RefuseFiguresNotAsComputed(in, root, "figures", figuresText);
        if (record.design) {
            RefuseFiguresNotAsComputed(in, root, "designFigures", WriteDesignFiguresText(record.designFigures));
        }
    }
    return hashed;
}

void ReadDigests(const RecordReader& in, const Value& root, const std::string& hashed, const Sha256Function& sha256,
                 RunRecord& record) {
    record.contentSha256 = in.String(in.Member(root, "contentSha256", ""), "contentSha256");
    NoOtherTopMembers(in, root, record.formatVersion);
    // Last, so that the checks above name what an edit broke where they can;
    // this one catches edits of what nothing else ties together (date, version…).
    if (Sha256Hex(hashed, sha256) != record.contentSha256) {
        Refuse("记录内容与其SHA-256校验值不符：记录在保存后被改动过。");
    }
}

}  // namespace run_record::detail
