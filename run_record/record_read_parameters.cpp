// The record's header and the run's parameters.

#include <limits>
#include <string>
#include <string_view>

#include "core/grouping_run.h"
#include "core/number_text.h"
#include "core/run_error.h"
#include "run_record/design_file.h"
#include "run_record/record_checks.h"
#include "run_record/record_file.h"
#include "run_record/record_reading.h"
#include "run_record/record_search.h"
#include "run_record/record_writer.h"

namespace run_record::detail {

namespace {

// ---- Format versions: 2 names the weight reading; 1 counted whole numbers only ----

std::int32_t ReadFormatVersion(const Value& version) {
    // IsInt64 comes first because GetInt64 may be called only on such a value. A version written
    // as 2.0 or "2" is not an integer and is refused as invalid, while 5 is refused by its number.
    if (version.IsInt64() && version.GetInt64() >= kOldestRecordFormatVersion &&
        version.GetInt64() <= kRecordFormatVersion) {
        return static_cast<std::int32_t>(version.GetInt64());
    }
    const std::string readable = "本程序只能读取版本" + std::to_string(kOldestRecordFormatVersion) + "至" +
                                 std::to_string(kRecordFormatVersion) + "。";
    if (!version.IsInt64()) Refuse("记录的格式版本无效，" + readable);
    Refuse("记录的格式版本为" + std::to_string(version.GetInt64()) + "，" + readable);
}

core::WeightReading ReadWeightReading(const RecordReader& in, const Value& root, std::int32_t formatVersion) {
    // Version 1 has no "weightReading", so it is not asked for here; NoOtherTopMembers refuses one
    // that appears in such a file.
    if (formatVersion < 2) return core::WeightReading::kWholeNumber;
    const std::string name = in.String(in.Member(root, "weightReading", ""), "weightReading");
    if (name == WeightReadingName(core::WeightReading::kWholeNumber)) return core::WeightReading::kWholeNumber;
    if (name == WeightReadingName(core::WeightReading::kDecimal)) return core::WeightReading::kDecimal;
    in.BadValue("weightReading");
}

core::BalanceRule ReadRule(const RecordReader& in, const Value& root) {
    const std::string rule = in.String(in.Member(root, "rule", ""), "rule");
    if (rule == "neighbouring-groups") return core::BalanceRule::kNeighbouringGroups;
    if (rule == "every-pair") return core::BalanceRule::kEveryPair;
    in.BadValue("rule");
}

// "tolerance": its text, and its value as the text reads.
void ReadTolerance(const RecordReader& in, const Value& root, core::RunParameters& parameters) {
    const Value& tolerance = in.Object(root, "tolerance", "");
    parameters.toleranceText = in.TextMember(tolerance, "text", "tolerance.");
    const std::string toleranceValue = in.String(in.Member(tolerance, "value", "tolerance."), "tolerance.value");
    in.NoOtherMembers(tolerance, {"text", "value"}, "tolerance.");
    try {
        // The number used from here on comes from the text; the stored value serves only as a
        // check on it.
        parameters.tolerance = core::ParseReal(parameters.toleranceText).value;
    } catch (const core::RunError&) {
        // Turns the number reader's error into a RecordError that quotes the text at fault.
        Refuse("记录中的误差文字" + Quoted(parameters.toleranceText) + "无法读成数值。");
    }
    // Compared as text, so the file must hold exactly the spelling DoubleText gives; another
    // spelling of the same number is refused.
    if (DoubleText(parameters.tolerance) != toleranceValue) {
        Refuse("记录中的误差值与误差文字" + Quoted(parameters.toleranceText) + "不符。");
    }
}

// "total" or "groupCount": a text and the value it reads as.
void ReadCount(const RecordReader& in, const Value& root, const char* name, std::string& text, std::int32_t& count) {
    const std::string where = std::string(name) + ".";
    const Value& item = in.Object(root, name, "");
    text = in.TextMember(item, "text", where);
    // The 32-bit range makes the narrowing below exact, while the comparison with the text is made
    // in 64 bits. A text of "12" passes with the value 12 and is refused with 13.
    const std::int64_t value = in.IntegerMember(item, "value", where, kInt32Min, kInt32Max);
    in.NoOtherMembers(item, {"text", "value"}, where);
    if (core::ParseInteger(text).value != value) {
        Refuse("记录中" + Quoted(where + "value") + "项与其文字" + Quoted(text) + "不符。");
    }
    count = static_cast<std::int32_t>(value);
}

}  // namespace

// The format name is settled before anything else, so that a foreign file is refused as such and
// not for some missing member. The version follows, since later sections are read according to it.
void ReadHeader(const RecordReader& in, const Value& root, RunRecord& record) {
    // HasMember may be called only on an object, so the type test has to stand first.
    if (!root.IsObject() || !root.HasMember("format")) Refuse("文件不是本程序的分组记录（没有格式名）。");
    const Value& format = root["format"];
    if (!format.IsString() || std::string_view(format.GetString(), format.GetStringLength()) != kRecordFormatName) {
        if (!format.IsString()) Refuse("文件不是本程序的分组记录（格式名无效）。");
        // A design file gets a message of its own, telling the user which kind of file to open
        // instead.
        if (std::string_view(format.GetString(), format.GetStringLength()) == kDesignFormatName) {
            // "the file is a design, not a run record"
            Refuse("文件是分组设计，不是分组运行记录；请打开分组运行记录文件。");
        }
        Refuse("文件不是本程序的分组记录（格式名为" +
               Quoted(std::string(format.GetString(), format.GetStringLength())) + "）。");
    }
    record.formatVersion = ReadFormatVersion(in.Member(root, "version", ""));
    record.dateTime = in.TextMember(root, "dateTime", "");
    record.programVersion = in.TextMember(root, "programVersion", "");
    record.runNumber = in.IntegerMember(root, "runNumber", "", 1, std::numeric_limits<std::int64_t>::max());
}

// Reads the settings of the run and its attempt counts. The format version decides whether a
// weight reading is expected and which form the counts take.
core::RunParameters ReadRunParameters(const RecordReader& in, const Value& root, std::int32_t formatVersion) {
    core::RunParameters parameters;
    // The range is that of the whole 32-bit type, so each seed survives the cast unchanged.
    parameters.seedAtStart = static_cast<std::uint32_t>(in.IntegerMember(root, "seedAtStart", "", 0, 0xFFFFFFFF));
    parameters.seedAtEnd = static_cast<std::uint32_t>(in.IntegerMember(root, "seedAtEnd", "", 0, 0xFFFFFFFF));
    ReadTolerance(in, root, parameters);
    ReadCount(in, root, "total", parameters.totalText, parameters.total);
    ReadCount(in, root, "groupCount", parameters.groupCountText, parameters.groupCount);
    parameters.rule = ReadRule(in, root);
    parameters.weights = ReadWeightReading(in, root, formatVersion);
    // A search record has its counts read by ReadSearchCounts, and the tie between attempts and
    // failures at the end of this method is not applied to it.
    if (formatVersion == kSearchRecordFormatVersion) {
        ReadSearchCounts(in, root, parameters);
        return parameters;
    }
    const std::int64_t attempts = in.IntegerMember(root, "attempts", "", 1, kInt32Max);
    // Uses the group count, which must therefore be read before this point.
    RefuseCountsBeyondRun(parameters.groupCount, attempts);
    parameters.attempts = static_cast<std::int32_t>(attempts);
    parameters.failures =
        static_cast<std::int32_t>(in.IntegerMember(root, "failures", "", 0, core::kMaxFailedAttempts));
    // A run stops at its first success, so all attempts but the last failed: 5 attempts go with 4
    // failures, and 1 with none.
    if (parameters.attempts != parameters.failures + 1) Refuse("记录中的尝试次数与失败次数不符。");
    return parameters;
}

}  // namespace run_record::detail
