// The balance of a run beside the window: the figures view after a run, the
// stricter test from the grouping menu, the run record printed, saved as PDF
// and as a file, and a saved record verified or refused.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "balance_feature_fixture.h"
#include "box_watcher.h"
#include "core/grouping_run.h"
#include "roster_io/xlsx_writer.h"
#include "run_record/record_file.h"
#include "run_record/record_sheet.h"
#include "run_record/record_text.h"
#include "tests/support/qt_sha256.h"
#include "ui/balance/balance_feature.h"
#include "ui/balance/balance_view.h"
#include "ui/balance/strip_plot.h"
#include "ui/balance/text_table_model.h"
#include "ui/platform/file_dialogs.h"
#include "ui/window_features.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::PopupWatcher;
using ui_testing::WaitFor;
using ui_testing::WithBalanceFeature;
using Texts = std::vector<std::string>;

// Compares the whole text, so the ampersand of the shortcut letter and the trailing dots must be
// given too. Null when nothing matches.
QAction* FindAction(QWidget* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

// A file that cannot be opened reads the same as an empty one, so the callers check the content
// they get.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed when `file` goes out of scope, so the bytes are there for whoever opens the
// path next. A failed assertion leaves this function but not the test that called it.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The page count pdfinfo reads from the file; -1 when it cannot read it.
int PdfPages(const QString& path) {
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    // A program that cannot be started also ends up here, since waiting for it fails.
    if (!pdfinfo.waitForFinished(20000) || pdfinfo.exitCode() != 0) return -1;
    for (const QByteArray& line : pdfinfo.readAllStandardOutput().split('\n')) {
        // "Pages:" is 6 characters long; what follows is padding and the number, so "Pages:   2"
        // gives 2.
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// Works the feature the way a user does, by mouse and keyboard on the window, and reads the
// outcome from the view, the record or the message boxes. `Run` types the input and presses the
// button, `ClickMenuItem` goes through the menu bar, and `Command` triggers an action directly
// where the way to it does not matter.
class BalanceFeatureTest : public WithBalanceFeature {
protected:
    // Bar entries without a menu are passed over; the title is compared with its ampersand, as in
    // `FindAction`.
    QMenu* MenuNamed(const QString& title) const {
        for (QAction* action : Form1->MenuBar()->actions()) {
            if (action->menu() != nullptr && action->text() == title) return action->menu();
        }
        return nullptr;
    }

    // Opens a menu of the bar with the mouse and clicks one of its items, as the user sees them.
    void ClickMenuItem(const QString& menuTitle, const QString& item) const {
        QMenuBar* bar = Form1->MenuBar();
        QMenu* menu = MenuNamed(menuTitle);
        ASSERT_NE(menu, nullptr) << menuTitle.toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        // The item's position is asked for once the menu is on screen, and the helper returns
        // after the menu has closed, so the next click does not land in an open popup.
        ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
        QAction* action = FindAction(menu, item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        ASSERT_TRUE(WaitFor([menu] { return !menu->isVisible(); }));
    }

    QAction* Command(const QString& name) const {
        // Searched by object name, which does not depend on the text shown. The check is an EXPECT
        // because an ASSERT cannot be used in a function that returns a value.
        QAction* action = feature_->findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name.toStdString();
        return action;
    }

    static void Run(const char* total, const char* groups, const char* tolerance, const Texts& ids,
                    const Texts& weights) {
        // Leaving a box with Tab sets off the box's own check, so a value it objects to shows a
        // message before the run starts. The callers look at the result as soon as the button
        // click returns.
        TypeAndTab(Form1->Edit1, total);
        TypeAndTab(Form1->Edit2, groups);
        TypeAndTab(Form1->Edit3, tolerance);
        FillRoster(ids, weights);
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    }

    // The first run after start, groups 6, 2, 3 and 1, 4, 5: sums 610 and 590.
    static void RunWorkedExample() {
        // The difference is |1 - 610/590| = 0.0339, inside 0.05, so the first attempt passes.
        // These groups depend on the random numbers a new window starts with, so this has to be
        // the first run of a test.
        Run("6", "2", "0.05", {"1", "2", "3", "4", "5", "6"}, {"180", "220", "200", "200", "210", "190"});
    }

    // Returns the row as shown text, so comparisons cover rounding and units as well as the
    // numbers.
    static Texts Row(const TextTableModel& table, int row) {
        Texts texts;
        for (int c = 0; c < table.columnCount(); ++c) texts.push_back(table.Text(row, c).toStdString());
        return texts;
    }

    // The view is a window of its own and takes the activation when it opens.
    static void BackToTheWindow() {
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    }
};

TEST_F(BalanceFeatureTest, TheViewAfterTheWorkedRunShowsTheFiguresTheRunCounted) {
    BoxWatcher watcher;
    RunWorkedExample();
    ASSERT_EQ(Form1->StringGrid2->Cells(1, 1), "6");
    ClickMenuItem(QStringLiteral("分组(&G)"), QStringLiteral("分组统计(&S)..."));
    EXPECT_TRUE(watcher.Boxes().empty());
    BalanceView* view = feature_->View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([view] { return view->isVisible(); }));
    // A window of its own: the main window's client area keeps its layout.
    EXPECT_TRUE(view->isWindow());
    // Opening the view must not take room from the main window.
    EXPECT_EQ(Form1->ClientRect().size(), QSize(688, 446));

    const TextTableModel& groups = view->GroupTable();
    ASSERT_EQ(groups.rowCount(), 2);
    // Group 1 holds 190, 220 and 200: mean 610/3 = 203.33, and squared deviations of 466.67
    // divided by n - 1 = 2 give a standard deviation of 15.28. Group 2 has the same spread round
    // 196.67.
    EXPECT_EQ(Row(groups, 0), (Texts{"1组", "3", "610", "203.33", "15.28", "190", "220", "610"}));
    EXPECT_EQ(Row(groups, 1), (Texts{"2组", "3", "590", "196.67", "15.28", "180", "210", "590"}));
    const TextTableModel& neighbours = view->NeighbourTable();
    ASSERT_EQ(neighbours.rowCount(), 1);
    // 20/590 = 0.0338983, shown in full, as a percentage and beside the tolerance.
    EXPECT_EQ(Row(neighbours, 0), (Texts{"1组—2组", "0.03389830508", "3.39%", "0.05（5.00%）", "在误差内"}));
    // Each of the six weights is a plain whole number, so there is no reading to point out.
    EXPECT_EQ(view->ReadingTable().rowCount(), 0);
    EXPECT_TRUE(view->Summary().contains(QStringLiteral("第1次运行"))) << view->Summary().toStdString();
    EXPECT_TRUE(view->Summary().contains(QStringLiteral("相邻组比较")));
    EXPECT_TRUE(view->Verdict().contains(QStringLiteral("3.39%"))) << view->Verdict().toStdString();

    const StripPlotData& plot = view->Plot().Data();
    ASSERT_EQ(plot.columns.size(), 2u);
    // The values stand in the order of drawing, subjects 6, 2, 3 and then 1, 4, 5, and are not
    // sorted.
    EXPECT_EQ(plot.columns[0].values, (std::vector<double>{190, 220, 200}));
    EXPECT_EQ(plot.columns[1].values, (std::vector<double>{180, 200, 210}));
    EXPECT_DOUBLE_EQ(plot.columns[1].mean, 590.0 / 3);

    // Closing and opening again from the result grid's context menu.
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([view] { return !view->isVisible(); }));
    // Set up before the event is sent, because its callback has to act while the menu is open.
    PopupWatcher context([](QMenu* menu) {
        QAction* figures = FindAction(menu, QStringLiteral("分组统计(&S)..."));
        ASSERT_NE(figures, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(figures).center());
    });
    QWidget* cells = Form1->StringGrid2->viewport();
    // The event goes to the grid's viewport, where a real right click would arrive, and carries
    // the same point in both widget and screen coordinates.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 20), cells->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(cells, &rightClick);
    EXPECT_TRUE(context.Seen());
    EXPECT_TRUE(WaitFor([view] { return view->isVisible(); }));
}

TEST_F(BalanceFeatureTest, AnOpenViewFollowsTheNextRunAndTheFocusStaysOnTheButton) {
    RunWorkedExample();
    Command(QStringLiteral("action.grouping.figures"))->trigger();
    BalanceView* view = feature_->View();
    ASSERT_TRUE(WaitFor([view] { return view->isActiveWindow(); }));
    // The view took the activation when it opened, and a key press on the button needs the main
    // window active again.
    BackToTheWindow();
    Form1->Button1->setFocus();
    ASSERT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
    QTest::keyClick(Form1->Button1, Qt::Key_Space);  // the second run draws on from where the first stopped
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->Summary().contains(QStringLiteral("第2次运行"))) << view->Summary().toStdString();
    const std::string sum1 = view->GroupTable().Text(0, 2).toStdString();
    const std::string sum2 = view->GroupTable().Text(1, 2).toStdString();
    // How the second run deals the subjects is not fixed here, but both groups together always
    // weigh 180 + 220 + 200 + 200 + 210 + 190 = 1200.
    EXPECT_EQ(std::stoi(sum1) + std::stoi(sum2), 1200);
    // Lets any pending activation event arrive first, so a view that grabs the focus late would be
    // noticed.
    QApplication::processEvents();
    EXPECT_TRUE(Form1->isActiveWindow());
    EXPECT_TRUE(Form1->Button1->hasFocus());
}

TEST_F(BalanceFeatureTest, WeightsNotReadWholeAreListedWithTheValueCounted) {
    // Three weights stop being numbers part of the way: 25kg counts as 25, 2,5 as 2, and 3O, with
    // a letter O, as 3. The last, 30, is read whole and must not be listed.
    Run("4", "2", "1", {"a", "b", "c", "d"}, {"25kg", "2,5", "3O", "30"});
    Command(QStringLiteral("action.grouping.figures"))->trigger();
    BalanceView* view = feature_->View();
    ASSERT_NE(view, nullptr);
    const TextTableModel& readings = view->ReadingTable();
    ASSERT_EQ(readings.rowCount(), 3);
    // Column 0 is the roster row, column 2 the text as typed and column 3 the value counted.
    EXPECT_EQ((Texts{Row(readings, 0)[0], Row(readings, 0)[2], Row(readings, 0)[3]}), (Texts{"1", "25kg", "25"}));
    EXPECT_EQ((Texts{Row(readings, 1)[0], Row(readings, 1)[2], Row(readings, 1)[3]}), (Texts{"2", "2,5", "2"}));
    EXPECT_EQ((Texts{Row(readings, 2)[0], Row(readings, 2)[2], Row(readings, 2)[3]}), (Texts{"3", "3O", "3"}));
    // The tab's caption carries the number of such readings, so they are noticed without opening
    // it.
    EXPECT_TRUE(view->Tabs().tabText(2).contains(QStringLiteral("3")));
}

// An ID that begins with U+FEFF (zero width, as a file's mark pasted into a
// cell leaves it) is another ID than the one without: the figures show it as
// the roster grid does, character for character, and it takes no room.
TEST_F(BalanceFeatureTest, TheFiguresShowAnIdThatBeginsWithAZeroWidthMarkAsTheRosterDoes) {
    // The literal is split because a hexadecimal escape runs on over every hex digit after it, and
    // the letter a would be taken into the last byte.
    const std::string marked =
        "\xEF\xBB\xBF"
        "a";
    // 25kg is there to bring the marked ID into the table of readings; the other weights are read
    // whole.
    Run("4", "2", "1", {marked, "b", "c", "d"}, {"25kg", "30", "30", "30"});
    feature_->ShowFigures();
    BalanceView* view = feature_->View();
    ASSERT_NE(view, nullptr);
    const TextTableModel& readings = view->ReadingTable();
    ASSERT_EQ(readings.rowCount(), 1);
    EXPECT_EQ(Row(readings, 0)[1], marked);
    const QString shown = readings.Text(0, 1);
    QAbstractItemModel* roster = Form1->StringGrid1->model();
    // Compared as QString, so a mark dropped on the way into either table would show.
    EXPECT_EQ(shown, roster->data(roster->index(0, 0), Qt::DisplayRole).toString());  // roster row 1
    const QFontMetrics metrics(view->font());
    // Equal widths show that the mark is there but takes no space in the view's font.
    EXPECT_EQ(metrics.horizontalAdvance(shown), metrics.horizontalAdvance(QStringLiteral("a")));
}

TEST_F(BalanceFeatureTest, AGroupWhoseSumIsZeroShowsTheDifferenceThatCannotBeComputed) {
    // Group 1 receives the subject weighing 0: |1 - 0/10| = 1 passes a tolerance of 5.
    BoxWatcher watcher;
    Run("2", "2", "5", {"a", "b"}, {"10", "0"});
    // The box objects to a tolerance above 1, yet the value stays and the run uses it.
    ASSERT_EQ(watcher.Texts(), Texts{"误差不能＞1!"});  // from leaving the tolerance box
    ASSERT_NE(feature_->LatestRun(), nullptr);
    Command(QStringLiteral("action.grouping.figures"))->trigger();
    BalanceView* view = feature_->View();
    ASSERT_NE(view, nullptr);
    // One member gives no standard deviation, since n - 1 is 0, and a dash stands in its place.
    EXPECT_EQ(Row(view->GroupTable(), 0), (Texts{"1组", "1", "0", "0.00", "—", "0", "0", "0"}));
    EXPECT_EQ(Row(view->NeighbourTable(), 0)[1], "1");
    // Group 1 over group 2 is 0/10 and has a value; the other way round, 10/0 has none, and the
    // verdict has to say so.
    EXPECT_TRUE(view->Verdict().contains(QStringLiteral("无法计算"))) << view->Verdict().toStdString();
    // A column with a sum of 0 must still be drawn.
    EXPECT_FALSE(view->Plot().grab().isNull());
}

TEST_F(BalanceFeatureTest, OnlyNeighboursComparedPassesSumsOf100_96_92WithAWarningTheStricterTestDoesNot) {
    const Texts ids{"1", "2", "3"};
    const Texts weights{"100", "96", "92"};
    BoxWatcher watcher;
    // The first run after start deals 1, 2, 3: sums 100, 96, 92.
    Run("3", "3", "0.05", ids, weights);
    // Neighbours differ by |1 - 100/96| = 0.0417 and |1 - 96/92| = 0.0435, both inside 0.05, so
    // this run passes without a message.
    ASSERT_TRUE(watcher.Boxes().empty());
    ASSERT_NE(feature_->LatestRecord(), nullptr);
    EXPECT_EQ(feature_->LatestRecord()->parameters.rule, core::BalanceRule::kNeighbouringGroups);
    Command(QStringLiteral("action.grouping.figures"))->trigger();
    const BalanceFeature& feature = *feature_;
    ASSERT_NE(feature.View(), nullptr);
    const QString verdict = feature.View()->Verdict();
    // The first and last groups are not neighbours and differ by |1 - 100/92| = 0.0870, which the
    // neighbouring test does not look at and the verdict must point out.
    EXPECT_TRUE(verdict.contains(QStringLiteral("8.70%"))) << verdict.toStdString();
    EXPECT_TRUE(verdict.contains(QStringLiteral("所有组两两比较"))) << verdict.toStdString();

    // Switched on from the menu, the same roster never passes at 0.05 ...
    EXPECT_FALSE(feature_->EveryPairOption()->isChecked());
    ClickMenuItem(QStringLiteral("分组(&G)"), QStringLiteral("所有组两两比较"));
    ASSERT_TRUE(feature_->EveryPairOption()->isChecked());
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    // However they are dealt, 100 and 92 are in different groups and differ by at least |1 -
    // 92/100| = 0.08, so no attempt can pass and the run goes on until it gives up.
    EXPECT_EQ(watcher.Texts(), Texts{core::kMsgTooManyAttempts});
    EXPECT_EQ(Status(), "第100001次分组");
    // A run that ends without groups also takes away the record of the run before it.
    EXPECT_EQ(feature_->LatestRecord(), nullptr);
    // ... the figures on screen belonged to the run before: they are gone ...
    EXPECT_FALSE(feature.View()->isVisible());
    Command(QStringLiteral("action.grouping.figures"))->trigger();
    EXPECT_EQ(watcher.Texts().back(), kMsgLastRunWithoutGroups);

    // ... and passes at 0.1, the record saying which test it used.
    BackToTheWindow();
    TypeAndTab(Form1->Edit3, "0.1");
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    // At 0.1 the widest pair, 0.0870, is inside the tolerance whichever way it is divided.
    ASSERT_NE(feature_->LatestRecord(), nullptr);
    EXPECT_EQ(feature_->LatestRecord()->parameters.rule, core::BalanceRule::kEveryPair);
    // The run that gave up is counted too: one by neighbours, one abandoned, and this one.
    EXPECT_EQ(feature_->LatestRecord()->runNumber, 3);
}

TEST_F(BalanceFeatureTest, TheStricterTestIsOffInEveryNewWindow) {
    feature_->EveryPairOption()->setChecked(true);
    // The assignment destroys the old window once the new one is built, and `feature_` goes on
    // pointing at the old window's feature. The option is therefore looked up again through the
    // new `Form1`, after the features have been attached to it.
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    AttachWindowFeatures(*Form1);
    EXPECT_FALSE(FindBalanceFeature(*Form1)->EveryPairOption()->isChecked());
}

TEST_F(BalanceFeatureTest, CommandsSayWhenThereIsNoRunWithGroups) {
    BoxWatcher watcher;
    // Before the first run both commands answer with the same message, which differs from the one
    // used after a run that ended without groups.
    Command(QStringLiteral("action.grouping.figures"))->trigger();
    Command(QStringLiteral("action.file.save-record-pdf"))->trigger();
    EXPECT_EQ(watcher.Texts(), (Texts{kMsgNoRunYet, kMsgNoRunYet}));
    BackToTheWindow();

    RunWorkedExample();
    Command(QStringLiteral("action.grouping.figures"))->trigger();
    ASSERT_NE(feature_->View(), nullptr);
    ASSERT_TRUE(feature_->View()->isVisible());
    BackToTheWindow();
    // All weights 0: the first attempt's test stops the run with an error.
    TypeAndTab(Form1->Edit1, "2");
    FillRoster({"1", "2"}, {"0", "0"});
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_EQ(watcher.Texts().back(), "Invalid floating point operation.");
    // The figures on screen came from the earlier run, so the view closes when a newer run fails.
    EXPECT_FALSE(feature_->View()->isVisible());
    EXPECT_EQ(feature_->LatestRun(), nullptr);
    // Showing, saving and printing must agree that there is nothing to work on, although an
    // earlier run did have groups.
    for (const char* command : {"action.grouping.figures", "action.file.save-record", "action.file.print-record"}) {
        Command(QString::fromUtf8(command))->trigger();
        EXPECT_EQ(watcher.Texts().back(), kMsgLastRunWithoutGroups) << command;
    }
    // The refusal comes before the file dialog, so nobody is asked for a name that would not be
    // used.
    EXPECT_EQ(paths_.asked, 0);
}

TEST_F(BalanceFeatureTest, TheRecordSavedAsPdfIsAPdfOfAtLeastOnePage) {
    RunWorkedExample();
    BoxWatcher watcher;
    paths_.savePath = InFolder(QStringLiteral("记录"));  // no suffix: .pdf is added
    Command(QStringLiteral("action.file.save-record-pdf"))->trigger();
    EXPECT_TRUE(watcher.Boxes().empty());
    const QString pdf = InFolder(QStringLiteral("记录.pdf"));
    // Checks the file's signature first; the page count then shows that another program can read
    // the rest.
    EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF-"));
    EXPECT_GE(PdfPages(pdf), 1) << "pdfinfo (poppler-utils) reads the file";

    // A folder that does not exist: a message names the file, nothing crashes.
    paths_.savePath = InFolder(QStringLiteral("无此目录/记录.pdf"));
    Command(QStringLiteral("action.file.save-record-pdf"))->trigger();
    // The first save left no box, so a count of one belongs to the failed save alone.
    ASSERT_EQ(watcher.Texts().size(), 1u);
    EXPECT_EQ(watcher.Texts()[0], ("无法写入文件“" + paths_.savePath + "”：文件或文件夹不存在。").toStdString());
}

TEST_F(BalanceFeatureTest, TheRecordSheetHoldsOneValueACellAndItsTablesInColumns) {
    // The inputs are ones a spreadsheet likes to change: an ID with leading zeros, a weight with a
    // trailing zero and one with a unit.
    Run("6", "2", "0.5", {"M001", "007", "3", "4", "5", "6"}, {"20.50", "23.1", "25kg", "21", "22", "19"});
    ASSERT_NE(feature_->LatestRecord(), nullptr);
    const roster_io::Sheet sheet = RecordSheet(*feature_->LatestRecord());
    // Finds the first row by the text of its first cell, so the test does not depend on row
    // numbers. The pointer refers into `sheet`, which outlives its use.
    auto rowStartingWith = [&](const std::string& first) -> const roster_io::SheetRow* {
        for (const roster_io::SheetRow& row : sheet.rows) {
            if (!row.cells.empty() && row.cells[0].text == first) return &row;
        }
        return nullptr;
    };
    auto texts = [](const roster_io::SheetRow* row) {
        // A row that was not found gives an empty list, so a missing row shows up as a failed
        // comparison and not as a crash.
        Texts out;
        if (row != nullptr) {
            for (const roster_io::SheetCell& cell : row->cells) out.push_back(cell.text);
        }
        return out;
    };
    // A new window's first run starts from seed 0, and the record must say so.
    EXPECT_EQ(texts(rowStartingWith("起始随机种子")), (Texts{"起始随机种子", "0"}));
    EXPECT_EQ(texts(rowStartingWith("总数")), (Texts{"总数", "6"}));
    EXPECT_EQ(texts(rowStartingWith("组数")), (Texts{"组数", "2"}));
    EXPECT_EQ(texts(rowStartingWith("检验方式")), (Texts{"检验方式", "相邻组比较"}));
    EXPECT_EQ(texts(rowStartingWith("行号")), (Texts{"行号", "编号", "体重"}));
    EXPECT_EQ(texts(rowStartingWith("组别")), (Texts{"组别", "序号", "编号", "体重", "名单行号"}));
    // The roster's rows under their captions, one text a cell, as typed.
    const auto roster = std::find_if(sheet.rows.begin(), sheet.rows.end(), [](const roster_io::SheetRow& row) {
        return !row.cells.empty() && row.cells[0].text == "行号";
    });
    // The heading and six subjects make 7 rows, which the indexing below relies on.
    ASSERT_GE(sheet.rows.end() - roster, 7);
    EXPECT_EQ(texts(&roster[1]), (Texts{"1", "M001", "20.50"}));
    EXPECT_EQ(texts(&roster[2]), (Texts{"2", "007", "23.1"}));
    EXPECT_EQ(texts(&roster[3]), (Texts{"3", "3", "25kg"}));
    for (const roster_io::SheetRow& row : sheet.rows) {
        for (const roster_io::SheetCell& cell : row.cells) {
            // Neither a tab nor a full-width space may remain in a cell, since either would mean
            // that several values were laid out as one text.
            EXPECT_EQ(cell.text.find('\t'), std::string::npos) << cell.text;
            EXPECT_EQ(cell.text.find("　"), std::string::npos) << cell.text;
        }
    }
}

// IDs a record can carry that a workbook cannot hold as they are: bytes that are
// not UTF-8 (a stray byte, an encoded surrogate) are written as \xNN, while every
// UTF-8 ID goes in as typed, a byte-order mark or a noncharacter in it too.
TEST_F(BalanceFeatureTest, TheRecordSheetShowsIdsThatAreNotUtf8AsBytes) {
    // The second and third IDs are not valid UTF-8; the others are, including those with a
    // byte-order mark at the start or the end and the noncharacter that comes last.
    const Texts ids{"\xEF\xBB\xBFM1", "a\xFF", "\xED\xA0\x80", "大鼠", "b\xEF\xBB\xBF", "\xEF\xBF\xBE"};
    Run("6", "2", "0.5", ids, {"20", "21", "22", "23", "24", "25"});
    ASSERT_NE(feature_->LatestRecord(), nullptr);
    const roster_io::Sheet sheet = RecordSheet(*feature_->LatestRecord());
    const auto roster = std::find_if(sheet.rows.begin(), sheet.rows.end(), [](const roster_io::SheetRow& row) {
        return !row.cells.empty() && row.cells[0].text == "行号";
    });
    ASSERT_GE(sheet.rows.end() - roster, 7);
    const Texts shown{ids[0], run_record::PrintableText(ids[1]), run_record::PrintableText(ids[2]), ids[3], ids[4],
                      ids[5]};
    // Makes sure the two IDs really are rewritten. If PrintableText returned them unchanged, the
    // loop below would accept raw bytes.
    EXPECT_NE(shown[1], ids[1]);
    EXPECT_NE(shown[2], ids[2]);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // `roster[0]` is the heading, so subject i stands at i + 1, with its ID in the second
        // cell.
        ASSERT_GE(roster[i + 1].cells.size(), 2u);
        EXPECT_EQ(roster[i + 1].cells[1].text, shown[i]) << i;
    }
}

