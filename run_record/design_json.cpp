/*
 * Writes the four JSON members that describe a design and reads them back with checks, for any
 * enclosing object and indent. Reading goes column by column, then through the balance flag, the
 * weight reading and the seed, and the first fault ends it through the strict reader. Reader and
 * writer share the functions that name seed sources and weight readings, but the role names are
 * spelled out on both sides and must be changed together.
 */
#include "run_record/design_json.h"

#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "run_record/json_text.h"

namespace run_record::detail {

namespace {

using strict_json::Name;
using strict_json::Quoted;
using strict_json::Value;
using strict_json::Where;

// "note" doubles as the fallback for a role without a case of its own.
const char* RoleName(core::ColumnRole role) {
    switch (role) {
        case core::ColumnRole::kStratum: return "stratum";
        case core::ColumnRole::kMeasure: return "measure";
        case core::ColumnRole::kNote: break;
    }
    return "note";
}

// Compares with the same names the writer puts out. No return follows the last line, so BadValue
// must not come back.
core::WeightReading ReadReading(const strict_json::Reader& in, const Value& value, const Name& name) {
    const std::string text = in.String(value, name);
    if (text == WeightReadingName(core::WeightReading::kWholeNumber)) return core::WeightReading::kWholeNumber;
    if (text == WeightReadingName(core::WeightReading::kDecimal)) return core::WeightReading::kDecimal;
    in.BadValue(name.Text());
}

// Takes a zero-based index: index 2 is shown as column 3.
std::string ColumnName(std::size_t index, const std::string& caption) {
    return "第" + std::to_string(index + 1) + "列" + Quoted(caption);  // column N "caption"
}

core::DesignColumn ReadColumn(const strict_json::Reader& in, const Value& value, const Where& where,
                              std::size_t index) {
    if (!value.IsObject()) in.WrongType(where.Element());
    core::DesignColumn column;
    // Read before the role because the messages about a missing tolerance quote the caption.
    column.caption = in.TextMember(value, "caption", where);
    if (core::IsBlank(column.caption)) {
        // "column N of the design has no caption"
        in.Refuse("分组设计的第" + std::to_string(index + 1) + "列没有标题。");
    }
    const std::string role = in.String(in.Member(value, "role", where), Name(where, "role"));
    if (role == "measure") {
        column.role = core::ColumnRole::kMeasure;
        // Tested before TextMember so that a missing tolerance is reported with the column's
        // number and caption. A blank one gets the same message below.
        if (!value.HasMember("tolerance")) {
            // "the measure column N "caption" of the design has no tolerance"
            in.Refuse("分组设计中均衡指标" + ColumnName(index, column.caption) + "没有误差范围。");
        }
        // Kept as the text typed; whether it is a usable number is not checked here.
        column.toleranceText = in.TextMember(value, "tolerance", where);
        if (core::IsBlank(column.toleranceText)) {
            in.Refuse("分组设计中均衡指标" + ColumnName(index, column.caption) + "没有误差范围。");
        }
        column.reading = ReadReading(in, in.Member(value, "reading", where), Name(where, "reading"));
        // The permitted members depend on the role, so this check can only follow it. A stratum or
        // note that carries a tolerance or reading is refused by the shorter list further down.
        in.NoOtherMembers(value, {"caption", "role", "tolerance", "reading"}, where);
        return column;
    }
    if (role == "stratum")
        column.role = core::ColumnRole::kStratum;
    else if (role == "note")
        column.role = core::ColumnRole::kNote;
    else
        in.BadValue(Name(where, "role").Text());
    in.NoOtherMembers(value, {"caption", "role"}, where);
    return column;
}

core::SeedChoice ReadSeed(const strict_json::Reader& in, const Value& object, const Where& outer) {
    const Value& seed = in.Object(object, "seed", outer);
    const std::string place = outer.Text() + "seed.";
    const Where where(place);
    const std::string source = in.String(in.Member(seed, "source", where), Name(where, "source"));
    core::SeedChoice choice;
    if (source == SeedSourceName(core::SeedSource::kTyped)) {
        choice.source = core::SeedSource::kTyped;
        // The bounds are those of an unsigned 32-bit integer, so the cast loses nothing:
        // 4294967295 fits, and one more would wrap to 0.
        choice.typed = static_cast<std::uint32_t>(in.IntegerMember(seed, "value", where, 0, 0xFFFFFFFF));
        // "value" belongs to a typed seed alone; beside either of the other sources it is refused
        // below.
        in.NoOtherMembers(seed, {"source", "value"}, where);
        return choice;
    }
    if (source == SeedSourceName(core::SeedSource::kProcess))
        choice.source = core::SeedSource::kProcess;
    else if (source == SeedSourceName(core::SeedSource::kOperatingSystem))
        choice.source = core::SeedSource::kOperatingSystem;
    else
        in.BadValue(Name(where, "source").Text());
    in.NoOtherMembers(seed, {"source"}, where);
    return choice;
}

}  // namespace

// ReadSeed compares against these names too, so changing one also changes which files can be read.
// "process" is the fallback after the switch.
const char* SeedSourceName(core::SeedSource source) {
    switch (source) {
        case core::SeedSource::kTyped: return "typed";
        case core::SeedSource::kOperatingSystem: return "operating-system";
        case core::SeedSource::kProcess: break;
    }
    return "process";
}

void WriteDesignMembers(std::string& out, const core::Design& design, const char* indent) {
    out.append(indent).append("\"columns\": [");
    for (std::size_t i = 0; i < design.columns.size(); ++i) {
        const core::DesignColumn& column = design.columns[i];
        // The separator goes before each column, a bare line end before the first and a comma
        // before later ones, so no comma trails the last.
        out.append(i ? ",\n" : "\n").append(indent).append("\t{\"caption\": ");
        AppendJsonText(out, column.caption);
        out.append(", \"role\": \"").append(RoleName(column.role)).append("\"");
        // Written for measures only, since ReadColumn refuses both members on other roles.
        if (column.role == core::ColumnRole::kMeasure) {
            out.append(", \"tolerance\": ");
            AppendJsonText(out, column.toleranceText);
            out.append(", \"reading\": \"").append(WeightReadingName(column.reading)).append("\"");
        }
        out.append("}");
    }
    // With no columns the closing bracket stays on the same line, giving "columns": [].
    if (!design.columns.empty()) out.append("\n").append(indent);
    out.append("],\n");
    out.append(indent).append("\"balanceWithinStrata\": ").append(design.balanceWithinStrata ? "true" : "false");
    out.append(",\n").append(indent).append("\"weightReading\": \"").append(WeightReadingName(design.weights));
    out.append("\",\n").append(indent).append("\"seed\": {\"source\": \"").append(SeedSourceName(design.seed.source));
    out.append("\"");
    if (design.seed.source == core::SeedSource::kTyped)
        out.append(", \"value\": ").append(std::to_string(design.seed.typed));
    out.append("}");
}

core::Design ReadDesignMembers(const strict_json::Reader& in, const Value& object, const Where& where) {
    core::Design design;
    const Value& columns = in.Array(object, "columns", where);
    // Refused before any column is read, which also bounds the pairwise caption comparison below.
    if (columns.Size() > kMaxDesignColumns) {
        // "the design has N columns, more than this program's limit of 64"
        in.Refuse("分组设计有" + std::to_string(columns.Size()) + "列，超过本程序的上限" +
                  std::to_string(kMaxDesignColumns) + "列。");
    }
    std::vector<std::string> trimmed;
    for (rapidjson::SizeType i = 0; i < columns.Size(); ++i) {
        const Where at(&where, "columns", i);
        design.columns.push_back(ReadColumn(in, columns[i], at, i));
        // Trimmed copies serve only the comparison; the column keeps its caption as read. Captions
        // that differ only in surrounding blanks therefore count as the same.
        trimmed.push_back(core::TrimBlanks(design.columns.back().caption));
        // Stops short of the caption just added, so a column is not compared with itself: the
        // first column runs no comparison, the third runs two.
        for (std::size_t earlier = 0; earlier + 1 < trimmed.size(); ++earlier) {
            if (trimmed[earlier] == trimmed.back()) {
                // "column N "caption" of the design has the caption of column M"
                in.Refuse("分组设计中" + ColumnName(i, design.columns.back().caption) + "与第" +
                          std::to_string(earlier + 1) + "列的标题相同。");
            }
        }
    }
    design.balanceWithinStrata =
        in.Bool(in.Member(object, "balanceWithinStrata", where), Name(where, "balanceWithinStrata"));
    design.weights = ReadReading(in, in.Member(object, "weightReading", where), Name(where, "weightReading"));
    design.seed = ReadSeed(in, object, where);
    return design;
}

}  // namespace run_record::detail
