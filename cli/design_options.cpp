/*
 * Builds one core::Design from three layers, each overriding the one before: a note for each
 * further roster column, then the design file's roles and settings, then the command line's
 * options. Design columns keep the order of the roster's headings, so an index found by FindColumn
 * serves for both. The file and the options name columns by text, and a name that is missing or
 * ambiguous ends the build with a DesignOptionError.
 */
#include "cli/design_options.h"

#include <charconv>

#include "core/design_messages.h"
#include "core/number_text.h"

namespace grouping_cli {

namespace {

std::string Quoted(const std::string& text) { return "“" + text + "”"; }

// The further columns' names, for a message on a name the roster lacks.
std::string ColumnList(const std::vector<std::string>& otherHeadings) {
    if (otherHeadings.empty()) return "名单在编号和体重之后没有别的列";  // no columns after ID and weight
    std::string list = "名单在编号和体重之后的列：";                     // the columns after ID and weight
    for (std::size_t i = 0; i < otherHeadings.size(); ++i) {
        if (i > 0) list += "、";
        list += OtherColumnName(otherHeadings, i);
    }
    return list;
}

// Scans to the end instead of stopping at the first match, so that a name borne by two columns is
// refused, not silently given to the first. `whose` only words the message for a missing column.
std::size_t FindColumn(const std::string& name, const std::vector<std::string>& otherHeadings, const char* whose = "") {
    const std::string wanted = core::TrimBlanks(name);
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < otherHeadings.size(); ++i) {
        if (OtherColumnName(otherHeadings, i) != wanted) continue;
        // two columns under one heading
        if (found) throw DesignOptionError("名单中有不止一列叫" + Quoted(wanted) + "，无法确定用哪一列");
        found = i;
    }
    // the roster has no such column
    if (!found)
        throw DesignOptionError("名单中没有" + std::string(whose) + Quoted(wanted) + "列（" +
                                ColumnList(otherHeadings) + "）");
    return *found;
}

}  // namespace

std::string OtherColumnName(const std::vector<std::string>& otherHeadings, std::size_t index) {
    // The 2 steps over the ID and weight columns: index 0 passes 2. `index` must be below the size
    // of `otherHeadings`.
    return core::ColumnName(otherHeadings[index], 2 + index);
}

std::optional<core::SeedChoice> ParseSeed(const std::string& text) {
    if (text == "random") return core::SeedChoice{core::SeedSource::kOperatingSystem, 0};
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars takes no sign or leading blank for an unsigned type and reports overflow, so "-1"
    // and "4294967296" fail by `error`; "12x" stops early and fails by `stop != end`.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return core::SeedChoice{core::SeedSource::kTyped, value};
}

core::Design DesignFromOptions(const DesignOptions& options, const std::vector<std::string>& otherHeadings,
                               const core::Design* designFile) {
    core::Design design;
    for (const std::string& heading : otherHeadings)
        design.columns.push_back({heading, core::ColumnRole::kNote, "", core::WeightReading::kDecimal});
    if (designFile != nullptr) {
        std::vector<bool> taken(otherHeadings.size(), false);
        for (const core::DesignColumn& from : designFile->columns) {
            // the roster lacks a column of the design
            const std::size_t index = FindColumn(from.caption, otherHeadings, "设计文件中的");
            // Captions that differ only in outer blanks reach the same column, so repeats are
            // caught by index.
            if (taken[index]) {
                throw DesignOptionError("设计文件中有不止一列叫" + Quoted(core::TrimBlanks(from.caption)));
            }
            taken[index] = true;
            core::DesignColumn& column = design.columns[index];
            column.role = from.role;
            column.toleranceText = from.toleranceText;
            column.reading = from.reading;
        }
        // The file's treatment plan is not carried over here; RunGroupCommand takes it from the
        // file itself.
        design.balanceWithinStrata = designFile->balanceWithinStrata;
        design.weights = designFile->weights;
        design.seed = designFile->seed;
    }
    // Kept apart from `taken`: an option may replace the file's role for a column, but not another
    // option's.
    std::vector<bool> given(otherHeadings.size(), false);  // by an option
    const auto give = [&](const std::string& name, core::ColumnRole role, const std::string& tolerance) {
        const std::size_t index = FindColumn(name, otherHeadings);
        core::DesignColumn& column = design.columns[index];
        if (given[index]) {
            const std::string shown = Quoted(core::TrimBlanks(name));
            // `column.role` still holds the earlier option's role, which tells a repeat from a
            // clash.
            throw DesignOptionError(column.role == role
                                        ? shown + "列给了两次"                  // given twice
                                        : shown + "列不能既分层又作均衡指标");  // both stratum and measure
        }
        given[index] = true;
        column.role = role;
        // For a stratum this is empty and clears any tolerance the file gave.
        column.toleranceText = tolerance;
        column.reading = core::WeightReading::kDecimal;
    };
    for (const std::string& name : options.strata) give(name, core::ColumnRole::kStratum, "");
    for (const std::string& measure : options.measures) {
        // The last '=' splits, so a heading may contain one: "a=b=0.1" gives column "a=b" and
        // tolerance "0.1".
        const std::size_t equals = measure.rfind('=');
        if (equals == std::string::npos) {
            // --measure is written COLUMN=TOLERANCE
            throw DesignOptionError("--measure 须写成 列名=误差，例如 肿瘤体积=0.1：" + Quoted(measure));
        }
        give(measure.substr(0, equals), core::ColumnRole::kMeasure, measure.substr(equals + 1));
    }
    // The two flags can only switch a choice on; left out, they keep what the file or the default
    // set.
    if (options.withinStrata) design.balanceWithinStrata = true;
    if (options.decimalWeights) design.weights = core::WeightReading::kDecimal;
    if (options.seed) design.seed = *options.seed;
    return design;
}

}  // namespace grouping_cli
