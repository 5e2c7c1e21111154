// The parts of a record that a run made with a design adds (run_record.h):
// made from the run's outcome, and read back as the run reads its cells.

#include <stdexcept>

#include "balance/design_figures.h"
#include "core/design_reading.h"
#include "core/design_run.h"
#include "core/roster.h"
#include "core/roster_snapshot.h"
#include "core/run_error.h"
#include "run_record/run_record.h"

namespace run_record {

namespace {

// The run's reading of the record's design cells, or the run's refusal.
std::optional<core::DesignRunRecord> ReadDesignRun(const RunRecord& record, std::string& refusal) {
    // The caller must have made sure that the record has a design.
    const core::Design& design = *record.design;
    const core::MemoryRoster roster = core::MemoryRoster::Reading(record.roster);
    // Only the first sink is used: it keeps the latest refusal text for the caller. The other two
    // drop what they are given.
    const core::RunSinks sinks{[&refusal](const std::string& text) { refusal = text; }, [](std::int32_t) {},
                               [](const std::string&) {}};
    core::RosterSnapshot snapshot;
    core::DesignReading reading;
    try {
        if (!snapshot.ReadChecked(roster, sinks)) return std::nullopt;
        const std::vector<double> tolerances = core::ReadMeasureTolerances(design);
        if (!core::ReadDesignCells(design, roster, snapshot, tolerances, sinks, reading)) return std::nullopt;
        // A group count below 1 ends the test before CheckStrataSplit is called, so no sink has
        // given a reason and the text below stands in for it.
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
    // The seed comes from the record's parameters, the one the run started with; the design
    // supplies only the seed's source.
    run.seed = record.parameters.seedAtStart;
    run.strata = std::move(reading.strata);
    run.stratumOfRow = std::move(reading.stratumOfRow);
    run.measures = std::move(reading.measures);
    run.columnTexts = std::move(reading.columnTexts);
    return run;
}

}  // namespace

// Called by MakeRecord once the roster and the plain figures are set; outcome.design must hold a
// value.
void AddDesign(RunRecord& record, const core::GroupingOutcome& outcome) {
    const core::DesignRunRecord& run = *outcome.design;
    record.formatVersion = kDesignedRecordFormatVersion;
    record.design = run.design;
    const std::size_t columns = run.design.columns.size();
    // Checked before the columns are used, so that an outcome whose texts do not match the
    // design's columns is refused with an exception.
    if (run.columnTexts.size() != columns) throw std::invalid_argument("outcome: design cells do not fit the design");
    for (std::size_t r = 0; r < record.roster.size(); ++r) {
        std::vector<std::string>& cells = record.roster[r].further;
        cells.clear();
        cells.reserve(columns);
        for (const std::vector<std::string>& texts : run.columnTexts) cells.push_back(texts.at(r));
    }
    // Builds on the plain figures, which is why MakeRecord computes those first.
    record.designFigures = balance::ComputeDesignFigures(outcome, record.figures);
}

// An empty result means there is no design or that its cells read well. A failed reading that left
// no text gets a general one, so a failure cannot be taken for success.
std::string DesignRefusal(const RunRecord& record) {
    std::string refusal;
    if (!record.design || ReadDesignRun(record, refusal)) return {};
    return refusal.empty() ? std::string("无法读取") : refusal;
}

// Unlike DesignRefusal this throws, also for a record without a design, and drops the refusal's
// own text. OutcomeOf calls it only when a design is present.
core::DesignRunRecord DesignRunOf(const RunRecord& record) {
    std::string refusal;
    std::optional<core::DesignRunRecord> run;
    if (record.design) run = ReadDesignRun(record, refusal);
    if (!run) throw std::invalid_argument("record: the design's cells do not read as a run reads them");
    return std::move(*run);
}

}  // namespace run_record
