// The window on a screen scaled by 2 (QT_SCALE_FACTOR=2) that is too small,
// in its own pixels, for the designed position: run with a 1800 x 1100 screen,
// which at scale 2 offers 900 x 550.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "form_fixture.h"

namespace {

using ui_testing::FormTest;

TEST_F(FormTest, AtScaleTwoTheWindowScalesAndStartsWhollyOnASmallScreen) {
    ASSERT_EQ(Form1->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
    const QRect available = Form1->screen()->availableGeometry();
    ASSERT_EQ(available.size(), QSize(900, 550));
    // The designed place (192, 114) would put the bottom below the screen:
    // the window moves up by the least amount and keeps its size and column.
    const QRect frame = Form1->frameGeometry();
    EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y();
    EXPECT_EQ(frame.bottom(), available.bottom());
    EXPECT_EQ(Form1->geometry().x(), 192);
    EXPECT_LT(Form1->geometry().y(), 114);
    EXPECT_EQ(Form1->size(), QSize(688, 446));
    // Every control keeps its designed geometry, in pixels at 96 dpi, drawn
    // with twice as many device pixels.
    EXPECT_EQ(Form1->Edit1->geometry(), QRect(64, 12, 73, 19));
    EXPECT_EQ(Form1->Button2->geometry(), QRect(576, 10, 81, 25));
    EXPECT_EQ(Form1->StatusBar1->geometry(), QRect(0, 427, 688, 19));
}

}  // namespace
