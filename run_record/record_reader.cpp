#include <rapidjson/document.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "run_record/plan_json.h"
#include "run_record/record_design.h"
#include "run_record/record_digest_ahead.h"
#include "run_record/record_file.h"
#include "run_record/record_limits.h"
#include "run_record/record_reading.h"
#include "run_record/record_saved_form.h"
#include "run_record/record_search.h"

namespace run_record {

namespace detail {

[[noreturn]] void Refuse(const std::string& message) { throw RecordError(message); }

const strict_json::Voice kRecordVoice{"记录", Refuse};

RecordReader::RecordReader() : strict_json::Reader(kRecordVoice, kMaxRecordTextChars) {}

}  // namespace detail

namespace {

using detail::Refuse;

// Section by section in the file's order, so that of several faults the
// first in the file is named.
RunRecord ReadRecord(std::string_view fileText, const detail::Value& root, const Sha256Function& sha256) {
    const detail::RecordReader in;
    RunRecord record;
    detail::ReadHeader(in, root, record);
    record.parameters = detail::ReadRunParameters(in, root, record.formatVersion);
    record.rosterSha256 = in.String(in.Member(root, "rosterSha256", ""), "rosterSha256");
    if (record.formatVersion == kSearchRecordFormatVersion) detail::ReadRecordSearch(in, root, record);
    if (detail::ReadsDesign(record.formatVersion, root)) detail::ReadRecordDesign(in, root, record);
    detail::ReadRoster(in, root, sha256, record);
    detail::ReadGroups(in, root, record);
    const core::GroupingOutcome outcome = detail::CheckedOutcome(record);
    detail::ReadRecordPlan(in, root, record);  // before the figures: the hashed text includes it
    const std::string hashed = detail::ReadFigures(in, fileText, root, outcome, record);
    detail::ReadDigests(in, root, hashed, sha256, record);
    return record;
}

}  // namespace

RunRecord ParseRecord(std::string_view text, const Sha256Function& sha256) {
    if (text.size() > kMaxRecordFileBytes) Refuse(RecordSizeRefusal(text.size(), std::nullopt));
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) Refuse("文件是空的，不是分组记录。");
    // The content digest of a file in the saved form is taken meanwhile.
    const detail::DigestAhead digestAhead(text, sha256);
    // A file as this program saves it needs no document tree of its own.
    if (std::optional<RunRecord> record = detail::ReadSavedForm(text, sha256, digestAhead)) return std::move(*record);
    const Sha256Function digest = [&digestAhead](std::string_view bytes) { return digestAhead(bytes); };
    rapidjson::Document document;
    strict_json::Parse(document, text, detail::kRecordVoice);
    try {
        return ReadRecord(text, document, digest);
    } catch (const std::invalid_argument&) {
        Refuse("记录的分组与名单不符，可能被改动过。");
    }
}

}  // namespace run_record
