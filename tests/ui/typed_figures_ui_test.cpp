// The figures view of the weights as typed, the grouping menu's option to
// test on them, and the strip plot saved at print resolution.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "balance_feature_fixture.h"
#include "box_watcher.h"
#include "tests/support/mouse_roster.h"
#include "ui/balance/balance_feature.h"
#include "ui/balance/balance_view.h"
#include "ui/balance/strip_plot.h"
#include "ui/balance/text_table_model.h"
#include "ui/platform/file_dialogs.h"
#include "ui/window_features.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::WaitFor;
using ui_testing::WithBalanceFeature;
using Texts = std::vector<std::string>;

// Runs the main form on the mouse roster through typed input and mouse clicks, then checks what
// the figures view, the grouping menu's option and the saved pictures show. A run leaves its
// result as the feature's latest record, and the view opened afterwards presents it in tables,
// notes and a plot. The option has to be set before the run it should affect. The helpers work on
// the global Form1, which therefore has to point to the living form.
const QString kGroupingMenu = QStringLiteral("分组(&G)");
// Used both to find the menu item and to check the view's summary, so the two wordings have to
// stay the same.
const QString kDecimalOption = QStringLiteral("按实际体重（含小数）检验");

class TypedFiguresTest : public WithBalanceFeature {
protected:
    // Finds the menu by its full text, including the & that marks the shortcut letter. Gives null
    // when no entry matches, which callers have to check.
    static QMenu* GroupingMenu() {
        for (QAction* action : Form1->MenuBar()->actions()) {
            if (action->menu() != nullptr && action->text() == kGroupingMenu) return action->menu();
        }
        return nullptr;
    }

    static QAction* Item(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) return action;
        }
        return nullptr;
    }

    // Opens the grouping menu with the mouse and clicks the option.
    static void ClickDecimalOption() {
        QMenuBar* bar = Form1->MenuBar();
        QMenu* menu = GroupingMenu();
        ASSERT_NE(menu, nullptr);
        // Positions from actionGeometry are relative to the bar or menu asked, so each click goes
        // to that same widget. The menu must be visible before its option is clicked.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
        QAction* option = Item(menu, kDecimalOption);
        ASSERT_NE(option, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(option).center());
        // Waits until the popup is gone so that later clicks reach the form. A failed ASSERT
        // leaves only this helper, so tests check the option's state themselves.
        ASSERT_TRUE(WaitFor([menu] { return !menu->isVisible(); }));
    }

    // Enters 60 animals in 4 groups, 15 to a group, and starts the run. The two lists are
    // parallel: entry i of each belongs to the same animal. Whether the run succeeded is left to
    // the caller, who looks at the latest record.
    static void RunMice() {
        TypeAndTab(Form1->Edit1, "60");
        TypeAndTab(Form1->Edit2, "4");
        TypeAndTab(Form1->Edit3, "0.05");
        Texts ids, weights;
        for (const auto& subject : testing_support::MouseSubjects()) {
            ids.push_back(subject.id);
            weights.push_back(subject.weight);
        }
        FillRoster(ids, weights);
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    }

    BalanceView* OpenView() const {
        feature_->findChild<QAction*>(QStringLiteral("action.grouping.figures"))->trigger();
        BalanceView* view = feature_->View();
        EXPECT_NE(view, nullptr);
        // EXPECT is used because ASSERT cannot return from a function with a result. The null test
        // comes first so that a missing view is reported and not dereferenced; callers assert the
        // pointer again.
        EXPECT_TRUE(view != nullptr && WaitFor([view] { return view->isVisible(); }));
        return view;
    }
};

