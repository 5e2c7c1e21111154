#pragma once

// A run input's subjects as the roster the grouping run reads: the heading row,
// then one row a subject.

#include <cstdint>
#include <string>
#include <vector>

#include "core/grouping_run.h"
#include "fuzz/run_input.h"

namespace fuzz {

class RunInputRoster : public core::Roster {
public:
    explicit RunInputRoster(const std::vector<RunSubject>& subjects) : subjects_(subjects) {}
    std::int32_t RowCount() const override { return static_cast<std::int32_t>(subjects_.size()) + 1; }
    std::string Cell(std::int32_t col, std::int32_t row) const override {
        if (row == 0) return col == 0 ? "编号" : col == 1 ? "体重" : "";
        const RunSubject& subject = subjects_.at(static_cast<std::size_t>(row - 1));
        if (col < 2) return col == 0 ? subject.id : subject.weight;
        const auto at = static_cast<std::size_t>(col - 2);
        return at < subject.designCells.size() ? subject.designCells[at] : std::string();
    }

private:
    const std::vector<RunSubject>& subjects_;
};

}  // namespace fuzz
