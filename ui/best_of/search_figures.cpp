/*
 * Puts a search's results into text for people, with the figures themselves coming from the
 * balance code.
 */
#include "ui/best_of/search_figures.h"

#include "balance/search_standing.h"
#include "ui/platform/text_conversion.h"

QString SearchFiguresText(const core::SearchSummary& summary) {
    return QStringFromText(balance::SearchStandingText(balance::StandingOf(summary))).trimmed();
}

QString SearchStatusText(const core::SearchSummary& summary) {
    // bestIndex counts from 0 and people count from 1: index 237439 reads as 237440.
    return QStringLiteral("%1次尝试中第%2次最均衡（分数%3）")
        .arg(summary.attempts)
        .arg(summary.bestIndex + 1ULL)
        .arg(SearchScoreText(summary.bestScore));
}

QString SearchScoreText(core::Extended score) { return QStringFromText(balance::ScoreFigureText(score)); }
