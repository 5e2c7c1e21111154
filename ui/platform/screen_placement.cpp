/*
 * Computes where windows go as plain rectangle arithmetic and applies the result to widgets.
 * PlaceOnScreen() and PlaceBeside() work on whole frames, decoration included; KeepOnScreen() and
 * ShowBeside() gather those frames from the widgets, with assumed decoration where none is known
 * yet, and then move the window.
 */
#include "ui/platform/screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
// Decoration assumed around a window not yet shown: a title bar and borders.
constexpr int kAssumedFrameWidth = 10;
constexpr int kAssumedFrameHeight = 40;
}  // namespace

QRect PlaceOnScreen(const QRect& frame, const QRect& available) {
    if (available.isEmpty() || available.contains(frame)) return frame;
    const int width = std::min(frame.width(), available.width());
    const int height = std::min(frame.height(), available.height());
    // Bounds use left + width, since QRect::right() is one less. On a screen 1920 wide from 0, a
    // frame 400 wide at 1800 may start at 1520 at most and moves there.
    const int left = std::clamp(frame.left(), available.left(), available.left() + available.width() - width);
    const int top = std::clamp(frame.top(), available.top(), available.top() + available.height() - height);
    return QRect(left, top, width, height);
}

void KeepOnScreen(QWidget* window) {
    QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // Equal rectangles mean no decoration is known; the allowance is added at the right and
    // bottom, so the top left corner stays.
    if (frame == client) frame.adjust(0, 0, kAssumedFrameWidth, kAssumedFrameHeight);
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr) screen = window->screen();
    if (screen == nullptr) return;
    const QRect placed = PlaceOnScreen(frame, screen->availableGeometry());
    if (placed == frame) return;
    if (placed.size() != frame.size()) {
        // resize() takes the client size, so the frame's excess comes off it: a frame of 1100 cut
        // to 1040 makes the client 60 lower.
        window->resize(client.width() - (frame.width() - placed.width()),
                       client.height() - (frame.height() - placed.height()));
    }
    window->move(placed.topLeft());
}

std::optional<QRect> PlaceBeside(const QRect& mainFrame, const QSize& frameSize, const QRect& available, int gap) {
    // Also keeps the clamp below valid, whose upper bound would fall under its lower one.
    if (frameSize.height() > available.height()) return std::nullopt;
    const int top =
        std::clamp(mainFrame.top(), available.top(), available.top() + available.height() - frameSize.height());
    for (const int left : {mainFrame.left() + mainFrame.width() + gap, mainFrame.left() - gap - frameSize.width()}) {
        const QRect placed(QPoint(left, top), frameSize);
        if (available.contains(placed)) return placed;
    }
    return std::nullopt;
}

void ShowBeside(QWidget* window, const QWidget* mainWindow) {
    constexpr int kGap = 8;
    QScreen* screen = mainWindow->screen();
    if (screen == nullptr) return;
    // The window's frame is not known before it is shown: the main window's
    // decoration stands in for it.
    const QRect mainFrame = mainWindow->frameGeometry();
    const QRect mainClient = mainWindow->geometry();
    QSize decoration(mainFrame.width() - mainClient.width(), mainFrame.height() - mainClient.height());
    if (decoration.isNull()) decoration = QSize(kAssumedFrameWidth, kAssumedFrameHeight);
    const QSize frameSize = window->size() + decoration;
    if (const std::optional<QRect> placed = PlaceBeside(mainFrame, frameSize, screen->availableGeometry(), kGap)) {
        window->move(placed->topLeft());
    }
}
