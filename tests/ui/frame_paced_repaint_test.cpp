// The status bar's panels and the pacing of its repaint during a run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include "ui/frame_paced_repaint.h"
#include "ui/platform/status_bar.h"

namespace {

// With no width set, the first panel comes out 50 pixels wide, and the last takes what remains of
// the bar. QRect::right() is left + width - 1, so on a bar 400 pixels wide the last panel ends at
// 399.
TEST(StatusBar, PanelsSitSideBySideTheLastReachesTheEndAndAnUnchangedTextChangesNothing) {
    QWidget window;
    auto* bar = new TStatusBar(&window);
    bar->resize(400, 19);
    TStatusPanel* first = bar->AddPanel();
    TStatusPanel* last = bar->AddPanel();
    EXPECT_EQ(bar->PanelRect(0).width(), 50);
    EXPECT_GT(bar->PanelRect(1).left(), bar->PanelRect(0).right());
    EXPECT_EQ(bar->PanelRect(1).right(), bar->width() - 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_TRUE(last->SetText("第1次分组"));
    bar->Repaint();
    // Taken after the explicit Repaint, so that paint belongs to the baseline and a later rise can
    // come only from a new one.
    const int paints = bar->PaintCount();
    EXPECT_EQ(bar->PaintedText(1), "第1次分组");
    EXPECT_FALSE(last->SetText("第1次分组"));
    QApplication::processEvents();
    EXPECT_EQ(bar->PaintCount(), paints);  // nothing was marked for repainting
    EXPECT_TRUE(first->SetText("提示"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->PaintCount() > paints; }));
    EXPECT_EQ(bar->PaintedText(0), "提示");
}

TEST(FramePacedRepaint, PaintsTheFirstRequestAtOnceAndAtMostOncePerFrameThenFlushesTheLast) {
    QWidget window;
    auto* bar = new TStatusBar(&window);
    bar->resize(300, 19);
    bar->AddPanel();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    FramePacedRepaint pacing(bar);
    QElapsedTimer clock;
    clock.start();
    bar->Panel(0)->SetText("first");
    pacing.Request();
    EXPECT_EQ(pacing.Paints(), 1);
    EXPECT_EQ(bar->PaintedText(0), "first");

    constexpr int kRequests = 20000;
    for (int i = 1; i <= kRequests; ++i) {
        bar->Panel(0)->SetText(std::to_string(i));
        pacing.Request();
    }
    const qint64 frames = clock.nsecsElapsed() / FramePacedRepaint::kFrameNanoseconds;
    // The division drops the unfinished frame. The bound allows the immediate first paint, one for
    // each whole frame since the clock started, and one to spare: 3 elapsed frames allow 5 paints,
    // however many of the 20000 requests came in.
    EXPECT_LE(pacing.Paints(), 2 + frames);
    pacing.Flush();
    // Holds whether the last request was painted or held back: after a flush the panel shows
    // 20000.
    EXPECT_EQ(bar->PaintedText(0), std::to_string(kRequests));
    const int paints = pacing.Paints();
    pacing.Flush();  // nothing left to paint
    EXPECT_EQ(pacing.Paints(), paints);
}

}  // namespace
