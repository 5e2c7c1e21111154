#pragma once

// A mouse roster as a lab pastes it from a spreadsheet: 60 rows, IDs M001 to
// M060, weights typed with one or two decimals (20.50, 23.1) except three
// whole ones. Whole-number readings cut every decimal weight by its fraction.

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/recording_run.h"

namespace testing_support {

inline std::vector<core::RosterRow> MouseSubjects() {
    std::vector<core::RosterRow> subjects;
    std::uint32_t state = 2026;
    for (int s = 1; s <= 60; ++s) {
        state = state * 1664525u + 1013904223u;
        const unsigned hundredths = 1800 + (state >> 12) % 500;  // 18.00 to 22.99 g
        char id[8];
        std::snprintf(id, sizeof id, "M%03d", s);
        char weight[16];
        if (s == 7 || s == 31 || s == 52) {
            std::snprintf(weight, sizeof weight, "%u", hundredths / 100);  // whole grams
        } else if (hundredths % 100 == 0) {
            std::snprintf(weight, sizeof weight, "%u.50", hundredths / 100);  // never a decimal of .00
        } else if (s % 3 == 0) {
            std::snprintf(weight, sizeof weight, "%u.%u", hundredths / 100, (hundredths % 100) / 10 + 1);  // 23.1
        } else {
            std::snprintf(weight, sizeof weight, "%u.%02u", hundredths / 100, hundredths % 100);  // 20.50
        }
        subjects.push_back({id, weight});
    }
    return subjects;
}

inline core::MemoryRoster MouseRoster() { return core::MemoryRoster(MouseSubjects()); }

}  // namespace testing_support