// The mouse roster counted in whole numbers: the table shows the weights as
// typed and, captioned apart, the sums the test compared; the plot's dots sit
// at the typed weights.
TEST_F(TypedFiguresTest, TheViewShowsTheWeightsAsTypedBesideWhatTheTestCounted) {
    RunMice();
    ASSERT_NE(feature_->LatestRecord(), nullptr);
    BalanceView* view = OpenView();
    ASSERT_NE(view, nullptr);
    const TextTableModel& groups = view->GroupTable();
    ASSERT_EQ(groups.rowCount(), 4);
    // Group 0 shows the difference: its typed weights sum to 304.59, and 304.59 / 15 = 20.306 is
    // shown as 20.31, while the test counted whole parts only and got 298.
    const Texts typedMeans{"20.31", "20.51", "20.73", "20.41"};
    const Texts testedSums{"298", "299", "302", "298"};
    for (int g = 0; g < 4; ++g) {
        EXPECT_EQ(groups.Text(g, 3).toStdString(), typedMeans[static_cast<std::size_t>(g)]);
        EXPECT_EQ(groups.Text(g, 7).toStdString(), testedSums[static_cast<std::size_t>(g)]);
    }
    EXPECT_EQ(groups.Text(0, 2), QStringLiteral("304.59"));
    EXPECT_EQ(groups.headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("检验所计体重和"));
    EXPECT_TRUE(view->GroupNote().contains(QStringLiteral("整数部分"))) << view->GroupNote().toStdString();
    // A screen reader hears the caption with the table.
    for (QTableView* table : view->findChildren<QTableView*>()) {
        // The group table is told from the view's other tables by its model, compared by address.
        if (table->model() == &groups) {
            EXPECT_EQ(table->accessibleDescription(), view->GroupNote());
        }
    }
    EXPECT_TRUE(view->Summary().contains(QStringLiteral("按整数部分检验"))) << view->Summary().toStdString();
    EXPECT_TRUE(view->ReadingNote().contains(QStringLiteral("57个体重含小数"))) << view->ReadingNote().toStdString();
    EXPECT_EQ(view->ReadingTable().rowCount(), 57);

    const StripPlotData& plot = view->Plot().Data();
    ASSERT_EQ(plot.columns.size(), 4u);
    int fractional = 0;
    for (const StripPlotColumn& column : plot.columns) {
        // Counts the dots that have a fractional part. The 57 must agree with the reading table;
        // dots drawn at the whole numbers the test counted would give 0.
        for (double v : column.values) fractional += v != std::trunc(v) ? 1 : 0;
    }
    EXPECT_EQ(fractional, 57);
    // The tolerance demands the unrounded mean, 20.306; the 20.31 of the table would fail.
    EXPECT_NEAR(plot.columns[0].mean, 304.59 / 15, 1e-9);
}

// Off at start; switched on from the menu, the run counts decimals and its
// record says so; a weight beyond the range is then a run-time error.
TEST_F(TypedFiguresTest, TheMenuOptionTestsOnTheActualWeights) {
    QAction* option = feature_->DecimalWeightsOption();
    ASSERT_NE(option, nullptr);
    EXPECT_TRUE(option->isCheckable());
    EXPECT_FALSE(option->isChecked());
    // The menu must hold the very action the feature hands out, so that a click there changes the
    // state the test reads.
    EXPECT_EQ(Item(GroupingMenu(), kDecimalOption), option);

    ClickDecimalOption();
    ASSERT_TRUE(option->isChecked());
    RunMice();
    const run_record::RunRecord* record = feature_->LatestRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->parameters.weights, core::WeightReading::kDecimal);
    BalanceView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // The table is expected to show the record's own sum with up to 15 significant digits, few
    // enough to hide the binary rounding of a double.
    EXPECT_EQ(view->GroupTable().Text(0, 7), QString::number(record->figures.groups[0].tested.sum, 'g', 15));
    EXPECT_NE(view->GroupTable().Text(0, 7).indexOf(QLatin1Char('.')), -1);  // the decimals were summed
    EXPECT_TRUE(view->Summary().contains(kDecimalOption)) << view->Summary().toStdString();
    EXPECT_EQ(view->ReadingTable().rowCount(), 0);  // every weight read whole as a decimal
    // The view is closed and the form made active again before the next input, which is meant for
    // the form.
    view->close();
    ASSERT_TRUE(WaitFor([view] { return !view->isVisible(); }));
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));

    BoxWatcher watcher;
    // Column 1 of row 5 is a weight cell. 1e400 is beyond the largest double, about 1.8e308.
    Form1->StringGrid1->SetCells(1, 5, "1e400");
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&watcher] { return !watcher.Boxes().empty(); }));
    EXPECT_EQ(watcher.Texts(), Texts{"Floating point overflow."});
    // A run that ends in an error also leaves no older record behind, so the figures of the first
    // run are gone.
    EXPECT_EQ(feature_->LatestRecord(), nullptr);
    // A weight the decimal reader cannot read whole is named and its row selected.
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->StringGrid1->SetCells(1, 5, "20.5g");
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    // The watcher keeps the earlier box in its list, so the second message makes two and is the
    // last one.
    ASSERT_TRUE(WaitFor([&watcher] { return watcher.Boxes().size() == 2; }));
    EXPECT_EQ(watcher.Texts().back(), "第5行的体重不是完整的数字，不能按实际体重检验!");
    EXPECT_TRUE(WaitFor([] { return Form1->StringGrid1->Row() == 5; }));
    EXPECT_EQ(feature_->LatestRecord(), nullptr);

    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    ClickDecimalOption();  // off again: 20.5g counts 20 and the run ends with groups
    EXPECT_FALSE(option->isChecked());
    TypeAndTab(Form1->Edit3, "1");
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_NE(feature_->LatestRecord(), nullptr);
    EXPECT_EQ(feature_->LatestRecord()->parameters.weights, core::WeightReading::kWholeNumber);

    // Every new window starts with it off.
    option->setChecked(true);
    // The assignment destroys the old form, so Form1 is pointed to the new one before the features
    // are attached. The feature is then looked up afresh, not taken from the one used so far.
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    AttachWindowFeatures(*Form1);
    EXPECT_FALSE(FindBalanceFeature(*Form1)->DecimalWeightsOption()->isChecked());
}

