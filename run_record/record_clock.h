#pragma once

#include <chrono>
#include <string>

namespace run_record {

// The local date and time of `when` with its offset from UTC, as a record
// keeps when its run ended: "2026-12-24 18:30:05 UTC+08:00". The offset lets
// a record read elsewhere still say when the run was made.
std::string LocalDateTimeText(std::chrono::system_clock::time_point when);

}  // namespace run_record
