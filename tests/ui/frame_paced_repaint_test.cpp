// Pacing of the status bar repaint during a run.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include "ui/frame_paced_repaint.h"
#include "ui/platform/status_bar.h"

namespace {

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
    EXPECT_LE(pacing.Paints(), 2 + frames);
    pacing.Flush();
    EXPECT_EQ(bar->PaintedText(0), std::to_string(kRequests));
    const int paints = pacing.Paints();
    pacing.Flush();  // nothing left to paint
    EXPECT_EQ(pacing.Paints(), paints);
}

}  // namespace
