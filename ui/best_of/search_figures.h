#pragma once

#include <QString>

#include "core/best_of_search.h"

// What the figures view says of a search's best attempt, as the command line
// and the record say it: which of the N attempts it was and its score, how
// many attempts were within the tolerance, where it stands among all (the 1 %
// quantile and the median of the scores, from the search's histogram), one
// line each.
QString SearchFiguresText(const core::SearchSummary& summary);

// The status panel's text after a search, e.g. "1000000次尝试中第237440次最均衡（分数0.006629）".
QString SearchStatusText(const core::SearchSummary& summary);

// A score for people, four significant digits, as the figures give it.
QString SearchScoreText(core::Extended score);
