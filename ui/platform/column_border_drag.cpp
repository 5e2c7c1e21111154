/*
 * Watches the mouse events of a table's viewport and turns a press near a column's right edge into
 * a drag. BorderAt does the hit test for both hovering and pressing. A press stores the column,
 * pointer position and width, and later moves hand new widths to the resize_ callback, which has
 * to apply them. A dragged_ of -1 means no drag is running.
 */
#include "ui/platform/column_border_drag.h"

#include <QMouseEvent>
#include <QTableView>
#include <algorithm>
#include <cstdlib>

ColumnBorderDrag::ColumnBorderDrag(QTableView& table, std::function<bool()> active,
                                   std::function<void(int, int)> resize)
    : QObject(&table),
      table_(table),
      viewport_(table.viewport()),
      active_(std::move(active)),
      resize_(std::move(resize)) {
    // Without tracking, Qt sends moves only while a button is held, so the grip cursor could not
    // appear on hover.
    viewport_->setMouseTracking(true);
    viewport_->installEventFilter(this);
}

int ColumnBorderDrag::BorderAt(int x) const {
    const int count = table_.model() != nullptr ? table_.model()->columnCount() : 0;
    if (count == 0) return -1;
    int col = table_.columnAt(x);
    // columnAt gives -1 outside the columns; the nearest outer column is taken, so the last edge
    // can also be gripped from just beyond it.
    if (col < 0) col = x < 0 ? 0 : count - 1;
    const auto rightEdge = [this](int c) { return table_.columnViewportPosition(c) + table_.columnWidth(c); };
    if (std::abs(x - rightEdge(col)) <= kGrip) return col;
    // Just past a line, x already lies in the next column. With columns 50 wide, x = 52 is in
    // column 1, whose edge at 100 is too far, but column 0's edge at 50 is 2 away, so 0 is
    // returned.
    if (col > 0 && std::abs(x - rightEdge(col - 1)) <= kGrip) return col - 1;
    return -1;
}

void ColumnBorderDrag::ShowGripCursor(bool grip) {
    if (grip == gripCursor_) return;
    gripCursor_ = grip;
    if (grip)
        viewport_->setCursor(Qt::SplitHCursor);
    else
        viewport_->unsetCursor();
}

bool ColumnBorderDrag::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse events, and only on the viewport taken at the start: during
    // the table's teardown the viewport still gets others (the grid also
    // removes this filter before it goes).
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Leave: break;
        default: return false;
    }
    if (viewport_.isNull() || watched != viewport_.data()) return false;
    // Asked on every mouse event, so a drag ends without a release once the table stops being
    // active.
    if (!active_()) {
        dragged_ = -1;
        ShowGripCursor(false);
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int x = mouse->position().toPoint().x();
            if (dragged_ >= 0) {
                // Measured from the press, not from the last move, so overshoot does not add up:
                // from width 60 at x = 100, x = 30 gives -10, held at 8, and going back to x = 90
                // gives 50.
                resize_(dragged_, std::max(kMinWidth, dragStartWidth_ + x - dragStartX_));
                return true;
            }
            ShowGripCursor(mouse->buttons() == Qt::NoButton && BorderAt(x) >= 0);
            return false;
        }
        case QEvent::MouseButtonPress:
        // Qt delivers the second press of a quick pair as a double click, which must start a drag
        // too.
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            const int x = mouse->position().toPoint().x();
            const int col = BorderAt(x);
            if (col < 0) return false;
            // On the line: a drag of the column, not a click on a cell.
            dragged_ = col;
            dragStartX_ = x;
            dragStartWidth_ = table_.columnWidth(col);
            ShowGripCursor(true);
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (dragged_ < 0 || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            dragged_ = -1;
            return true;
        case QEvent::Leave:
            if (dragged_ < 0) ShowGripCursor(false);
            return false;
        default: return false;
    }
}