TEST_F(BalanceFeatureTest, TheExportedWorkbookCarriesTheLatestRecordCellForCell) {
    // Leading zeros, trailing zeros and a unit again, this time followed through a written file
    // and a reader that shares no code with the program.
    Run("6", "2", "0.5", {"M001", "007", "3", "4", "5", "6"}, {"20.50", "23.1", "25kg", "21", "22", "19"});
    const QString path = InFolder(QStringLiteral("groups.xlsx"));
    ASSERT_TRUE(Files().ExportXlsx(path.toStdString()));
    // Every cell of the record sheet as openpyxl reads it: row, column, s(tring)
    // or n(umber) shown with the decimals of its format, bold or not.
    const char* script =
        "import sys, openpyxl\n"
        "sheet = openpyxl.load_workbook(sys.argv[1])['运行记录']\n"
        "for row in sheet.iter_rows():\n"
        "    for cell in row:\n"
        "        if cell.value is None: continue\n"
        "        if cell.data_type == 'n':\n"
        "            f = cell.number_format\n"
        "            decimals = len(f) - f.index('.') - 1 if '.' in f else 0\n"
        "            text = 'n\\t%.*f' % (decimals, cell.value)\n"
        "        else:\n"
        "            text = 's\\t' + cell.value\n"
        "        bold = 'b' if cell.font.b else '-'\n"
        "        sys.stdout.buffer.write(('%d\\t%d\\t%s\\t%s\\n' % (cell.row, cell.column, bold, "
        "text)).encode('utf-8'))\n";
    QProcess python;
    // With -c the path after the script becomes sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    ASSERT_TRUE(python.waitForFinished(30000));
    // The script's error output goes into the failure message, so a missing openpyxl can be told
    // from a faulty workbook.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList read =
        QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    QStringList expected;
    const roster_io::Sheet sheet = RecordSheet(*feature_->LatestRecord());
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        for (std::size_t c = 0; c < sheet.rows[r].cells.size(); ++c) {
            const roster_io::SheetCell& cell = sheet.rows[r].cells[c];
            // The script skips cells without a value, so empty ones are left out here too.
            if (cell.text.empty()) continue;
            // A decimal cell is expected as a number only if its text is a plain decimal; 25kg
            // fails that and is expected as a string.
            const bool number =
                cell.kind == roster_io::SheetCell::Kind::kDecimal && roster_io::IsPlainDecimal(cell.text);
            // Row and column count from 1 in openpyxl and from 0 here. The cell's text is put in
            // last, so a percent sign in it cannot be taken for a place marker.
            expected.append(QStringLiteral("%1\t%2\t%3\t%4\t%5")
                                .arg(r + 1)
                                .arg(c + 1)
                                .arg(sheet.rows[r].heading ? QStringLiteral("b") : QStringLiteral("-"))
                                .arg(number ? QStringLiteral("n") : QStringLiteral("s"))
                                .arg(QString::fromStdString(cell.text)));
        }
    }
    // Guards against two lists that agree because both are nearly empty.
    ASSERT_GT(expected.size(), 60);
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(read.contains(QStringLiteral("2\t1\t-\ts\t日期时间")));
    // 007 must come back as a string, as a number would lose its zeros, while 20.50 comes back as
    // a number whose format keeps both decimals.
    EXPECT_TRUE(expected.filter(QStringLiteral("\ts\t007")).size() >= 2);    // roster and group table
    EXPECT_TRUE(expected.filter(QStringLiteral("\tn\t20.50")).size() >= 2);  // as typed
}

