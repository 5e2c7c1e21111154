/*
 * Turns a run's numbers, rules and group numbers into the Chinese display texts of the figures
 * view. Fixed-decimal, percentage and sentence texts come from the balance library and are only
 * converted to QString here, while Qt formats the significant-digit forms. Infinite and undefined
 * values are passed on to the library's formatter. The functions keep no state, so they can be
 * called in any order.
 */
#include "ui/balance/balance_texts.h"

#include <QLocale>
#include <cmath>

#include "balance/figure_text.h"
#include "ui/platform/text_conversion.h"

namespace balance_texts {

QString Fixed(double value, int decimals) { return QStringFromText(balance::FixedText(value, decimals)); }

// Seventeen significant digits tell any two doubles apart, so 0.1 + 0.2 shows as
// 0.30000000000000004.
QString Sum(double sum) {
    if (std::isfinite(sum) && std::fabs(sum) < 1e15 && sum == std::trunc(sum)) return Fixed(sum, 0);
    return std::isfinite(sum) ? QString::number(sum, 'g', 17) : Fixed(sum, 0);
}

// A present zero still prints as a number; the dash stands only for no value.
QString Optional(const std::optional<double>& value, int decimals) {
    return value ? Fixed(*value, decimals) : QStringLiteral("—");
}

QString Optional(const std::optional<std::int32_t>& value) {
    return value ? QString::number(*value) : QStringLiteral("—");
}

QString Deviation(balance::DeviationKind kind, core::Extended deviation) {
    // Narrowed before the finite test, so a deviation that overflows a double also gets the
    // library's text.
    const auto value = static_cast<double>(deviation);
    if (kind != balance::DeviationKind::kValue || !std::isfinite(value)) {
        return QStringFromText(balance::DeviationText(kind, deviation, 2));
    }
    return QString::number(value, 'g', 10);
}

QString Percent(balance::DeviationKind kind, core::Extended deviation) {
    return QStringFromText(balance::DeviationText(kind, deviation, 2));
}

QString Tolerance(double tolerance) {
    if (!std::isfinite(tolerance)) return Fixed(tolerance, 0);
    // The shortest digits that read back as the same double: 0.05 stays 0.05.
    return QString::number(tolerance, 'g', QLocale::FloatingPointShortest) + QStringLiteral("（") +
           QStringFromText(balance::PercentText(tolerance, 2)) + QStringLiteral("）");
}

QString RuleName(core::BalanceRule rule) {
    return rule == core::BalanceRule::kEveryPair ? QStringLiteral("所有组两两比较") : QStringLiteral("相邻组比较");
}

QString GroupName(std::int32_t group) { return QString::number(group) + QStringLiteral("组"); }

QString GroupName(std::int32_t group, const std::vector<QString>& names) {
    // Groups count from 1: with three names, group 2 takes names[1], while 0 or 4 falls back to
    // its number.
    if (names.empty() || group < 1 || static_cast<std::size_t>(group) > names.size()) return GroupName(group);
    return names[static_cast<std::size_t>(group - 1)] + QStringLiteral("组");
}

balance::GroupNamer SentenceGroupNames(const std::vector<QString>& names) {
    if (names.empty()) return balance::NumberedGroupName;
    // Captures a copy of the names, so the namer may outlive the caller's vector.
    return [names](std::int32_t group) { return TextFromQString(GroupName(group, names)); };
}

QString ReadingName(core::WeightReading reading) {
    return reading == core::WeightReading::kDecimal ? QStringLiteral("按实际体重（含小数）检验")
                                                    : QStringLiteral("按整数部分检验");
}

QString Weight(const std::optional<double>& value, int decimals) { return Optional(value, decimals); }

QString Counted(double value) {
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value)) return Fixed(value, 0);
    // Fifteen digits hide binary rounding: 0.1 + 0.2 reads 0.3, unlike in Sum.
    return std::isfinite(value) ? QString::number(value, 'g', 15) : Fixed(value, 0);
}

QString LargestDifferenceSentence(const balance::BalanceFigures& figures, const std::vector<QString>& names) {
    if (!figures.largest.present) return QStringLiteral("只有一组，没有组间差异。");
    QString sentence = QStringFromText(balance::LargestDifferenceSentence(figures, SentenceGroupNames(names)));
    // The hint quotes the option in the same words as RuleName, so rewording one means changing
    // both.
    if (figures.largest.exceedsAlthoughPassed) {
        sentence += QStringLiteral("如要求任意两组都在误差范围以内，请勾选“分组”菜单中的“所有组两两比较”后重新分组。");
    }
    return sentence;
}

}  // namespace balance_texts
