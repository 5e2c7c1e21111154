#include "ui/balance/balance_view.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/balance/balance_texts.h"
#include "ui/balance/design_figures_tab.h"
#include "ui/balance/figure_tables.h"
#include "ui/balance/strip_plot.h"
#include "ui/balance/text_table_model.h"
#include "ui/balance/typed_weights_plot.h"
#include "ui/best_of/search_figures.h"
#include "ui/platform/file_dialogs.h"
#include "ui/platform/message_boxes.h"
#include "ui/platform/text_conversion.h"
#include "ui/screen_reader/announcements.h"

namespace {

using balance_texts::GroupName;

// The weights as typed, then the sum the balance test compared.
std::vector<QStringList> GroupRows(const balance::BalanceFigures& figures, const std::vector<QString>& names) {
    const int decimals = figures.typedDecimals;
    std::vector<QStringList> rows;
    rows.reserve(figures.groups.size());
    for (const balance::GroupFigures& g : figures.groups) {
        const balance::WeightFigures& typed = g.typed;
        QString members = QString::number(g.memberCount);
        if (typed.count < g.memberCount) {
            // "(n not numbers)": members whose weight text has no value as typed.
            members += QStringLiteral("（%1个非数字）").arg(g.memberCount - typed.count);
        }
        rows.push_back({GroupName(g.group, names), members,
                        typed.count > 0 ? balance_texts::Fixed(typed.sum, decimals) : QStringLiteral("—"),
                        balance_texts::Optional(typed.mean, 2), balance_texts::Optional(typed.standardDeviation, 2),
                        balance_texts::Weight(typed.minimum, decimals), balance_texts::Weight(typed.maximum, decimals),
                        balance_texts::Counted(g.tested.sum)});
    }
    return rows;
}

// What the group table's figures are, and what the balance test counted instead.
QString GroupNoteText(const balance::BalanceFigures& figures) {
    // "Sum, mean, SD, minimum and maximum are those of the weights as typed (decimals included)."
    QString note = QStringLiteral("体重和、均值、标准差、最小值、最大值按输入的体重（含小数）计算。");
    if (figures.reading == core::WeightReading::kDecimal) {
        // "'Sum the test counted' is the sum the balance test compared: the actual weights, decimals included."
        note += QStringLiteral("“检验所计体重和”是平衡检验比较的和：按实际体重（含小数）计入。");
    } else {
        // "'Sum the test counted' is the sum the balance test compared: only each weight's whole-number part (20.5 counts 20)."
        note += QStringLiteral("“检验所计体重和”是平衡检验比较的和：每个体重只计入整数部分（20.5计为20）。");
    }
    if (!figures.notNumbers.empty()) {
        // "n weights are not numbers and are left out of the figures as typed (see the weight reading tab)."
        note +=
            QStringLiteral("有%1个体重不是数字，不计入按输入的统计（见“体重读取”）。").arg(figures.notNumbers.size());
    }
    return note;
}

std::vector<QStringList> NeighbourRows(const balance::BalanceFigures& figures) {
    const QString tolerance = balance_texts::Tolerance(figures.tolerance);
    std::vector<QStringList> rows;
    rows.reserve(figures.neighbours.size());
    for (const balance::NeighbourDeviation& n : figures.neighbours) {
        QString verdict;
        if (n.kind != balance::DeviationKind::kValue) {
            verdict = QStringLiteral("无法计算");
        } else {
            verdict = n.exceedsTolerance ? QStringLiteral("超出误差") : QStringLiteral("在误差内");
        }
        rows.push_back({GroupName(n.firstGroup) + QStringLiteral("—") + GroupName(n.secondGroup),
                        balance_texts::Deviation(n.kind, n.deviation), balance_texts::Percent(n.kind, n.deviation),
                        tolerance, verdict});
    }
    return rows;
}

// Why a weight's counted value differs from what was typed.
QString PartlyReadNote(const balance::BalanceFigures& figures, const balance::PartlyReadWeight& w) {
    const QString counted = balance_texts::Counted(w.countedValue);
    for (const balance::NotANumberWeight& n : figures.notNumbers) {
        if (n.row != w.row) continue;
        // "Beyond the range of numbers; the test counted only n." / "Not read whole as a number; only n counted."
        return n.outOfRange ? QStringLiteral("体重超出数值范围，检验只计入%1").arg(counted)
                            : QStringLiteral("体重没有完整读作数字，只计入%1").arg(counted);
    }
    // "The test counted only the whole-number part n." (the text is a decimal number)
    return QStringLiteral("检验只计入整数部分%1").arg(counted);
}

std::vector<QStringList> ReadingRows(const KeptRun& run) {
    const balance::BalanceFigures& figures = run.record.figures;
    const std::vector<core::RosterRowReading>& roster = run.outcome.roster;
    auto idOf = [&](std::uint32_t row) {
        return row >= 1 && row <= roster.size() ? QStringFromText(roster[row - 1].texts.id) : QString();
    };
    auto weightTextOf = [&](std::uint32_t row) {
        return row >= 1 && row <= roster.size() ? QStringFromText(roster[row - 1].texts.weight) : QString();
    };
    std::vector<QStringList> rows;
    rows.reserve(figures.partlyRead.size() + figures.repeatedIds.size());
    for (const balance::PartlyReadWeight& w : figures.partlyRead) {
        rows.push_back({QString::number(w.row), idOf(w.row), QStringFromText(w.text),
                        balance_texts::Counted(w.countedValue), PartlyReadNote(figures, w)});
    }
    for (const balance::RepeatedIdRow& r : figures.repeatedIds) {
        rows.push_back({QString::number(r.row), idOf(r.row), weightTextOf(r.row), QStringLiteral("—"),
                        QStringLiteral("编号与第%1行相同：抽到时显示并计入第%1行，本行体重未计入").arg(r.countedRow)});
    }
    return rows;
}

}  // namespace

