#pragma once

#include <QString>

class QWidget;

// After the fast verification of a search's record, the box with its line and
// what it did not check: 完整重算 makes the whole search again, 关闭 (also
// Enter and Escape) ends the command. True when the whole search was asked for.
bool OfferWholeSearch(QWidget& window, const QString& line);

// "按“完整重算”可重做全部尝试，证明其中没有更早或分数更小的一次（所需时间与当初的搜索相同）。"
// — 完整重算 makes every attempt again, proving none is earlier or scores
// less (it takes as long as the search took).
inline constexpr const char* kWholeSearchOfferNote =
    "按“完整重算”可重做全部尝试，证明其中没有更早或分数更小的一次（所需时间与当初的搜索相同）。";
