#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/design.h"
#include "core/roster.h"
#include "core/roster_snapshot.h"
#include "core/run_outcome.h"
#include "core/run_sinks.h"

namespace core {

// The design's cells as one run reads them, before any draw.
struct DesignReading {
    std::vector<MeasureReading> measures;                   // in design column order
    std::vector<std::vector<std::string>> strata;           // trimmed stratum texts, by first appearance
    std::vector<std::uint32_t> stratumOfRow;                // by roster row - 1; empty without stratum columns
    std::vector<std::vector<std::uint32_t>> rowsOfStratum;  // roster rows (1-based), in roster order
    std::vector<std::vector<std::string>> columnTexts;      // [design column][row - 1], as read
};

// Reads the design's cells of rows 1 .. R-1, row by row and in column order
// (notes are kept as read, nothing more). The first empty stratum cell, measure cell that reads as no
// number, or decimal measure cell not read whole sends its message, selects
// its row and returns false; a decimal measure beyond the double range throws
// RunError(kFloatOverflow), as a decimal weight does.
bool ReadDesignCells(const Design& design, const Roster& roster, const RosterSnapshot& snapshot,
                     const std::vector<double>& measureTolerances, const RunSinks& sinks, DesignReading& reading);

// Every stratum's size must be a multiple of the group count: the first that
// is not, in stratum order, sends its message and returns false.
bool CheckStrataSplit(const DesignReading& reading, std::int32_t groupCount, const RunSinks& sinks);

// True when ParseInteger takes no digit of the text (hexadecimal digits after
// its prefix count): blank, letters, a bare sign or prefix.
bool IntegerReadsNothing(const std::string& text, std::int32_t errorPos);

// True when ParseReal takes no digit of the text.
bool RealReadsNothing(const std::string& text, std::int32_t errorPos);

}  // namespace core
