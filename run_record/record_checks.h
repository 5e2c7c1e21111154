#pragma once

// Checks of a record file the reader makes besides reading each member:
// each refuses with RecordError and a one-line Chinese reason. Kept apart
// from the reading itself so that a member added to the record does not
// touch them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "run_record/recorded_run.h"

namespace run_record::detail {

// Before the roster is read: no more rows than a run can have.
void RefuseRosterBeyondLimit(std::size_t rows);

// Counts the run could never have produced.
void RefuseCountsBeyondRun(std::int64_t groupCount, std::int64_t attempts);

// A text within the length a box or a roster cell can hold; `name` says
// which member it is.
void RefuseTextBeyondLimit(const std::string& text, const std::string& name);

// A total of 2 to 10000 sizes the roster when its box is left, and the run
// starts only after that box has been left: the roster then has that many
// rows. (A total below 2 leaves the roster as it was, and one above the limit
// is refused with a message and leaves it too.)
void RefuseTotalNotMatchingRoster(const RunRecord& record);

}  // namespace run_record::detail
