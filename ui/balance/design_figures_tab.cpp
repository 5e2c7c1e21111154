/*
 * Turns the design figures kept with a run into sentences and two tables on one page. The
 * constructor builds the label and the tables once; ShowRun refills them and can be called again
 * for the next run. The free functions only turn figures into rows of text and hold no state. The
 * measures' table keeps its model and gets new rows, while the strata's model is replaced on each
 * call because its columns change with the run.
 */
#include "ui/balance/design_figures_tab.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "balance/design_figure_text.h"
#include "ui/balance/balance_texts.h"
#include "ui/balance/figure_tables.h"
#include "ui/balance/text_table_model.h"
#include "ui/platform/text_conversion.h"

namespace {

using balance_texts::GroupName;

// Rows: groups; columns: the strata in the order they first appear, then the group's members.
std::vector<QStringList> StratumRows(const balance::DesignFigures& figures, std::size_t groupCount,
                                     const std::vector<QString>& names) {
    // With two strata counting {3, 2} and {1, 4}, group 1's row holds its name, 3, 1 and 4, and
    // group 2's holds 2, 4 and 6.
    std::vector<QStringList> rows;
    for (std::size_t g = 0; g < groupCount; ++g) {
        QStringList row = {GroupName(static_cast<std::int32_t>(g + 1), names)};
        std::int64_t members = 0;
        for (const balance::StratumCounts& stratum : figures.strata) {
            // A stratum's counts may stop before the last group. The missing ones read as 0, so
            // each row still has as many cells as there are headings.
            const std::int64_t count = g < stratum.perGroup.size() ? stratum.perGroup[g] : 0;
            row << QString::number(count);
            members += count;
        }
        // The total is added up from the counts in this row, so the cells and their total agree.
        row << QString::number(members);
        rows.push_back(row);
    }
    return rows;
}

// Each measure's groups, its figures as typed and the sum its test compared.
std::vector<QStringList> MeasureRows(const balance::DesignFigures& figures, const std::vector<QString>& names) {
    std::vector<QStringList> rows;
    for (const balance::MeasureFigures& measure : figures.measures) {
        const QString caption = QStringFromText(measure.caption);
        const int decimals = measure.figures.typedDecimals;
        for (const balance::GroupFigures& g : measure.figures.groups) {
            const balance::WeightFigures& typed = g.typed;
            // A group without a typed value shows a dash for its sum, since a printed 0 would look
            // like a real result. The sum and the extremes use the decimals of the measure as
            // typed, the mean and SD two.
            rows.push_back({caption, GroupName(g.group, names), QString::number(g.memberCount),
                            typed.count > 0 ? balance_texts::Fixed(typed.sum, decimals) : QStringLiteral("—"),
                            balance_texts::Optional(typed.mean, 2), balance_texts::Optional(typed.standardDeviation, 2),
                            balance_texts::Weight(typed.minimum, decimals),
                            balance_texts::Weight(typed.maximum, decimals), balance_texts::Counted(g.tested.sum)});
        }
    }
    return rows;
}

// "肿瘤体积：任意两组的和最大相差7.25%（第1组与第3组），误差＜0.1（10.00%）。"
QString LargestDifferenceLine(const balance::MeasureFigures& measure, const balance::GroupNamer& name) {
    const balance::LargestDifference& largest = measure.figures.largest;
    const QString caption = QStringFromText(measure.caption);
    // Without a pair to compare, the group numbers and the deviation below are not read.
    if (!largest.present) return QStringLiteral("%1：不足两组，没有组间相差。").arg(caption);
    // The first arg call fills %1 to %4 together and the second takes the markers left, %5 and %6.
    // Swapping the calls would put the tolerance where the caption belongs.
    return QStringLiteral("%1：任意两组的和最大相差%2（%3与%4），误差＜%5%6。")
        .arg(caption, balance_texts::Percent(largest.kind, largest.deviation),
             QStringFromText(name(largest.largerGroup)), QStringFromText(name(largest.smallerGroup)))
        .arg(balance_texts::Tolerance(measure.figures.tolerance),
             largest.exceedsTolerance ? QStringLiteral("，超出误差") : QString());
}

}  // namespace

