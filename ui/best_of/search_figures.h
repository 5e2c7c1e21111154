#pragma once

#include <QString>

#include "core/best_of_search.h"

// What the figures view says of a search's best attempt: which of the N
// attempts it was and its score, what the score means and how many attempts
// were within the tolerance, and where it stands among all (the median and the
// 1 % quantile of the scores, from the search's histogram).
QString SearchFiguresText(const core::SearchSummary& summary);
