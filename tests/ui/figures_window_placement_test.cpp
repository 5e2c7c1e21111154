// Where the figures window opens: beside the main window when the screen has
// room, so that the result grid stays in view. Run on a 1920 x 1080 screen;
// the placement rule itself on screens of several sizes.

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "featured_form_fixture.h"
#include "ui/balance/balance_feature.h"
#include "ui/balance/balance_view.h"
#include "ui/platform/screen_placement.h"

namespace {

using ui_testing::FeaturedFormTest;
using ui_testing::WaitFor;

TEST(PlaceBeside, RightIfThereIsRoomElseLeftElseNowhere) {
    const QRect main(192, 114, 706, 520);
    const QSize figures(790, 660);
    const struct {
        QRect available;
        std::optional<QRect> placed;
    } cases[] = {
        {QRect(0, 0, 1920, 1040), QRect(QPoint(906, 114), figures)},
        // Right edge just reached; a pixel less and no side has room.
        {QRect(0, 0, 906 + 790, 1040), QRect(QPoint(906, 114), figures)},
        {QRect(0, 0, 906 + 789, 1040), std::nullopt},
        {QRect(0, 0, 1024, 768), std::nullopt},
        // Room on the left only.
        {QRect(-900, 0, 900 + 1100, 1040), QRect(QPoint(192 - 8 - 790, 114), figures)},
        // Tops level where they can be, else as high as the screen needs.
        {QRect(0, 0, 1920, 700), QRect(QPoint(906, 40), figures)},
        {QRect(0, 0, 1920, 600), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaceBeside(main, figures, c.available, 8), c.placed)
            << c.available.width() << "x" << c.available.height();
    }
}

TEST_F(FeaturedFormTest, OnAWideScreenTheFiguresOpenBesideTheMainWindow) {
    const QRect available = Form1->screen()->availableGeometry();
    ASSERT_EQ(available.size(), QSize(1920, 1080)) << "run on the 1920 x 1080 screen";
    TypeAndTab(Form1->Edit1, "4");
    TypeAndTab(Form1->Edit2, "2");
    SetRoster({{"M001", "20.50"}, {"M002", "21"}, {"007", "22.29"}, {"M004", "23.1"}});
    Form1->Edit3->SetText("1");
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_FALSE(Result()->Cells(1, 1).empty());
    auto* figures = Form1->findChild<QAction*>(QStringLiteral("action.grouping.figures"));
    ASSERT_NE(figures, nullptr);
    figures->trigger();
    BalanceView* view = FindBalanceFeature(*Form1)->View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([view] { return view->isVisible(); }));
    const QRect main = Form1->frameGeometry();
    const QRect beside = view->frameGeometry();
    EXPECT_FALSE(beside.intersects(main)) << beside.x() << "," << beside.y();
    EXPECT_TRUE(available.contains(beside));
    EXPECT_EQ(beside.left(), main.right() + 1 + 8);
    EXPECT_EQ(beside.top(), main.top());

    // Moved by the user, closed and opened again: beside the window once more.
    view->move(300, 200);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([view] { return !view->isVisible(); }));
    figures->trigger();
    ASSERT_TRUE(WaitFor([view] { return view->isVisible(); }));
    EXPECT_EQ(view->frameGeometry().topLeft(), beside.topLeft());
}

}  // namespace