TEST_F(BalanceFeatureTest, ThePrintPreviewShowsTheRecord) {
    RunWorkedExample();
    int pages = -1;
    QTimer poll;
    poll.setInterval(10);
    // The preview is modal, and the key press below does not return until it closes. The timer
    // fires inside the preview's own event loop, waits until pages have been laid out, notes their
    // number and closes it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (preview == nullptr) return;
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        if (widget == nullptr || widget->pageCount() == 0) return;
        pages = widget->pageCount();
        preview->reject();
    });
    poll.start();
    QTest::keyClick(Form1->Button1, Qt::Key_P, Qt::ControlModifier);  // the Print shortcut
    // The count still stands at -1 if the preview was never found.
    EXPECT_GE(pages, 1);
}

// On a 1024 x 768 screen the preview fits the screen and its print button is
// shown in the tool bar, not behind the bar's overflow button; Ctrl+P prints.
TEST_F(BalanceFeatureTest, ThePrintButtonOfThePreviewIsInViewOnA1024By768Screen) {
    RunWorkedExample();
    // Taken from Qt's own translation, so the button is found in whatever language the dialog is
    // shown.
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    bool checked = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (preview == nullptr || checked) return;
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        // Sizes mean nothing until the dialog is visible and laid out, so earlier ticks return and
        // try again.
        if (widget == nullptr || widget->pageCount() == 0 || !preview->isVisible()) return;
        // Set before the assertions so that a later tick does not repeat them; after the dialog it
        // also shows that they were reached.
        checked = true;
        // The limits are read from the screen the preview is on. The test does not set a
        // resolution itself, so the 1024 x 768 case needs a display of that size.
        const QRect screen = preview->screen()->availableGeometry();
        EXPECT_LE(preview->frameGeometry().width(), screen.width());
        EXPECT_LE(preview->frameGeometry().height(), screen.height());
        auto* bar = preview->findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        QAction* print = nullptr;
        for (QAction* action : bar->actions()) {
            if (action->text() == printText) print = action;
        }
        ASSERT_NE(print, nullptr);
        QWidget* button = bar->widgetForAction(print);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        // A button pushed into the overflow menu would be hidden or lie outside the bar, so
        // visibility and position are both checked.
        EXPECT_TRUE(bar->rect().contains(button->geometry())) << button->geometry().x();
        EXPECT_EQ(print->shortcut(), QKeySequence(QKeySequence::Print));
        // A picture of the real screen, when asked for (under Xvfb).
        if (const QString path = qEnvironmentVariable("PREVIEW_SCREENSHOT"); !path.isEmpty()) {
            // The picture is taken of the whole screen, so the dialog has to be painted on it
            // first.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
            QApplication::processEvents();
            preview->screen()->grabWindow(0).save(path);
        }
        preview->reject();
    });
    poll.start();
    Command(QStringLiteral("action.file.print-record"))->trigger();
    EXPECT_TRUE(checked);
}