DesignFiguresTab::DesignFiguresTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("figures.design"));
    auto* layout = new QVBoxLayout(this);
    standardised_ = new QLabel(this);
    standardised_->setWordWrap(true);
    standardised_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(standardised_);
    // This model with its single column only gives the view and strata_ something to hold until
    // the first ShowRun replaces it.
    strata_ = new TextTableModel({QStringLiteral("组别")}, {false}, this);
    strataView_ = MakeFigureTable(strata_, this);
    strataView_->setAccessibleName(QStringLiteral("各组分层人数"));
    layout->addWidget(strataView_);
    measures_ = new TextTableModel({QStringLiteral("均衡指标"), QStringLiteral("组别"), QStringLiteral("人数"),
                                    QStringLiteral("和"), QStringLiteral("均值"), QStringLiteral("标准差"),
                                    QStringLiteral("最小值"), QStringLiteral("最大值"), QStringLiteral("检验所计和")},
                                   {false, false, true, true, true, true, true, true, true}, this);
    measureView_ = MakeFigureTable(measures_, this);
    measureView_->setAccessibleName(QStringLiteral("均衡指标各组统计"));
    layout->addWidget(measureView_, 1);
}

void DesignFiguresTab::ShowRun(const KeptRun& run) {
    const balance::DesignFigures& figures = run.record.designFigures;
    const balance::GroupNamer name = balance_texts::SentenceGroupNames(run.groupNames);
    QStringList lines;
    // The weight's sentence comes first, then two entries for each measure, so a run with two
    // measures joins five entries.
    lines << QStringFromText(balance::StandardisedSentence("体重", figures.weightStandardised, name));
    for (const balance::MeasureFigures& measure : figures.measures) {
        lines << LargestDifferenceLine(measure, name);
        lines << QStringFromText(balance::StandardisedSentence(measure.caption, measure.largestStandardised, name));
    }
    standardised_->setText(lines.join(QLatin1Char('\n')));

    // The strata's table is rebuilt: its columns are the strata of this run.
    QStringList headings = {QStringLiteral("组别")};
    // Runs parallel to the headings, one flag for each: the group names stay left, the counts and
    // the total go right. Both lists must grow together.
    std::vector<bool> right = {false};
    for (const balance::StratumCounts& stratum : figures.strata) {
        headings << QStringFromText(balance::StratumName(stratum));
        right.push_back(true);
    }
    headings << QStringLiteral("合计");
    right.push_back(true);
    auto* strata = new TextTableModel(headings, right, this);
    strata->SetRows(StratumRows(figures, run.record.figures.groups.size(), run.groupNames));
    // The view gets the new model before the old one is deleted, so it never points at a dead
    // model. setModel does not delete the old one, which would otherwise stay with this page as
    // its parent until the page goes.
    strataView_->setModel(strata);
    delete strata_;
    strata_ = strata;
    strataView_->setVisible(!figures.strata.empty());
    measures_->SetRows(MeasureRows(figures, run.groupNames));
    measureView_->setVisible(!figures.measures.empty());
    // Heard with the tables: the sentences above them.
    strataView_->setAccessibleDescription(standardised_->text());
    measureView_->setAccessibleDescription(standardised_->text());
    // Widths are measured from the cell texts, so this has to follow the filling of both tables.
    for (QTableView* view : {strataView_, measureView_}) FitColumns(view);
    // The strata's few rows take no more room than they need; the measures' table gets the rest.
    const int rows = std::min(strata_->rowCount(), 8);
    // The height adds the header, the rows, both frame edges and room for a horizontal scroll bar,
    // which would otherwise cover the last row. Three groups get three rows of height; twenty get
    // eight and scroll.
    strataView_->setMaximumHeight(strataView_->horizontalHeader()->sizeHint().height() +
                                  rows * strataView_->verticalHeader()->defaultSectionSize() +
                                  2 * strataView_->frameWidth() +
                                  strataView_->horizontalScrollBar()->sizeHint().height());
}

QString DesignFiguresTab::Standardised() const { return standardised_->text(); }