// The saved picture: 16 cm at 300 dpi, with its title, as PNG and as SVG.
TEST_F(TypedFiguresTest, ThePlotIsSavedAtPrintResolutionWithATitle) {
    RunMice();
    BalanceView* view = OpenView();
    ASSERT_NE(view, nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto* save = view->findChild<QPushButton*>(QStringLiteral("savePicture"));
    ASSERT_NE(save, nullptr);

    // The path the save will use has to be set before the click. The picture is read right after
    // it, so saving must finish within the click.
    paths_.savePath = folder.filePath(QStringLiteral("plot.png"));
    QTest::mouseClick(save, Qt::LeftButton);
    const QImage png(paths_.savePath);
    ASSERT_FALSE(png.isNull());
    EXPECT_GE(png.width(), kStripPlotPictureWidth);
    EXPECT_GE(png.height(), kStripPlotPictureHeight);
    // PNG stores whole dots per metre; times 0.0254 that is dots per inch, and 300 dpi is about
    // 11811 per metre.
    EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, 300.0, 0.5);
    // Pixels divided by dots per centimetre give the printed width: about 1890 pixels for 16 cm.
    EXPECT_NEAR(png.width() / (png.dotsPerMeterX() / 100.0), 16.0, 0.05);  // centimetres
    // The title: dark text in the band above the legend, centred.
    const int titleBand = png.height() / 14;
    int dark = 0, darkLeft = 0;
    for (int y = 0; y < titleBand; ++y) {
        for (int x = 0; x < png.width(); ++x) {
            if (qGray(png.pixel(x, y)) < 100) {
                ++dark;
                // Dark pixels in the left fifth would mean a title that starts at the edge and is
                // not centred.
                if (x < png.width() / 5) ++darkLeft;
            }
        }
    }
    EXPECT_GT(dark, 500);
    EXPECT_EQ(darkLeft, 0);
    EXPECT_TRUE(view->Plot().PictureTitle().contains(QStringLiteral("按输入的体重")));

    paths_.savePath = folder.filePath(QStringLiteral("plot.svg"));
    QTest::mouseClick(save, Qt::LeftButton);
    QFile file(paths_.savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(svg.contains(QStringLiteral("<title>") + view->Plot().PictureTitle())) << svg.left(600).toStdString();
    // Picks the number out of the root element's width, which must be given in millimetres: 160 mm
    // is the same 16 cm as the PNG.
    const QRegularExpressionMatch width = QRegularExpression(QStringLiteral("<svg width=\"([0-9.]+)mm\"")).match(svg);
    ASSERT_TRUE(width.hasMatch()) << svg.left(600).toStdString();
    EXPECT_NEAR(width.captured(1).toDouble(), 160.0, 0.1);
    view->close();
}

}  // namespace