TEST_F(BalanceFeatureTest, ASavedRecordVerifiesAndAnEditedOneIsRefusedOrReportedDifferent) {
    RunWorkedExample();
    BoxWatcher watcher;
    paths_.savePath = InFolder(QStringLiteral("run.json"));
    Command(QStringLiteral("action.file.save-record"))->trigger();
    ASSERT_TRUE(watcher.Boxes().empty());
    const QByteArray saved = ReadAll(paths_.savePath);
    ASSERT_FALSE(saved.isEmpty());

    // The dialogs are answered from `paths_`: the file just saved is the one opened for checking.
    paths_.openPath = paths_.savePath;
    Command(QStringLiteral("action.file.verify-record"))->trigger();
    ASSERT_EQ(watcher.Texts().size(), 1u);
    EXPECT_EQ(watcher.Texts()[0], "记录与重算结果一致");

    // Writes the bytes under the given name, has them verified and returns the text of the newest
    // box. The watcher is shared, so this relies on verification showing a box each time.
    auto verify = [&](const char* name, const QByteArray& bytes) {
        paths_.openPath = InFolder(QString::fromUtf8(name));
        WriteAll(paths_.openPath, bytes);
        Command(QStringLiteral("action.file.verify-record"))->trigger();
        return QString::fromStdString(watcher.Texts().back());
    };

    // Edited by hand, truncated or not a record at all: refused, saying why.
    const qsizetype groupsAt = saved.indexOf("\"groups\": [");
    ASSERT_GE(groupsAt, 0) << saved.left(400).toStdString();
    // Only the part from the groups onwards is edited, so the same subject text further up in the
    // file stays as it was.
    QByteArray traded = saved.mid(groupsAt);  // subjects 6 and 1 trade groups
    // The trade needs a placeholder: subject 6 becomes @, 1 becomes 6, then @ becomes 1. Replacing
    // directly would leave the same subject in both groups, since replace changes every match.
    traded.replace(R"({"row": 6, "id": "6", "weight": "190"})", "@")
        .replace(R"({"row": 1, "id": "1", "weight": "180"})", R"({"row": 6, "id": "6", "weight": "190"})")
        .replace("@", R"({"row": 1, "id": "1", "weight": "180"})");
    traded.prepend(saved.left(groupsAt));
    // If the record's layout changed, the texts would not match and the file would still be the
    // genuine one; this stops the test from going on with it.
    ASSERT_NE(traded, saved);
    // The binary case gives its length of 5 because it starts with a zero byte, at which a plain C
    // string would end.
    const struct {
        const char* name;
        QByteArray bytes;
    } refused[] = {
        {"traded.json", traded},
        {"truncated.json", saved.left(saved.size() / 2)},
        {"other.json", "{\"name\": \"something else\"}"},
        {"binary.json", QByteArray("\x00\xff\x01PK", 5)},
        {"empty.json", ""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const QString line = verify(c.name, c.bytes);
        const QString prefix = QStringLiteral("无法核对“%1”：").arg(QString::fromUtf8(c.name));
        EXPECT_TRUE(line.startsWith(prefix)) << line.toStdString();
        // Something must follow the file's name; a bare prefix would not tell the user why the
        // file was refused.
        EXPECT_GT(line.size(), prefix.size() + 4) << line.toStdString();  // and says why
        EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << line.toStdString();
    }
    // Nothing was written under this name, so the reason must be that the file cannot be opened,
    // not that its content is wrong.
    paths_.openPath = InFolder(QStringLiteral("none.json"));
    Command(QStringLiteral("action.file.verify-record"))->trigger();
    EXPECT_TRUE(
        QString::fromStdString(watcher.Texts().back()).startsWith(QStringLiteral("无法核对“none.json”：无法打开文件")))
        << watcher.Texts().back();

    // No file at all: answered at once, saying what the path is (a pipe
    // without a writer once held the window until one came).
    ASSERT_EQ(::mkfifo(QFile::encodeName(InFolder(QStringLiteral("pipe.json"))).constData(), 0644), 0);
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("folder.json")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop.json"), InFolder(QStringLiteral("loop.json"))));
    const struct {
        const char* name;
        const char* reason;
    } noFiles[] = {
        {"pipe.json", "这是一个命名管道（FIFO），不是普通文件"},
        {"folder.json", "这是一个文件夹"},
        {"loop.json", "符号链接太多或形成了循环，找不到真正的文件"},
    };
    for (const auto& c : noFiles) {
        paths_.openPath = InFolder(QString::fromUtf8(c.name));
        Command(QStringLiteral("action.file.verify-record"))->trigger();
        EXPECT_EQ(QString::fromStdString(watcher.Texts().back()),
                  QStringLiteral("无法核对“%1”：无法打开文件“%2”：%3。")
                      .arg(QString::fromUtf8(c.name), paths_.openPath, QString::fromUtf8(c.reason)));
    }

    // Forged with care, every digest recomputed: the file holds together, but
    // the core's run from its seed does not give its groups.
    run_record::RunRecord otherSeed = *feature_->LatestRecord();
    // The worked run started from seed 0, so rerunning from 7 is expected to give other groups
    // than the ones recorded.
    otherSeed.parameters.seedAtStart = 7;
    run_record::RunRecord swapped = *feature_->LatestRecord();
    // Subjects 3 and 4 weigh the same, so the figures still fit the groups.
    ASSERT_EQ(swapped.groups[0].members[2].row, 3u);
    ASSERT_EQ(swapped.groups[1].members[1].row, 4u);
    // Both subjects weigh 200, so the sums stay 610 and 590 and the figures give nothing away;
    // repeating the draw does. The assertions above fix the positions in drawing order: 6, 2, 3
    // and 1, 4, 5.
    std::swap(swapped.groups[0].members[2], swapped.groups[1].members[1]);
    for (auto* forged : {&otherSeed, &swapped}) {
        // The digest is taken after the change, so the file agrees with itself and the difference
        // has to be found by running again.
        forged->contentSha256 = run_record::ContentSha256(*forged, &testing_support::QtSha256);
        const std::string text = run_record::SaveRecord(*forged);
        const QString line = verify(forged == &otherSeed ? "seed.json" : "swapped.json",
                                    QByteArray(text.data(), static_cast<qsizetype>(text.size())));
        EXPECT_TRUE(line.startsWith(QStringLiteral("记录与重算结果不一致"))) << line.toStdString();
    }
}

TEST_F(BalanceFeatureTest, ThePlotIsSavedAsPngAndSvgFromItsButton) {
    RunWorkedExample();
    Command(QStringLiteral("action.grouping.figures"))->trigger();
    BalanceView* view = feature_->View();
    ASSERT_TRUE(WaitFor([view] { return view->isVisible(); }));
    auto* save = view->findChild<QPushButton*>(QStringLiteral("savePicture"));
    ASSERT_NE(save, nullptr);

    paths_.savePath = InFolder(QStringLiteral("plot.png"));
    QTest::mouseClick(save, Qt::LeftButton);
    const QImage png(paths_.savePath);
    ASSERT_FALSE(png.isNull());
    // Six subjects are plotted, and at least ten coloured pixels are asked for per subject.
    EXPECT_EQ(png.size(), view->Plot().ExportSize());
    // Dots of the plot's colour on the white ground.
    int coloured = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x) {
            const QColor c = png.pixelColor(x, y);
            // White, grey and black have equal red and blue, so axes and text do not count; a
            // clearly blue pixel does.
            if (c.blue() > c.red() + 40) ++coloured;
        }
    }
    EXPECT_GT(coloured, 6 * 10);

    paths_.savePath = InFolder(QStringLiteral("plot.svg"));
    QTest::mouseClick(save, Qt::LeftButton);
    const QByteArray svg = ReadAll(paths_.savePath);
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    // A dot may be written as any of these elements, so the three counts are added; six subjects
    // need six.
    EXPECT_GE(svg.count("<circle") + svg.count("<path") + svg.count("<ellipse"), 6);

    BoxWatcher watcher;
    paths_.savePath = InFolder(QStringLiteral("plot.bmp"));
    QTest::mouseClick(save, Qt::LeftButton);
    // The suffix decides the format, and one that is neither .png nor .svg is refused with the
    // full path in the message.
    EXPECT_EQ(watcher.Texts(), Texts{("图片只能保存为 .png 或 .svg 文件：" + paths_.savePath).toStdString()});
}

