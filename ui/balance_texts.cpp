/*
 * Formats a run's figures as display strings. The number formatters hand values that are not
 * finite to Real(), so infinities and NaN read alike throughout, and an absent optional becomes a
 * dash. LargestDifferenceSentence builds on the smaller formatters to put the comparison of groups
 * into words.
 */
#include "ui/balance_texts.h"

#include <cmath>

namespace balance_texts {

QString Real(double value, int decimals) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
    return QString::number(value, 'f', decimals);
}

QString Sum(double sum) {
    // Below 1e15 a double holds every integer exactly, so a whole sum prints without decimals or
    // exponent: 1234.0 gives 1234. Other finite sums get 17 significant digits, enough to read
    // back as the same double, so 0.1 shows as 0.10000000000000001.
    if (std::isfinite(sum) && std::fabs(sum) < 1e15 && sum == std::trunc(sum)) return QString::number(sum, 'f', 0);
    return std::isfinite(sum) ? QString::number(sum, 'g', 17) : Real(sum, 0);
}

QString Optional(const std::optional<double>& value, int decimals) {
    return value ? Real(*value, decimals) : QStringLiteral("—");
}

QString Optional(const std::optional<std::int32_t>& value) {
    return value ? QString::number(*value) : QStringLiteral("—");
}

QString Deviation(balance::DeviationKind kind, core::Extended deviation) {
    switch (kind) {
        case balance::DeviationKind::kDivisionByZero: return QStringLiteral("∞（除数为0）");
        case balance::DeviationKind::kUndefined: return QStringLiteral("NaN（0÷0）");
        case balance::DeviationKind::kValue: break;
    }
    // The cast may turn a very large deviation into infinity, hence the finite test after it.
    const auto value = static_cast<double>(deviation);
    return std::isfinite(value) ? QString::number(value, 'g', 10) : Real(value, 0);
}

QString Percent(balance::DeviationKind kind, core::Extended deviation) {
    if (kind != balance::DeviationKind::kValue) return {};
    // Scaled before the cast to double: a deviation of 0.0525 gives 5.25%.
    const auto value = static_cast<double>(deviation * 100.0L);
    return std::isfinite(value) ? QString::number(value, 'f', 2) + QLatin1Char('%') : Real(value, 0);
}

QString Tolerance(double tolerance) {
    return std::isfinite(tolerance) ? QString::number(tolerance, 'g', 17) : Real(tolerance, 0);
}

QString RuleName(core::BalanceRule rule) {
    return rule == core::BalanceRule::kEveryPair ? QStringLiteral("所有组两两比较") : QStringLiteral("相邻组比较");
}

QString GroupName(std::int32_t group) { return QString::number(group) + QStringLiteral("组"); }

QString LargestDifferenceSentence(const balance::BalanceFigures& figures) {
    const balance::LargestDifference& largest = figures.largest;
    if (!largest.present) return QStringLiteral("只有一组，没有组间差异。");
    const QString pair = GroupName(largest.largerGroup) + QStringLiteral("与") + GroupName(largest.smallerGroup);
    QString sentence;
    if (largest.kind == balance::DeviationKind::kValue) {
        // The three texts go in with a single arg() call, which replaces all markers in one pass,
        // so the percent sign inside an inserted text is not read as a marker.
        sentence = QStringLiteral("各组体重和的最大差异在%1之间：%2（最大组和÷最小组和−1 = %3）")
                       .arg(pair, Percent(largest.kind, largest.deviation),
                            Deviation(largest.kind, largest.deviation));
    } else {
        sentence = QStringLiteral("%1之间的差异无法计算：%2，因为有一组的体重和为0")
                       .arg(pair, Deviation(largest.kind, largest.deviation));
    }
    // Here arg() works on the new clause alone, before it is appended; the sentence so far, which
    // may hold a percent sign, is not scanned again.
    sentence += largest.exceedsTolerance ? QStringLiteral("，超过误差 %1。").arg(Tolerance(figures.tolerance))
                                         : QStringLiteral("，在误差 %1 以内。").arg(Tolerance(figures.tolerance));
    // Appended after the verdict on the tolerance, so this case gives a second sentence naming the
    // same pair.
    if (largest.exceedsAlthoughPassed) {
        sentence += QStringLiteral(
            "本次分组只比较了相邻的组，所以虽然通过了检验，%1的差异仍超过误差。"
            "如要求任意两组都在误差以内，请勾选“分组”菜单中的“所有组两两比较”后重新分组。")
                        .arg(pair);
    }
    return sentence;
}

}  // namespace balance_texts
