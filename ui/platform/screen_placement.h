#pragma once

#include <QRect>
#include <optional>

class QWidget;

// Where a window whose frame would cover `frame` goes so that all of it is on
// `available` (a screen less its panels): moved by the least amount, and made
// smaller only when it is larger than the screen.
QRect PlaceOnScreen(const QRect& frame, const QRect& available);

// Moves (and if need be shrinks) a window about to be shown onto the
// available area of the screen its designed position lies on. Where the
// window system has not yet told the frame's size, a usual title bar and
// border are assumed.
void KeepOnScreen(QWidget* window);

// Where a window of `frameSize` (frame included) goes beside the window whose
// frame is `mainFrame`, `gap` pixels apart, with their tops level where the
// screen allows: to its right, or else to its left. Empty when neither side of
// `available` has room for all of it.
std::optional<QRect> PlaceBeside(const QRect& mainFrame, const QSize& frameSize, const QRect& available, int gap);

// Moves `window`, about to be shown, beside `mainWindow` on the latter's
// screen when there is room; otherwise leaves it where it is.
void ShowBeside(QWidget* window, const QWidget* mainWindow);
