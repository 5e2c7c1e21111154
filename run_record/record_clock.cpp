/*
 * Formats a point in time as local date, time and UTC offset, using the system's time zone.
 */
#include "run_record/record_clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace run_record {

std::string LocalDateTimeText(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    const long offset = local.tm_gmtoff;
    // The sign is printed apart from the size, so -1800 seconds gives "-00:30" and does not lose
    // its minus.
    const long minutes = std::labs(offset) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  minutes / 60, minutes % 60);
    return text;
}

}  // namespace run_record
