#pragma once

// The process's memory as the kernel counts it, for the programs that print
// their figures.

#include <fstream>
#include <string>

namespace ui_testing {

// A "Vm..." line of /proc/self/status in kilobytes (VmRSS: resident now,
// VmHWM: the highest resident so far); -1 where there is none.
inline long StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

}  // namespace ui_testing
