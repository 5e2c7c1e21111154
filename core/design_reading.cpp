/*
 * Turns the roster cells a design describes into the numbers, texts and strata that one run deals
 * with, and refuses the roster at the first cell it cannot use. Reading goes row by row into
 * parallel vectors, so index row - 1 means the same subject in each of the per-row ones. The split
 * check works on the strata this reading produced, so it has to come second. Nothing here draws a
 * random number.
 */
#include "core/design_reading.h"

#include <cmath>
#include <string_view>
#include <unordered_map>

#include "core/design_messages.h"
#include "core/number_text.h"
#include "core/run_error.h"

namespace core {

namespace {

// The bytes the reader accepted: all of them, or those before errorPos.
std::string_view Accepted(const std::string& text, std::int32_t errorPos) {
    // `errorPos` is 0 when the whole text was read, otherwise the 1-based place where reading
    // stopped: 5 for "20.5g" leaves the four bytes "20.5".
    if (errorPos == 0) return text;
    return std::string_view(text).substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(errorPos - 1)));
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// One key per combination of texts: each text with its length before it, so
// that no two combinations share a key whatever bytes the texts hold.
void AppendKeyPart(std::string& key, const std::string& text) {
    // The texts "ab" and "c" give "2:ab1:c", while "a" and "bc" give "1:a2:bc"; simply joined,
    // both would be "abc" and their rows would fall into one stratum.
    key.append(std::to_string(text.size()));
    key.push_back(':');
    key.append(text);
}

}  // namespace

bool IntegerReadsNothing(const std::string& text, std::int32_t errorPos) {
    // Hexadecimal letters are accepted only after a prefix, so any of these
    // among the accepted bytes is a digit read.
    for (const char c : Accepted(text, errorPos)) {
        if (IsHexDigit(c)) return false;
    }
    return true;
}

bool RealReadsNothing(const std::string& text, std::int32_t errorPos) {
    for (const char c : Accepted(text, errorPos)) {
        if (c >= '0' && c <= '9') return false;
    }
    return true;
}

// On false or a throw, `reading` is left filled up to the offending cell, so a caller may use it
// only after true.
bool ReadDesignCells(const Design& design, const Roster& roster, const RosterSnapshot& snapshot,
                     const std::vector<double>& measureTolerances, const RunSinks& sinks, DesignReading& reading) {
    const std::uint32_t subjects = snapshot.Count();
    std::vector<std::size_t> strataColumns;
    reading.measures.clear();
    for (std::size_t i = 0; i < design.columns.size(); ++i) {
        const DesignColumn& column = design.columns[i];
        if (column.role == ColumnRole::kStratum) strataColumns.push_back(i);
        if (column.role != ColumnRole::kMeasure) continue;
        MeasureReading& measure = reading.measures.emplace_back();
        measure.designColumn = i;
        // The new measure is already in the vector, hence the - 1. `measureTolerances` must hold
        // one value per measure column in design order, as ReadMeasureTolerances builds it: with
        // columns stratum, measure, note, measure, the last one takes index 1.
        measure.tolerance = measureTolerances[reading.measures.size() - 1];
        measure.reading = column.reading;
        measure.texts.reserve(subjects);
        measure.values.reserve(subjects);
    }
    reading.columnTexts.assign(design.columns.size(), {});
    for (auto& texts : reading.columnTexts) texts.reserve(subjects);
    reading.strata.clear();
    reading.stratumOfRow.clear();
    reading.rowsOfStratum.clear();
    if (!strataColumns.empty()) reading.stratumOfRow.reserve(subjects);

    std::unordered_map<std::string, std::uint32_t> stratumOfKey;
    std::string key;
    std::vector<std::string> texts;
    for (std::uint32_t subject = 1; subject <= subjects; ++subject) {
        const auto row = static_cast<std::int32_t>(subject);
        key.clear();
        texts.clear();
        // Restarts on each row and advances once per measure column, which matches the order in
        // which the loop above created the measures.
        std::size_t measureIndex = 0;
        for (std::size_t i = 0; i < design.columns.size(); ++i) {
            const DesignColumn& column = design.columns[i];
            const auto rosterColumn = static_cast<std::int32_t>(2 + i);
            // Each cell is kept as read, notes included, before its role is looked at. The
            // reference stays valid for the rest of the step because this column gets no further
            // text until the next row.
            const std::string& text = reading.columnTexts[i].emplace_back(roster.Cell(rosterColumn, row));
            if (column.role == ColumnRole::kNote) continue;
            if (column.role == ColumnRole::kStratum) {
                if (IsBlank(text)) {
                    sinks.message(EmptyStratumCellMessage(row, ColumnName(column.caption, 2 + i)));
                    sinks.selectRosterRow(row);
                    return false;
                }
                // Trimmed before it enters the key, so "A" and " A " name the same stratum.
                texts.push_back(TrimBlanks(text));
                AppendKeyPart(key, texts.back());
                continue;
            }
            MeasureReading& measure = reading.measures[measureIndex++];
            double value = 0;
            if (column.reading == WeightReading::kWholeNumber) {
                const IntegerReading integer = ParseInteger(text);
                // A whole-number cell is refused only when no digit was read; other characters
                // after the digits do not stop the run, whereas a decimal cell must be read to its
                // end.
                if (IntegerReadsNothing(text, integer.errorPos)) {
                    sinks.message(MeasureNotANumberMessage(row, ColumnName(column.caption, 2 + i)));
                    sinks.selectRosterRow(row);
                    return false;
                }
                value = integer.value;
            } else {
                const RealReading real = ParseReal(text);
                // A sum must stay a finite double, as with decimal weights.
                if (!std::isfinite(real.value)) throw RunError(kFloatOverflow);
                if (real.errorPos != 0) {
                    const std::string name = ColumnName(column.caption, 2 + i);
                    sinks.message(RealReadsNothing(text, real.errorPos) ? MeasureNotANumberMessage(row, name)
                                                                        : MeasureNotCompleteMessage(row, name));
                    sinks.selectRosterRow(row);
                    return false;
                }
                value = real.value;
            }
            measure.texts.push_back(text);
            measure.values.push_back(value);
        }
        // Without stratum columns every key would be empty and all rows would form one stratum;
        // skipping keeps the strata vectors empty, which later code takes as "no strata".
        if (strataColumns.empty()) continue;
        // A new key gets the next free number, and a known key keeps its own. Rows with A, B, A
        // get strata 0, 1, 0, and `rowsOfStratum` becomes {1, 3} and {2}.
        const auto [at, added] = stratumOfKey.try_emplace(key, static_cast<std::uint32_t>(reading.strata.size()));
        if (added) {
            reading.strata.push_back(texts);
            reading.rowsOfStratum.emplace_back();
        }
        reading.stratumOfRow.push_back(at->second);
        reading.rowsOfStratum[at->second].push_back(subject);
    }
    return true;
}

// `groupCount` must not be 0, since it is the divisor. With 4 groups a stratum of 12 passes and
// one of 10 leaves 2 over and stops the run; without strata the answer is true.
bool CheckStrataSplit(const DesignReading& reading, std::int32_t groupCount, const RunSinks& sinks) {
    const auto groups = static_cast<std::uint32_t>(groupCount);
    for (std::size_t s = 0; s < reading.strata.size(); ++s) {
        const auto size = static_cast<std::uint32_t>(reading.rowsOfStratum[s].size());
        if (size % groups != 0) {
            sinks.message(StratumNotDivisibleMessage(reading.strata[s], size));
            return false;
        }
    }
    return true;
}

}  // namespace core
