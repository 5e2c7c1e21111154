#pragma once

#include <QRect>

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
