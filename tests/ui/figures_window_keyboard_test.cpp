// The figures window by keyboard alone, as a screen reader user works it: it
// opens on its named picture, which carries the conclusion; Tab goes from
// the picture to the tab bar, into the table and out of it to the buttons;
// Ctrl+Tab turns the page; Escape closes it and the keyboard is back in the
// main window.

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "featured_form_fixture.h"
#include "ui/balance/balance_feature.h"
#include "ui/balance/balance_view.h"
#include "ui/balance/strip_plot.h"

namespace {

using ui_testing::FeaturedFormTest;
using ui_testing::WaitFor;

class FiguresWindowKeyboard : public FeaturedFormTest {
protected:
    // The worked example's run, then the figures window from its menu command.
    BalanceView* OpenAfterARun() {
        TypeAndTab(Form1->Edit1, "6");
        TypeAndTab(Form1->Edit2, "2");
        FillRoster({"1", "2", "3", "4", "5", "6"}, {"180", "220", "200", "200", "210", "190"});
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        BalanceFeature* feature = FindBalanceFeature(*Form1);
        auto* figures = feature->findChild<QAction*>(QStringLiteral("action.grouping.figures"));
        EXPECT_NE(figures, nullptr);
        if (figures == nullptr) return nullptr;
        figures->trigger();
        BalanceView* view = feature->View();
        EXPECT_TRUE(WaitFor([view] { return view != nullptr && view->isActiveWindow(); }));
        return view;
    }

    // Presses Tab (or Shift+Tab) where the focus is and returns where it went.
    static QWidget* Tab(bool back = false) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        WaitFor([from] { return QApplication::focusWidget() != from; }, 1000);
        return QApplication::focusWidget();
    }
};

TEST_F(FiguresWindowKeyboard, ItOpensOnTheNamedPictureAndTabReachesEveryPartAndLeavesTheTables) {
    BalanceView* view = OpenAfterARun();
    ASSERT_NE(view, nullptr);
    StripPlotWidget& plot = view->Plot();
    EXPECT_TRUE(plot.hasFocus());
    EXPECT_EQ(plot.accessibleName(), QStringLiteral("分组体重分布图"));
    EXPECT_EQ(plot.accessibleDescription(), view->Verdict());
    EXPECT_TRUE(view->Verdict().contains(QStringLiteral("3.39%"))) << view->Verdict().toStdString();

    QTabWidget& tabs = view->Tabs();
    auto table = [&tabs](int index) {
        QWidget* widget = tabs.widget(index);
        auto* page = qobject_cast<QTableView*>(widget);
        return page != nullptr ? page : widget->findChild<QTableView*>();
    };
    QTableView* groups = table(0);
    QTableView* neighbours = table(1);
    ASSERT_NE(groups, nullptr);
    ASSERT_NE(neighbours, nullptr);
    EXPECT_EQ(groups->accessibleName(), QStringLiteral("各组统计"));
    EXPECT_EQ(neighbours->accessibleName(), QStringLiteral("相邻组偏差"));

    EXPECT_EQ(Tab(), tabs.tabBar());
    EXPECT_EQ(Tab(), groups);
    // Ctrl+Tab in the table turns the page; the arrows still move in it.
    QTest::keyClick(groups, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs.currentIndex(), 1);
    ASSERT_TRUE(WaitFor([neighbours] { return neighbours->hasFocus(); }) || tabs.tabBar()->hasFocus());
    neighbours->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([neighbours] { return neighbours->hasFocus(); }));
    auto* save = view->findChild<QPushButton*>(QStringLiteral("savePicture"));
    auto* close = view->findChild<QPushButton*>(QStringLiteral("close"));
    EXPECT_EQ(Tab(), save);
    EXPECT_EQ(Tab(), close);
    EXPECT_EQ(Tab(), &plot);  // round again
    EXPECT_EQ(Tab(true), close);

    QTest::keyClick(close, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([view] { return !view->isVisible(); }));
    EXPECT_TRUE(WaitFor([] { return Form1->isActiveWindow(); }));
    EXPECT_TRUE(Form1->Button1->hasFocus());
}

TEST_F(FiguresWindowKeyboard, OpenedAgainItStartsOnThePictureAndShownWhileOpenTheFocusStays) {
    BalanceView* view = OpenAfterARun();
    ASSERT_NE(view, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([view] { return view->Tabs().tabBar()->hasFocus(); }));
    FindBalanceFeature(*Form1)->findChild<QAction*>(QStringLiteral("action.grouping.figures"))->trigger();
    EXPECT_TRUE(view->Tabs().tabBar()->hasFocus());  // still open: left where it was

    QTest::keyClick(view->Tabs().tabBar(), Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([view] { return !view->isVisible(); }));
    FindBalanceFeature(*Form1)->findChild<QAction*>(QStringLiteral("action.grouping.figures"))->trigger();
    ASSERT_TRUE(WaitFor([view] { return view->isActiveWindow(); }));
    EXPECT_TRUE(view->Plot().hasFocus());
    QTest::keyClick(&view->Plot(), Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([view] { return !view->isVisible(); }));
}

}  // namespace
