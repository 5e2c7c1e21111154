#include "ui/best_of/search_figures.h"

#include "balance/search_figure_text.h"
#include "ui/platform/text_conversion.h"

QString SearchFiguresText(const core::SearchSummary& summary) {
    return QStringFromText(balance::SearchChoiceSentence(summary) + balance::SearchRankSentence(summary) +
                           balance::SearchScoreSentence(summary));
}