BalanceView::BalanceView(QWidget* parent, FileDialogs& fileDialogs) : QDialog(parent), fileDialogs_(fileDialogs) {
    setObjectName(QStringLiteral("dialog.figures"));
    setWindowTitle(QStringLiteral("分组统计"));
    setModal(false);
    if (parent != nullptr) setFont(parent->font());  // the window's fonts, like its own controls
    resize(780, 620);

    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    verdict_ = new QLabel(this);
    verdict_->setWordWrap(true);
    verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    searchNote_ = new QLabel(this);
    searchNote_->setObjectName(QStringLiteral("searchNote"));
    searchNote_->setWordWrap(true);
    searchNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    searchNote_->hide();
    layout->addWidget(summary_);
    layout->addWidget(verdict_);
    layout->addWidget(searchNote_);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    plot_ = new StripPlotWidget(splitter);
    plot_->setObjectName(QStringLiteral("stripPlot"));
    plot_->setAccessibleName(QStringLiteral("分组体重分布图"));
    tabs_ = new QTabWidget(splitter);

    groups_ = new TextTableModel({QStringLiteral("组别"), QStringLiteral("人数"), QStringLiteral("体重和"),
                                  QStringLiteral("均值"), QStringLiteral("标准差"), QStringLiteral("最小值"),
                                  QStringLiteral("最大值"), QStringLiteral("检验所计体重和")},
                                 {false, true, true, true, true, true, true, true}, this);
    auto* groupPage = new QWidget(tabs_);
    auto* groupLayout = new QVBoxLayout(groupPage);
    groupNote_ = new QLabel(groupPage);
    groupNote_->setWordWrap(true);
    groupView_ = MakeFigureTable(groups_, groupPage);
    groupView_->setAccessibleName(QStringLiteral("各组统计"));
    groupLayout->addWidget(groupNote_);
    groupLayout->addWidget(groupView_);
    tabs_->addTab(groupPage, QStringLiteral("各组统计"));

    // "Deviation the test used": computed from the sums the test compared.
    neighbours_ = new TextTableModel({QStringLiteral("相邻两组"), QStringLiteral("检验所用偏差"),
                                      QStringLiteral("百分比"), QStringLiteral("误差"), QStringLiteral("结果")},
                                     {false, true, true, true, false}, this);
    neighbourView_ = MakeFigureTable(neighbours_, tabs_);
    neighbourView_->setAccessibleName(QStringLiteral("相邻组偏差"));
    tabs_->addTab(neighbourView_, QStringLiteral("相邻组偏差"));

    readings_ = new TextTableModel({QStringLiteral("行"), QStringLiteral("编号"), QStringLiteral("输入的体重"),
                                    QStringLiteral("计入的值"), QStringLiteral("说明")},
                                   {true, false, false, true, false}, this);
    auto* readingPage = new QWidget(tabs_);
    auto* readingLayout = new QVBoxLayout(readingPage);
    readingNote_ = new QLabel(readingPage);
    readingNote_->setWordWrap(true);
    readingView_ = MakeFigureTable(readings_, readingPage);
    readingView_->setAccessibleName(QStringLiteral("体重读取"));
    readingLayout->addWidget(readingNote_);
    readingLayout->addWidget(readingView_);
    tabs_->addTab(readingPage, QStringLiteral("体重读取"));

    designPage_ = new DesignFiguresTab(tabs_);
    designPage_->hide();

    splitter->addWidget(plot_);
    splitter->addWidget(tabs_);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* savePicture = buttons->addButton(QStringLiteral("保存图片..."), QDialogButtonBox::ActionRole);
    savePicture->setObjectName(QStringLiteral("savePicture"));
    QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    // Enter closes the view; saving a picture asks for a file and takes a click.
    savePicture->setAutoDefault(false);
    close->setDefault(true);
    connect(savePicture, &QPushButton::clicked, this, [this] { AskAndSavePicture(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A window of its own: once it closes, the keyboard goes back to the
    // window it was opened from, where a window manager would not send it.
    connect(this, &QDialog::finished, this, [parent] {
        if (parent != nullptr && parent->isVisible()) parent->activateWindow();
    });
    layout->addWidget(buttons);
}

void BalanceView::ShowRun(const KeptRun& run) {
    const run_record::RunRecord& record = run.record;
    const balance::BalanceFigures& figures = record.figures;
    runNumber_ = static_cast<std::int32_t>(record.runNumber);
    setWindowTitle(QStringLiteral("分组统计 — 第%1次运行").arg(record.runNumber));

    summary_->setText(
        QStringLiteral("第%1次运行（%2）：%3个受试者分为%4组；误差＜%5，%6，%7；共尝试%8次，其中%9次未通过。")
            .arg(record.runNumber)
            .arg(QStringFromText(record.dateTime))
            .arg(record.roster.size())
            .arg(record.parameters.groupCount)
            .arg(balance_texts::Tolerance(figures.tolerance), balance_texts::RuleName(figures.rule),
                 balance_texts::ReadingName(figures.reading))
            .arg(record.parameters.attempts)
            .arg(record.parameters.failures));
    verdict_->setText(balance_texts::LargestDifferenceSentence(figures, run.groupNames));
    // The best of a search: its score and where it stands among all its attempts.
    searchNote_->setText(run.search ? SearchFiguresText(*run.search) : QString());
    searchNote_->setVisible(run.search.has_value());
    // The conclusion is heard with the picture, which has the first focus.
    plot_->setAccessibleDescription(run.search ? verdict_->text() + searchNote_->text() : verdict_->text());
    const bool warn = figures.largest.present && figures.largest.exceedsTolerance;
    verdict_->setStyleSheet(warn ? QStringLiteral("color: #b00000;") : QString());

    groups_->SetRows(GroupRows(figures, run.groupNames));
    groupNote_->setText(GroupNoteText(figures));
    // Heard with the table: which figures are as typed and which the test counted.
    groupView_->setAccessibleDescription(groupNote_->text());
    neighbours_->SetRows(NeighbourRows(figures));
    // A blinded run's neighbours would give the groups' order away: their page goes.
    tabs_->setTabVisible(tabs_->indexOf(neighbourView_), run.groupNames.empty());
    readings_->SetRows(ReadingRows(run));
    QString note;
    const qsizetype decimals =
        static_cast<qsizetype>(figures.partlyRead.size()) - static_cast<qsizetype>(figures.notNumbers.size());
    if (figures.partlyRead.empty()) {
        // "Every counted weight was read whole as a number."
        note = QStringLiteral("所有计入的体重都完整读作了数字。");
    } else {  // only whole-number runs leave partly read weights
        // "The balance test counted only each weight's whole-number part:"
        note = QStringLiteral("平衡检验只计入每个体重的整数部分：");
        // "n weights have decimals, which the test did not count;"
        if (decimals > 0) note += QStringLiteral("%1个体重含小数，小数部分未计入检验；").arg(decimals);
        // "n weights were not read whole as numbers."
        if (!figures.notNumbers.empty()) {
            note += QStringLiteral("%1个体重没有完整读作数字；").arg(figures.notNumbers.size());
        }
        // "To test on the actual weights, check '…' in the grouping menu."
        if (decimals > 0)
            note += QStringLiteral("如要按实际体重检验，请勾选“分组”菜单中的“按实际体重（含小数）检验”。");
    }
    if (!figures.repeatedIds.empty()) {
        note += QStringLiteral("有%1行的编号与前面的行重复。").arg(figures.repeatedIds.size());
    }
    readingNote_->setText(note);
    readingView_->setVisible(readings_->rowCount() > 0);
    tabs_->setTabText(2, readings_->rowCount() > 0 ? QStringLiteral("体重读取（%1）").arg(readings_->rowCount())
                                                   : QStringLiteral("体重读取"));
    for (QTableView* view : {groupView_, neighbourView_, readingView_}) FitColumns(view);
    // "分组设计": the strata and measures of a run made with a design.
    const int designTab = tabs_->indexOf(designPage_);
    if (record.design) {
        designPage_->ShowRun(run);
        if (designTab < 0) tabs_->addTab(designPage_, QStringLiteral("分组设计"));
    } else if (designTab >= 0) {
        tabs_->removeTab(designTab);
        designPage_->hide();
    }

    // "Weight distribution by group (weights as typed) — run N"
    plot_->SetPictureTitle(QStringLiteral("分组体重分布图（按输入的体重）— 第%1次运行").arg(record.runNumber));
    StripPlotData plot = TypedWeightsPlot(run.record.figures);
    for (std::size_t column = 0; column < plot.columns.size() && column < run.groupNames.size(); ++column)
        plot.columns[column].label = run.groupNames[column];
    plot_->SetData(plot);
}

bool BalanceView::SavePicture(const QString& path, QString* error) const {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg")) return plot_->SaveSvg(path, error);
    if (suffix == QLatin1String("png")) return plot_->SavePng(path, error);
    if (error != nullptr) *error = QStringLiteral("图片只能保存为 .png 或 .svg 文件：%1").arg(path);
    return false;
}

void BalanceView::AskAndSavePicture() {
    const QString pngFilter = QStringLiteral("PNG 图片 (*.png)");
    const QString svgFilter = QStringLiteral("SVG 图形 (*.svg)");
    QString chosen;
    QString path = fileDialogs_.SavePath(this, QStringLiteral("保存图片"),
                                         QStringLiteral("分组体重分布图-第%1次运行.png").arg(runNumber_),
                                         pngFilter + QStringLiteral(";;") + svgFilter, &chosen);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty())
        path += chosen == svgFilter ? QStringLiteral(".svg") : QStringLiteral(".png");
    QString error;
    if (!SavePicture(path, &error)) return ShowMessage(error.toStdString());
    Announce(*this, FileDoneAnnouncement(QStringLiteral("已保存图片"), path));
}

QString BalanceView::Summary() const { return summary_->text(); }
QString BalanceView::Verdict() const { return verdict_->text(); }
QString BalanceView::ReadingNote() const { return readingNote_->text(); }
QString BalanceView::GroupNote() const { return groupNote_->text(); }
QString BalanceView::SearchNote() const { return searchNote_->text(); }
