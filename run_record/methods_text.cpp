/*
 * Turns the record of one run into a paragraph of prose, in Chinese or in English.
 * MethodsParagraph settles the options and hands the record to one of two builders, which append
 * clauses to a single string in a fixed order: subjects and groups, strata, balance rule,
 * attempts, seed, figures, blinding. The helpers above the builders pick columns out of the
 * design, format numbers and name groups. Optional parts of the record (plan, design, search) are
 * tested before use, and an absent one drops its clause or selects a default wording. The record
 * is only read, and the functions here keep no state between calls.
 */
#include "run_record/methods_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/blind_codes.h"
#include "core/treatment_plan.h"
#include "run_record/planned_record.h"

namespace run_record {

namespace {

using Language = MethodsLanguage;

// Both names appear in both languages: each builder puts its own first and the other in brackets.
constexpr const char* kProgramChinese = "随机分组";
constexpr const char* kProgramEnglish = "Subject Grouping";

// Rounds to the given number of decimals and keeps trailing zeros, so figures of one line have
// equally many: 20.149 with 2 decimals gives "20.15", and 20 gives "20.00".
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// What a reader of the paper needs: one more decimal than the weights were typed with.
int ShownDecimals(int typedDecimals) { return std::clamp(typedDecimals + 1, 1, 7); }

// The last separator stands before the final item, so with ", " and " and " three items give "A, B
// and C" and two give "A and B", without the ordinary separator. One item comes back as it is, and
// no items give an empty text.
std::string Joined(const std::vector<std::string>& items, const char* separator, const char* lastSeparator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? lastSeparator : separator;
        out += items[i];
    }
    return out;
}

// Group numbers count from 1 and treatments from 0, so group 2 reads treatments[1]. Once a plan
// names any treatments it must name one for every group, as at() throws std::out_of_range
// otherwise. Without treatments the group goes by its number.
std::string GroupLabel(const RunRecord& record, std::int32_t group, Language language) {
    if (record.plan && !record.plan->treatments.empty())
        return record.plan->treatments.at(static_cast<std::size_t>(group - 1));
    return language == Language::kChinese ? core::NumberedGroupName(group) : "group " + std::to_string(group);
}

// "1组 20.15 ± 1.20（n = 5）" per group, of the weights as typed. A blinded
// record's groups go by their codes, in code order: the paragraph never ties
// a code to a group number (which the order of the treatments would give away).
std::string BalanceLine(const RunRecord& record, const balance::BalanceFigures& figures, Language language) {
    // Having codes or not decides both the label of each group and the order of the line.
    const std::optional<core::CodeAssignment> codes = RecordedCodes(record);
    std::vector<std::pair<std::string, std::string>> parts;  // (order, text)
    // Taken from the figures passed in, so body weight and each measure get the decimals that suit
    // their own typing.
    const int decimals = ShownDecimals(figures.typedDecimals);
    for (const balance::GroupFigures& group : figures.groups) {
        std::string label;
        if (codes) {
            const std::string& code = codes->codeOfGroup.at(static_cast<std::size_t>(group.group - 1));
            label = language == Language::kChinese ? code + "组" : "group " + code;
        } else {
            label = GroupLabel(record, group.group, language);
        }
        std::string part = label + " ";
        const balance::WeightFigures& typed = group.typed;
        // Mean and standard deviation are tested separately: a dash stands for whichever has no
        // value, and the group keeps its place in the line with its count.
        part += typed.mean ? Fixed(*typed.mean, decimals) : std::string("–");
        part += " ± ";
        part += typed.standardDeviation ? Fixed(*typed.standardDeviation, decimals) : std::string("–");
        part += language == Language::kChinese ? "（n = " : " (n = ";
        part += std::to_string(typed.count) + (language == Language::kChinese ? "）" : ")");
        std::string order = codes ? codes->codeOfGroup.at(static_cast<std::size_t>(group.group - 1)) : std::string();
        parts.emplace_back(std::move(order), std::move(part));
    }
    // Without codes all the keys are equal, and the stable sort then leaves the groups in the
    // order of the figures; an unstable one could shuffle them. With codes the comparison is by
    // text, so "B" comes before "C" whatever their group numbers.
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> texts;
    for (auto& part : parts) texts.push_back(std::move(part.second));
    return Joined(texts, language == Language::kChinese ? "；" : "; ", language == Language::kChinese ? "；" : "; ");
}

// Finds the smallest and largest group in one pass: sizes 5, 5 and 4 give "4 or 5 each", and sizes
// 5 and 5 give "5 each".
std::string GroupSizes(const RunRecord& record, Language language) {
    std::size_t smallest = SIZE_MAX, largest = 0;
    for (const RecordedGroup& group : record.groups) {
        smallest = std::min(smallest, group.members.size());
        largest = std::max(largest, group.members.size());
    }
    // With no groups, smallest still holds SIZE_MAX, so this return must come before any text is
    // built from it.
    if (record.groups.empty()) return {};
    if (language == Language::kChinese) {
        if (smallest == largest) return "每组" + std::to_string(largest) + "个";
        return "每组" + std::to_string(smallest) + "或" + std::to_string(largest) + "个";
    }
    if (smallest == largest) return std::to_string(largest) + " each";
    return std::to_string(smallest) + " or " + std::to_string(largest) + " each";
}

// Captions come in the order of the design's columns. A record without a design gives an empty
// list, which makes the builders leave out the strata clause.
std::vector<std::string> ColumnsOfRole(const RunRecord& record, core::ColumnRole role) {
    std::vector<std::string> captions;
    if (!record.design) return captions;
    for (const core::DesignColumn& column : record.design->columns) {
        if (column.role == role) captions.push_back(column.caption);
    }
    return captions;
}

// The pointers refer into the record's own design, so they hold only while the record lives and
// its columns are not changed.
std::vector<const core::DesignColumn*> Measures(const RunRecord& record) {
    std::vector<const core::DesignColumn*> measures;
    if (!record.design) return measures;
    for (const core::DesignColumn& column : record.design->columns) {
        if (column.role == core::ColumnRole::kMeasure) measures.push_back(&column);
    }
    return measures;
}

// A run without a design counts as seeded by the process, so its paragraph gives the run number
// with the seed.
core::SeedSource SeedSourceOf(const RunRecord& record) {
    return record.design ? record.design->seed.source : core::SeedSource::kProcess;
}

std::string Quote(const std::string& text, Language language) {
    return language == Language::kChinese ? "“" + text + "”" : "\"" + text + "\"";
}

// Letters run from A, one per group: 4 groups give 'A' + 3, hence "A–D". The group count must be 1
// to 26 for the last one to be a capital letter. Any coding other than letters is described as
// three-digit codes.
std::string CodeRange(core::BlindCoding coding, std::int32_t groups, Language language) {
    if (coding == core::BlindCoding::kLetters) {
        const std::string last(1, static_cast<char>('A' + groups - 1));
        return language == Language::kChinese ? "字母编码（A–" + last + "）" : "letter codes (A–" + last + ")";
    }
    return language == Language::kChinese ? "随机三位数编码" : "random three-digit codes";
}

// The method sentence stays open from the strata clause to the full stop after the within-strata
// clause. Each optional clause brings its own leading punctuation, so one can be left out without
// leaving a stray mark, but the order must stay.
std::string Chinese(const RunRecord& record, const MethodsOptions& options) {
    const core::RunParameters& run = record.parameters;
    const Language zh = Language::kChinese;
    std::string out = "将" + std::to_string(record.roster.size()) + "个受试对象随机分为" +
                      std::to_string(run.groupCount) + "组（" + GroupSizes(record, zh) + "）";
    if (record.plan && !record.plan->treatments.empty()) out += "：" + Joined(record.plan->treatments, "、", "、");
    out += "。分组用" + std::string(kProgramChinese) + "（" + kProgramEnglish + "）" + record.programVersion +
           "版完成：每次从名单中随机抽取受试对象，依次轮流分入各组（每组一个）";
    const std::vector<std::string> strata = ColumnsOfRole(record, core::ColumnRole::kStratum);
    if (!strata.empty()) {
        std::vector<std::string> quoted;
        for (const std::string& caption : strata) quoted.push_back(Quote(caption, zh));
        out += "，按" + Joined(quoted, "、", "和") + "分层（每组中各层的个数相同）";
    }
    const std::string weightCounted =
        run.weights == core::WeightReading::kDecimal ? "体重（按实际数值，含小数）" : "体重（按整数部分计）";
    const std::string pairs = run.rule == core::BalanceRule::kEveryPair ? "任意两组" : "相邻两组";
    // A best-of-N search keeps the smallest largest difference between any two groups, so this
    // branch mentions neither the tolerance nor the rule's choice of pairs.
    if (options.bestOfAttempts) {
        out += "；共进行" + std::to_string(*options.bestOfAttempts) + "次随机分配，取其中所有组两两之间" +
               weightCounted + "之和的最大相对差值最小的一次";
        // bestIndex counts from 0 and the text from 1: index 41 is printed as attempt 42. When N
        // came from the options alone, there is no search to name the attempt.
        if (record.search) out += "（第" + std::to_string(record.search->bestIndex + 1) + "次）";
    } else {
        out += "，直至" + pairs + "的" + weightCounted + "之和的相对差值（|1 − S₁/S₂|）都不超过" + run.toleranceText +
               "，否则重新分配";
    }
    for (const core::DesignColumn* measure : Measures(record)) {
        out += "；" + Quote(measure->caption, zh) + "之和也须达到同样的均衡（误差" + measure->toleranceText + "）";
    }
    // Needs stratum columns as well as the setting, since the clause refers to the strata named
    // earlier.
    if (record.design && record.design->balanceWithinStrata && !strata.empty()) out += "，且每一层之内各组也须如此";
    out += "。";
    // The best-of clause has already told the number of attempts. Otherwise 7 attempts read as 6
    // that failed and a 7th that passed; a first-time pass has its own wording, which avoids "the
    // first 0 attempts".
    if (!options.bestOfAttempts) {
        out += run.attempts <= 1 ? std::string("第1次分配即达到要求。")
                                 : "前" + std::to_string(run.attempts - 1) + "次分配未达到要求，第" +
                                       std::to_string(run.attempts) + "次达到要求。";
    }
    out += "随机种子为" + std::to_string(run.seedAtStart);
    switch (SeedSourceOf(record)) {
        case core::SeedSource::kTyped: out += "（输入的种子）"; break;
        case core::SeedSource::kOperatingSystem: out += "（由操作系统随机给出）"; break;
        case core::SeedSource::kProcess:
            out += "（程序启动后随机序列的第" + std::to_string(record.runNumber) + "次分组）";
            break;
    }
    // The first 16 characters of the digest identify the record briefly. substr takes what there
    // is if the text is shorter, and the ellipsis follows either way.
    out += "，运行记录（SHA-256 " + record.contentSha256.substr(0, 16) + "…）可据此重算核对。";
    out += "各组体重（均值 ± 标准差）：" + BalanceLine(record, record.figures, zh) + "。";
    for (const balance::MeasureFigures& measure : record.designFigures.measures) {
        out += "各组" + Quote(measure.caption, zh) + "（均值 ± 标准差）：" + BalanceLine(record, measure.figures, zh) +
               "。";
    }
    if (record.plan && record.plan->blinding) {
        out += "分组后各组以" + CodeRange(record.plan->blinding->coding, run.groupCount, zh) +
               "随机标记（编码由分组结束时的随机种子抽取），编码与处理的对应表（钥匙）另行保管，" +
               "给药和测量人员在揭盲前只知道编码。";
    }
    return out;
}

// Follows the Chinese builder clause by clause, so a change to the facts told in one belongs in
// the other too.
std::string English(const RunRecord& record, const MethodsOptions& options) {
    const core::RunParameters& run = record.parameters;
    const Language en = Language::kEnglish;
    // The bracket opened here is closed after the treatments, giving for example "(5 each: A, B
    // and C)".
    std::string out = std::to_string(record.roster.size()) + " subjects were allocated at random to " +
                      std::to_string(run.groupCount) + " groups (" + GroupSizes(record, en);
    if (record.plan && !record.plan->treatments.empty()) out += ": " + Joined(record.plan->treatments, ", ", " and ");
    out += ") with " + std::string(kProgramEnglish) + " (" + kProgramChinese + ") version " + record.programVersion +
           ". In each attempt the subjects were drawn at random from the roster and dealt one per group in turn";
    const std::vector<std::string> strata = ColumnsOfRole(record, core::ColumnRole::kStratum);
    if (!strata.empty()) {
        std::vector<std::string> quoted;
        for (const std::string& caption : strata) quoted.push_back(Quote(caption, en));
        out += ", stratified by " + Joined(quoted, ", ", " and ") + " (every group received as many of each stratum)";
    }
    const std::string weightCounted = run.weights == core::WeightReading::kDecimal
                                          ? "body weights (as measured, decimals included)"
                                          : "body weights (whole-number parts)";
    if (options.bestOfAttempts) {
        out +=
            "; of " + std::to_string(*options.bestOfAttempts) +
            " such allocations the one with the smallest largest relative difference between any two groups' sums of " +
            weightCounted + " was kept";
        if (record.search) out += " (attempt " + std::to_string(record.search->bestIndex + 1) + ")";
    } else {
        const std::string pairs =
            run.rule == core::BalanceRule::kEveryPair ? "every pair of groups" : "every pair of neighbouring groups";
        out += "; the allocation was re-dealt until the sums of " + weightCounted + " of " + pairs +
               " differed by no more than " + run.toleranceText + " relative to each other (|1 − S1/S2|)";
    }
    for (const core::DesignColumn* measure : Measures(record)) {
        out += "; the sums of " + Quote(measure->caption, en) + " had to balance likewise (tolerance " +
               measure->toleranceText + ")";
    }
    if (record.design && record.design->balanceWithinStrata && !strata.empty()) out += ", within every stratum too";
    out += ".";
    if (!options.bestOfAttempts) {
        out += " The allocation passed at attempt " + std::to_string(run.attempts) + ".";
    }
    out += " The random seed was " + std::to_string(run.seedAtStart);
    switch (SeedSourceOf(record)) {
        case core::SeedSource::kTyped: out += " (typed)"; break;
        case core::SeedSource::kOperatingSystem: out += " (from the operating system)"; break;
        case core::SeedSource::kProcess:
            out += " (the program's sequence, run " + std::to_string(record.runNumber) + " since its start)";
            break;
    }
    out += "; the run record (SHA-256 " + record.contentSha256.substr(0, 16) + "…) lets the allocation be recomputed.";
    out += " Body weight per group (mean ± SD): " + BalanceLine(record, record.figures, en) + ".";
    for (const balance::MeasureFigures& measure : record.designFigures.measures) {
        out.append(" ").append(Quote(measure.caption, en)).append(" per group (mean ± SD): ");
        out.append(BalanceLine(record, measure.figures, en)).append(".");
    }
    if (record.plan && record.plan->blinding) {
        out += " The groups were then labelled with " + CodeRange(record.plan->blinding->coding, run.groupCount, en) +
               " drawn at random from the seed at the end of the allocation; the key linking codes to treatments was "
               "kept apart, and those dosing and measuring knew only the codes until unblinding.";
    }
    return out;
}

}  // namespace

std::string MethodsParagraph(const RunRecord& record, MethodsLanguage language, const MethodsOptions& given) {
    // A copy, because N may be filled in from the record below. An N given by the caller takes
    // precedence over the recorded one.
    MethodsOptions options = given;
    // A best-of-N search's record says N itself.
    if (record.search && !options.bestOfAttempts) options.bestOfAttempts = record.parameters.attempts;
    return language == MethodsLanguage::kChinese ? Chinese(record, options) : English(record, options);
}

}  // namespace run_record