TEST_F(BalanceFeatureTest, AThousandGroupsScrollInThePlotAndFillTheTables) {
    Texts ids, weights;
    for (int s = 1; s <= 10000; ++s) {
        ids.push_back(std::to_string(s));
        // Weights run from 180 to 260, for example 217 for s = 1 and 210 for s = 3. Ten to a group
        // gives sums between 1800 and 2600, which differ by at most |1 - 2600/1800| = 0.44, so a
        // tolerance of 1 passes at the first attempt.
        weights.push_back(std::to_string(180 + (s * 37) % 81));
    }
    Run("10000", "1000", "1", ids, weights);
    Command(QStringLiteral("action.grouping.figures"))->trigger();
    BalanceView* view = feature_->View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GroupTable().rowCount(), 1000);
    // A thousand groups have 999 neighbouring pairs.
    EXPECT_EQ(view->NeighbourTable().rowCount(), 999);
    EXPECT_EQ(view->GroupTable().Text(999, 0), QStringLiteral("1000组"));
    QScrollBar* bar = view->Plot().horizontalScrollBar();
    // The columns keep a minimum width and do not shrink to fit, so the plot has to scroll; going
    // to the far end must work too.
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    // The exported picture has room for all the columns, not just the part in view.
    EXPECT_GE(view->Plot().ExportSize().width(), 1000 * kStripPlotMinColumnWidth);
}

}  // namespace
