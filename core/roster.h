#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace core {

// One roster row's texts, exactly as typed or read (not trimmed): the ID in
// column 0 (编号) and the weight in column 1 (体重). Every part of the program
// that holds a roster outside the grid holds these: the run's outcome, the
// record, the CSV writer, the tests. The columns a roster has after these
// two (a design's strata, measures and notes) are `further`, which
// MemoryRoster gives as column 2 on. (The run's outcome keeps a design's cells
// as read in its DesignRunRecord::columnTexts.)
struct RosterRow {
    std::string id;
    std::string weight;
    std::vector<std::string> further{};  // roster columns 2, 3, ...
};

// Read access to the roster grid. Row 0 is the heading row; rows 1 .. RowCount()-1
// are subjects with the ID in column 0 and the weight in column 1.
class Roster {
public:
    virtual ~Roster() = default;
    virtual std::int32_t RowCount() const = 0;
    virtual std::string Cell(std::int32_t col, std::int32_t row) const = 0;
    // The cell's text where the roster keeps it as a string, so that a run
    // can read 10,000 rows without copying them; null where the roster makes
    // the text on each read (Cell then gives it). The text stays valid, and
    // Cell's text, as long as the roster is unchanged.
    virtual const std::string* HeldCell(std::int32_t /*col*/, std::int32_t /*row*/) const { return nullptr; }
};

// Rows held in memory as the run reads a grid: row 0 is the heading row
// (编号, 体重), row r is rows[r - 1]. A cell outside the rows and columns is
// empty. Either it keeps the rows itself or it reads rows the caller keeps
// (a record's roster, which must then outlive it).
class MemoryRoster : public Roster {
public:
    MemoryRoster() = default;
    explicit MemoryRoster(std::vector<RosterRow> rows) : owned_(std::move(rows)) {}
    static MemoryRoster Reading(const std::vector<RosterRow>& rows);

    // Adds a row after the last (a roster that read the caller's rows copies
    // them first: the caller's rows stay as they are).
    void Add(RosterRow row);
    const std::vector<RosterRow>& Rows() const { return read_ != nullptr ? *read_ : owned_; }

    std::int32_t RowCount() const override;
    std::string Cell(std::int32_t col, std::int32_t row) const override;
    // The ID and weight of rows 1 .. RowCount()-1.
    const std::string* HeldCell(std::int32_t col, std::int32_t row) const override;

private:
    std::vector<RosterRow> owned_;
    const std::vector<RosterRow>* read_ = nullptr;  // set: the caller's rows, owned_ unused
};

}  // namespace core
