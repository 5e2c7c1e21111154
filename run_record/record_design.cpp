/*
 * Carries a run's design into its record, to JSON and back, and into the form a run works with.
 * AddDesign fills the record from an outcome, and the detail functions write and read its parts.
 * ReadDesignRun puts the recorded cells through the core reading steps; DesignRefusal and
 * DesignRunOf both rest on it, one for the reason and one for the result. When reading, the design
 * comes before the row cells, which are checked against its columns.
 */
#include "run_record/record_design.h"

#include <stdexcept>

#include "core/design_reading.h"
#include "core/design_run.h"
#include "core/roster_snapshot.h"
#include "core/run_error.h"
#include "run_record/design_json.h"
#include "run_record/figures_text.h"
#include "run_record/json_text.h"
#include "run_record/record_file.h"
#include "run_record/recorded_roster.h"

namespace run_record {

namespace {

// The run's reading of the record's design cells, or the run's refusal.
std::optional<core::DesignRunRecord> ReadDesignRun(const RunRecord& record, std::string& refusal) {
    // The caller has to test record.design first, as both callers here do.
    const core::Design& design = *record.design;
    const RecordedRoster roster(record.roster, &design, &record.designCells);
    // Only the first sink matters here: it keeps the message, a later one replacing an earlier.
    // The other two discard what they get.
    const core::RunSinks sinks{[&refusal](const std::string& text) { refusal = text; }, [](std::int32_t) {},
                               [](const std::string&) {}};
    core::RosterSnapshot snapshot;
    core::DesignReading reading;
    // The steps build on each other: the snapshot feeds the cell reading, and the reading feeds
    // the strata check. A refusal returns nothing and leaves its message in `refusal`; a
    // core::RunError ends the same way through the catch below.
    try {
        if (!snapshot.ReadChecked(roster, sinks)) return std::nullopt;
        const std::vector<double> tolerances = core::ReadMeasureTolerances(design);
        if (!core::ReadDesignCells(design, roster, snapshot, tolerances, sinks, reading)) return std::nullopt;
        // The count is tested first so that CheckStrataSplit never gets one below 1. That case
        // writes no message, hence the fallback text.
        if (record.parameters.groupCount < 1 || !core::CheckStrataSplit(reading, record.parameters.groupCount, sinks)) {
            if (refusal.empty()) refusal = "组数无效";  // group count invalid
            return std::nullopt;
        }
    } catch (const core::RunError& error) {
        refusal = error.what();
        return std::nullopt;
    }
    core::DesignRunRecord run;
    run.design = design;
    run.seedSource = design.seed.source;
    run.seed = record.parameters.seedAtStart;
    run.strata = std::move(reading.strata);
    run.stratumOfRow = std::move(reading.stratumOfRow);
    run.measures = std::move(reading.measures);
    run.columnTexts = std::move(reading.columnTexts);
    return run;
}

}  // namespace

void AddDesign(RunRecord& record, const core::GroupingOutcome& outcome) {
    // The outcome must hold a design, and the record's roster and figures must be filled already:
    // the roster sets the number of cell rows, and the figures go into the last step.
    const core::DesignRunRecord& run = *outcome.design;
    record.formatVersion = kDesignedRecordFormatVersion;
    record.design = run.design;
    const std::size_t columns = run.design.columns.size();
    if (run.columnTexts.size() != columns) throw std::invalid_argument("outcome: design cells do not fit the design");
    record.designCells.resize(record.roster.size());
    for (std::size_t r = 0; r < record.roster.size(); ++r) {
        std::vector<std::string>& cells = record.designCells[r];
        cells.reserve(columns);
        // columnTexts is ordered by column and designCells by row, so this transposes: with two
        // columns and three rows, designCells[2] becomes {columnTexts[0][2], columnTexts[1][2]}.
        // at() throws if a column is shorter than the roster.
        for (const std::vector<std::string>& texts : run.columnTexts) cells.push_back(texts.at(r));
    }
    record.designFigures = balance::ComputeDesignFigures(outcome, record.figures);
}

std::string DesignRefusal(const RunRecord& record) {
    std::string refusal;
    // A record with no design also gives the empty text, although DesignRunOf throws for it.
    if (!record.design || ReadDesignRun(record, refusal)) return {};
    return refusal.empty() ? std::string("无法读取") : refusal;
}

core::DesignRunRecord DesignRunOf(const RunRecord& record) {
    std::string refusal;
    std::optional<core::DesignRunRecord> run;
    if (record.design) run = ReadDesignRun(record, refusal);
    if (!run) throw std::invalid_argument("record: the design's cells do not read as a run reads them");
    return std::move(*run);
}

namespace detail {

namespace {

using strict_json::Name;
using strict_json::Value;
using strict_json::Where;

void WriteStandardised(std::string& out, const balance::StandardisedDifference& d) {
    if (!d.present) {
        out += "null";
        return;
    }
    out.append("{\"groups\": [").append(std::to_string(d.largerGroup)).append(", ");
    out.append(std::to_string(d.smallerGroup)).append("], \"kind\": \"");
    // The number goes out as a JSON text for both kinds, and "kind" tells them apart.
    out.append(d.kind == balance::StandardisedKind::kInfinite ? "infinite" : "value").append("\", \"value\": \"");
    out.append(DoubleText(d.value)).append("\"}");
}

}  // namespace

std::string WriteDesignFiguresText(const balance::DesignFigures& figures) {
    std::string out = "{\n\t\t\"strata\": [";
    for (std::size_t s = 0; s < figures.strata.size(); ++s) {
        const balance::StratumCounts& stratum = figures.strata[s];
        // The comma belongs to the line break before an entry, so the first entry gets only the
        // break and an empty list has no stray comma.
        out.append(s ? ",\n\t\t\t" : "\n\t\t\t").append("{\"stratum\": [");
        for (std::size_t i = 0; i < stratum.stratum.size(); ++i) {
            if (i > 0) out += ", ";
            AppendJsonText(out, stratum.stratum[i]);
        }
        out.append("], \"total\": ").append(std::to_string(stratum.total)).append(", \"groups\": [");
        for (std::size_t g = 0; g < stratum.perGroup.size(); ++g) {
            out.append(g ? ", " : "").append(std::to_string(stratum.perGroup[g]));
        }
        out += "]}";
    }
    out.append("\n\t\t],\n\t\t\"measures\": [");
    for (std::size_t m = 0; m < figures.measures.size(); ++m) {
        const balance::MeasureFigures& measure = figures.measures[m];
        out.append(m ? ",\n\t\t\t" : "\n\t\t\t").append("{\"designColumn\": ");
        // Counted from 0 in memory and from 1 in the file: design column 0 is written as 1.
        out.append(std::to_string(measure.designColumn + 1)).append(", \"caption\": ");
        AppendJsonText(out, measure.caption);
        out.append(", \"largestStandardisedDifference\": ");
        WriteStandardised(out, measure.largestStandardised);
        out.append(",\n\t\t\t\"figures\": ").append(WriteFiguresText(measure.figures, 2)).append("}");
    }
    out.append("\n\t\t],\n\t\t\"weightLargestStandardisedDifference\": ");
    WriteStandardised(out, figures.weightStandardised);
    out.append("\n\t}");
    return out;
}

void WriteRecordDesign(std::string& out, const RunRecord& record, const std::string* designFiguresText) {
    out.append(",\n\t\"design\": {\n");
    WriteDesignMembers(out, *record.design, "\t\t");
    out.append("\n\t},\n\t\"designFigures\": ");
    // A caller's text is copied in as it is, so it must have been made from this record's figures.
    if (designFiguresText != nullptr)
        out += *designFiguresText;
    else
        out += WriteDesignFiguresText(record.designFigures);
}

void WriteRowCells(std::string& out, const std::vector<std::string>& cells) {
    out.append(", \"cells\": [");
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += ", ";
        AppendJsonText(out, cells[i]);
    }
    out += "]";
}

void ReadRecordDesign(const strict_json::Reader& in, const Value& root, RunRecord& record) {
    const Value& value = in.Object(root, "design", "");
    core::Design design = ReadDesignMembers(in, value, "design.");
    in.NoOtherMembers(value, {"columns", "balanceWithinStrata", "weightReading", "seed"}, "design.");
    if (design.IsPlain()) {
        // "a record of version 3 (or 4) whose design has no stratum, measure, decimal weights or seed choice"
        in.Refuse("记录的格式版本为" + std::to_string(record.formatVersion) +
                  "，但其中的分组设计没有分层、均衡指标、小数体重或种子选择。");
    }
    if (design.weights != record.parameters.weights) {
        in.Refuse("记录中分组设计的体重读法与“weightReading”项不符。");  // the design's weight reading differs
    }
    // Only a typed seed is compared; for the other sources design.seed.typed plays no part.
    if (design.seed.source == core::SeedSource::kTyped && design.seed.typed != record.parameters.seedAtStart) {
        // "the record's starting seed differs from the seed typed in its design"
        in.Refuse("记录中的起始随机种子" + std::to_string(record.parameters.seedAtStart) + "与分组设计中输入的种子" +
                  std::to_string(design.seed.typed) + "不符。");
    }
    // Set only after the checks have passed. The move empties the local design, so a further check
    // belongs above this line.
    record.design = std::move(design);
}

void ReadRowCells(const strict_json::Reader& in, const Value& row, const Where& where, RunRecord& record) {
    const Value& cells = in.Array(row, "cells", where);
    const std::size_t columns = record.design->columns.size();
    // The row is not in the roster yet, so its number is the roster's size plus 1: with 4 rows
    // stored, the message names row 5.
    if (cells.Size() != columns) {
        // "roster row N has M texts of design columns; the design has K columns"
        in.Refuse("记录中名单第" + std::to_string(record.roster.size() + 1) + "行有" + std::to_string(cells.Size()) +
                  "个设计列的文字，分组设计有" + std::to_string(columns) + "列。");
    }
    // Adds one entry for each row, even if the design has no columns and the entry stays empty, so
    // that designCells keeps the same indexes as the roster.
    std::vector<std::string>& recorded = record.designCells.emplace_back();
    recorded.reserve(columns);
    for (rapidjson::SizeType i = 0; i < cells.Size(); ++i) {
        const std::string name = Where(&where, "cells", i).Element();
        recorded.push_back(in.Text(cells[i], name));
    }
}

}  // namespace detail

}  // namespace run_record
