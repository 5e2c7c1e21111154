/*
 * Turns the design part of a record into captioned values and tables of display text. DesignHeader
 * and DesignTables are the entry points, and both give nothing for a record with no design. The
 * helpers at the top tag each cell as text, number or typed input, and the table builders put rows
 * together from them. The figures are taken from the record as stored; only their wording and
 * rounding are settled here. In each table the cells of a row must follow the order of its
 * heading.
 */
#include "run_record/record_design_tables.h"

#include "balance/design_figure_text.h"
#include "balance/figure_text.h"

namespace run_record {

namespace {

RecordCell Text(std::string text) { return {std::move(text), CellKind::kText}; }
RecordCell Number(std::string text) { return {std::move(text), CellKind::kNumber}; }
RecordCell Typed(std::string text) { return {std::move(text), CellKind::kTyped}; }
RecordCell Count(std::int64_t value) { return Number(std::to_string(value)); }

// A missing value becomes a dash of kind kText, not a zero that could be read as a result.
RecordCell OptionalFixed(const std::optional<double>& value, int decimals) {
    return value ? Number(balance::FixedText(*value, decimals)) : Text("—");
}

const char* RoleText(core::ColumnRole role) {
    switch (role) {
        case core::ColumnRole::kStratum: return "分层";      // stratum
        case core::ColumnRole::kMeasure: return "均衡指标";  // measure
        // kNote breaks to the return after the switch, so a value outside the enumerators gets a
        // text too.
        case core::ColumnRole::kNote: break;
    }
    return "备注";  // note
}

const char* ReadingText(core::WeightReading reading) {
    return reading == core::WeightReading::kDecimal ? "实际数值（含小数）"  // the actual value, decimals included
                                                    : "整数部分";           // whole-number part
}

const char* SeedSourceText(core::SeedSource source) {
    switch (source) {
        case core::SeedSource::kTyped: return "输入的种子";                    // the seed typed
        case core::SeedSource::kOperatingSystem: return "操作系统提供的种子";  // a seed from the operating system
        case core::SeedSource::kProcess: break;
    }
    return "程序启动后的随机序列";  // the sequence since the program started
}

RecordTable ColumnsTable(const core::Design& design) {
    // the design: roster column, caption, role, tolerance, reading
    RecordTable table{"分组设计", {}, {"名单列", "标题", "用途", "误差范围", "读法"}, {}};
    for (std::size_t i = 0; i < design.columns.size(); ++i) {
        const core::DesignColumn& column = design.columns[i];
        const bool measure = column.role == core::ColumnRole::kMeasure;
        // Design columns are numbered from 3 here: i = 0 shows as 3 and i = 1 as 4. Tolerance and
        // reading apply to a measure only, so the other roles get dashes and the row keeps its
        // five cells.
        table.rows.push_back({Count(static_cast<std::int64_t>(i + 3)), Text(column.caption),
                              Text(RoleText(column.role)), measure ? Typed(column.toleranceText) : Text("—"),
                              measure ? Text(ReadingText(column.reading)) : Text("—")});
    }
    return table;
}

RecordTable StrataTable(const RunRecord& record) {
    // subjects of each stratum per group: group, one column a stratum, all
    RecordTable table{"各组各层只数", {}, {"组别"}, {}};
    const std::vector<balance::StratumCounts>& strata = record.designFigures.strata;
    // Headings and cells walk the strata in the same order, which keeps each count under its own
    // stratum.
    for (const balance::StratumCounts& stratum : strata) table.heading.push_back(balance::StratumName(stratum));
    table.heading.push_back("合计");  // all
    for (std::size_t g = 0; g < record.figures.groups.size(); ++g) {
        std::vector<RecordCell> row = {Count(static_cast<std::int64_t>(g + 1))};
        // at() throws if a stratum has fewer counts than there are groups.
        for (const balance::StratumCounts& stratum : strata) row.push_back(Count(stratum.perGroup.at(g)));
        // The total is the group's recorded member count, not a sum of the row.
        row.push_back(Count(record.figures.groups[g].memberCount));
        table.rows.push_back(std::move(row));
    }
    return table;
}

RecordTable MeasureTable(const balance::MeasureFigures& measure) {
    const balance::BalanceFigures& figures = measure.figures;
    // Used for the sum, minimum and maximum, while the mean and standard deviation have 2 decimals
    // throughout. With typedDecimals 1 and a decimal reading, a minimum of 12.5 shows as 12.5 and
    // a mean of 12.5 as 12.50.
    const int decimals = figures.reading == core::WeightReading::kDecimal ? figures.typedDecimals : 0;
    // measure "X": group, count, sum, mean, SD, minimum, maximum, deviation from the next group, beyond the tolerance
    RecordTable table{"均衡指标“" + measure.caption + "”各组统计（误差范围" +
                          balance::PercentText(figures.tolerance, 2) + "，按" + ReadingText(figures.reading) + "计）",
                      {},
                      {"组别", "只数", "和", "平均", "标准差", "最小", "最大", "与下一组相差", "超过误差范围"},
                      {}};
    for (std::size_t g = 0; g < figures.groups.size(); ++g) {
        const balance::WeightFigures& f = figures.groups[g].tested;
        // An empty group shows a dash for its sum, so that it does not look like a group whose
        // values add up to zero.
        std::vector<RecordCell> row = {Count(figures.groups[g].group),
                                       Count(f.count),
                                       f.count > 0 ? Number(balance::FixedText(f.sum, decimals)) : Text("—"),
                                       OptionalFixed(f.mean, 2),
                                       OptionalFixed(f.standardDeviation, 2),
                                       OptionalFixed(f.minimum, decimals),
                                       OptionalFixed(f.maximum, decimals)};
        // A group beyond the end of `neighbours` has no deviation to show; it gets two dashes so
        // that the row still has nine cells, one for each heading.
        if (g < figures.neighbours.size()) {
            const balance::NeighbourDeviation& n = figures.neighbours[g];
            row.push_back(Text(balance::DeviationText(n.kind, n.deviation, 2)));
            row.push_back(Text(n.exceedsTolerance ? "是" : "否"));  // yes / no
        } else {
            row.push_back(Text("—"));
            row.push_back(Text("—"));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::vector<RecordCell> DifferenceRow(const std::string& what, const balance::StandardisedDifference& standardised,
                                      const balance::BalanceFigures& figures) {
    // Callers pass the larger group first, so (3, 1) names group 3 before group 1.
    const auto pair = [](std::int32_t p, std::int32_t q) {
        return "第" + std::to_string(p) + "组与第" + std::to_string(q) + "组";  // groups p and q
    };
    const balance::LargestDifference& largest = figures.largest;
    // The standardised difference and the difference of the sums may name different pairs of
    // groups, and either can be missing alone, so each has its own `present` test.
    return {Text(what),
            Text(balance::StandardisedText(standardised)),
            Text(standardised.present ? pair(standardised.largerGroup, standardised.smallerGroup) : "—"),
            Text(largest.present ? balance::DeviationText(largest.kind, largest.deviation, 2) : "—"),
            Text(largest.present ? pair(largest.largerGroup, largest.smallerGroup) : "—"),
            Text(!largest.present           ? "—"
                 : largest.exceedsTolerance ? "是"
                                            : "否")};
}

RecordTable DifferencesTable(const RunRecord& record) {
    // between any two groups: what, largest standardised mean difference (pooled SD), its groups,
    // largest difference of the sums, its groups, beyond the tolerance
    RecordTable table{
        "任意两组之间", {}, {"指标", "最大标准化均数差", "两组", "和的最大相差", "两组", "超过误差范围"}, {}};
    // The weight takes its figures from the record itself, while a measure brings its own. Two
    // measures give three rows.
    table.rows.push_back(DifferenceRow("体重", record.designFigures.weightStandardised, record.figures));  // the weight
    for (const balance::MeasureFigures& measure : record.designFigures.measures) {
        table.rows.push_back(DifferenceRow(measure.caption, measure.largestStandardised, measure.figures));
    }
    return table;
}

}  // namespace

std::vector<CaptionedValue> DesignHeader(const RunRecord& record) {
    if (!record.design) return {};
    return {
        {"随机种子来源", Text(SeedSourceText(record.design->seed.source))},        // where the seed came from
        {"各层内也均衡", Text(record.design->balanceWithinStrata ? "是" : "否")},  // balanced within each stratum too
    };
}

std::vector<RecordTable> DesignTables(const RunRecord& record) {
    // Has to come before record.design is dereferenced below.
    if (!record.design) return {};
    std::vector<RecordTable> tables = {ColumnsTable(*record.design)};
    // Without strata the table would hold only group numbers and totals, so it is left out. Two
    // measures and no strata give four tables: the design, one for each measure, and the
    // differences.
    if (!record.designFigures.strata.empty()) tables.push_back(StrataTable(record));
    for (const balance::MeasureFigures& measure : record.designFigures.measures)
        tables.push_back(MeasureTable(measure));
    tables.push_back(DifferencesTable(record));
    return tables;
}

}  // namespace run_record
