/*
 * Writes and reads the treatment plan as JSON: the treatment names, the study details and, for a
 * run record, the blinding. WriteRecordPlan builds the "allocation" member from the smaller
 * writers, and ReadRecordPlan takes it apart in the same shape. The readers check values as they
 * go and report a bad one through the refusal calls of the strict_json reader. ReadRecordPlan
 * compares the plan with the record's parameters, so the group count and the seed at the end must
 * be in the record before it is called.
 */
#include "run_record/plan_json.h"

#include "core/blind_codes.h"
#include "core/number_text.h"
#include "run_record/json_text.h"

namespace run_record::detail {

namespace {

using strict_json::Name;
using strict_json::Value;
using strict_json::Where;

// The length test is needed: an empty text has no wrong character and would pass the search alone.
// Capitals fail too, so one digest has only one accepted spelling.
bool IsLowerHex64(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

// An empty list gives "[]", which ReadTreatments reads back as no names.
void WriteTreatments(std::string& out, const std::vector<std::string>& treatments) {
    out += "[";
    for (std::size_t i = 0; i < treatments.size(); ++i) {
        if (i > 0) out += ", ";
        AppendJsonText(out, treatments[i]);
    }
    out += "]";
}

void WriteStudy(std::string& out, const core::StudyDetails& study) {
    out += "{\"name\": ";
    AppendJsonText(out, study.name);
    out += ", \"operator\": ";
    AppendJsonText(out, study.operatorName);
    out += ", \"remarks\": ";
    AppendJsonText(out, study.remarks);
    out += "}";
}

std::vector<std::string> ReadTreatments(const strict_json::Reader& in, const Value& object, const Where& where) {
    const Value& array = in.Array(object, "treatments", where);
    // Checked before the reserve and the loop, so an oversized array costs neither memory nor the
    // pairwise comparison below.
    if (array.Size() > kMaxTreatments) {
        // "N treatments, more than this program's limit"
        in.Refuse("处理有" + std::to_string(array.Size()) + "个，超过本程序的上限" + std::to_string(kMaxTreatments) +
                  "个。");
    }
    std::vector<std::string> treatments;
    treatments.reserve(array.Size());
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        // The text is kept as written; only the copy used for the checks is trimmed. "A" and "A "
        // therefore count as the same treatment, while a lone "A " keeps its blank.
        treatments.push_back(in.Text(array[i], Where(&where, "treatments", i).Element()));
        const std::string trimmed = core::TrimBlanks(treatments.back());
        // "the treatment of group N is empty"
        if (trimmed.empty()) in.Refuse("第" + std::to_string(i + 1) + "组的处理名称为空。");
        // Each name is compared with the ones before it, so equal names at indexes 0 and 2 are
        // reported as groups 1 and 3.
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
            if (core::TrimBlanks(treatments[earlier]) == trimmed) {
                // "the treatments of groups M and N are the same"
                in.Refuse("第" + std::to_string(earlier + 1) + "组与第" + std::to_string(i + 1) + "组的处理名称相同（" +
                          strict_json::Quoted(trimmed) + "）。");
            }
        }
    }
    return treatments;
}

core::StudyDetails ReadStudy(const strict_json::Reader& in, const Value& object, const Where& outer) {
    const Value& value = in.Object(object, "study", outer);
    const std::string place = outer.Text() + "study.";
    const Where where(place);
    core::StudyDetails study;
    study.name = in.TextMember(value, "name", where);
    study.operatorName = in.TextMember(value, "operator", where);
    study.remarks = in.TextMember(value, "remarks", where);
    in.NoOtherMembers(value, {"name", "operator", "remarks"}, where);
    return study;
}

core::BlindCoding ReadCoding(const strict_json::Reader& in, const Value& value, const Name& name, bool noneAllowed) {
    const std::string text = in.String(value, name);
    for (const core::BlindCoding coding : {core::BlindCoding::kLetters, core::BlindCoding::kDigits}) {
        if (text == core::BlindCodingName(coding)) return coding;
    }
    if (noneAllowed && text == core::BlindCodingName(core::BlindCoding::kNone)) return core::BlindCoding::kNone;
    // Reached by an unknown word, and by the name of kNone where noneAllowed is false. BadValue
    // must not return, since no value follows it.
    in.BadValue(name.Text());
}

void WriteRecordPlan(std::string& out, const RecordedPlan& plan) {
    // The text starts with a comma, so another member must already stand before it in the object.
    out += ",\n\t\"allocation\": {\n\t\t\"treatments\": ";
    WriteTreatments(out, plan.treatments);
    out += ",\n\t\t\"blinding\": ";
    if (plan.blinding) {
        out.append("{\"codes\": \"").append(core::BlindCodingName(plan.blinding->coding));
        out.append("\", \"drawSeed\": ").append(std::to_string(plan.blinding->drawSeed));
        out += ", \"keySha256\": ";
        AppendJsonText(out, plan.blinding->keySha256);
        out += "}";
    } else {
        out += "null";
    }
    out += ",\n\t\t\"study\": ";
    WriteStudy(out, plan.study);
    out += "\n\t}";
}

void ReadRecordPlan(const strict_json::Reader& in, const Value& root, RunRecord& record) {
    // A record below version 2, or one with no "allocation", leaves here with its plan untouched.
    if (record.formatVersion < 2 || !root.IsObject() || !root.HasMember("allocation")) return;
    const Value& value = in.Object(root, "allocation", "");
    const Where where("allocation.");
    RecordedPlan plan;
    plan.treatments = ReadTreatments(in, value, where);
    const Value& blinding = in.Member(value, "blinding", where);
    if (!blinding.IsNull()) {
        if (!blinding.IsObject()) in.WrongType("allocation.blinding");
        const Where inner("allocation.blinding.");
        RecordedBlinding recorded;
        recorded.coding = ReadCoding(in, in.Member(blinding, "codes", inner), Name(inner, "codes"), false);
        // The range passed to IntegerMember is that of 32 unsigned bits, so the cast loses
        // nothing.
        recorded.drawSeed = static_cast<std::uint32_t>(in.IntegerMember(blinding, "drawSeed", inner, 0, 0xFFFFFFFF));
        recorded.keySha256 = in.String(in.Member(blinding, "keySha256", inner), Name(inner, "keySha256"));
        in.NoOtherMembers(blinding, {"codes", "drawSeed", "keySha256"}, inner);
        if (!IsLowerHex64(recorded.keySha256)) in.BadValue("allocation.blinding.keySha256");
        if (recorded.drawSeed != record.parameters.seedAtEnd) {
            // "the codes' draw must start from the seed at the run's end"
            in.Refuse("记录中盲法编码的随机种子" + std::to_string(recorded.drawSeed) + "与分组结束时的种子" +
                      std::to_string(record.parameters.seedAtEnd) + "不符。");
        }
        if (record.parameters.groupCount > core::CodeCapacity(recorded.coding)) {
            in.Refuse("记录中的组数超过了盲法编码的个数。");  // more groups than codes
        }
        if (!plan.treatments.empty()) {
            // "a blinded record must not hold the treatments"
            in.Refuse("记录采用盲法编码，却含有各组的处理名称。");
        }
        plan.blinding = recorded;
    }
    // An empty list passes for any group count, blinded or not; three names for four groups are
    // refused.
    if (!plan.treatments.empty() && plan.treatments.size() != static_cast<std::size_t>(record.parameters.groupCount)) {
        // "the record names N treatments for G groups"
        in.Refuse("记录中有" + std::to_string(plan.treatments.size()) + "个处理，但分组数为" +
                  std::to_string(record.parameters.groupCount) + "。");
    }
    plan.study = ReadStudy(in, value, where);
    in.NoOtherMembers(value, {"treatments", "blinding", "study"}, where);
    // Assigned last, after all the checks, so a refusal that throws leaves record.plan as it was.
    record.plan = std::move(plan);
}

}  // namespace run_record::detail
