#pragma once

#include <QString>

// What the 分组 button does while the search is chosen: the best of N
// attempts instead of the run that stops at the first one within the
// tolerance. Off at every start; nothing is kept between starts.
struct BestOfSettings {
    bool on = false;
    QString attemptsText = QStringLiteral("1000000");  // N, as ReadSearchAttempts reads it
    unsigned threads = 0;                              // 0: every core; the result is the same for any count
};
