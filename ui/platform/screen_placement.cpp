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
    const int left = std::clamp(frame.left(), available.left(), available.left() + available.width() - width);
    const int top = std::clamp(frame.top(), available.top(), available.top() + available.height() - height);
    return QRect(left, top, width, height);
}

void KeepOnScreen(QWidget* window) {
    QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (frame == client) frame.adjust(0, 0, kAssumedFrameWidth, kAssumedFrameHeight);
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr) screen = window->screen();
    if (screen == nullptr) return;
    const QRect placed = PlaceOnScreen(frame, screen->availableGeometry());
    if (placed == frame) return;
    if (placed.size() != frame.size()) {
        window->resize(client.width() - (frame.width() - placed.width()),
                       client.height() - (frame.height() - placed.height()));
    }
    window->move(placed.topLeft());
}
