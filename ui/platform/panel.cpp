/*
 * Paints a panel from the outside in: background, outer bevel, inner bevel, then the caption in
 * what is left. ClientRect works out the same inner area by arithmetic, and each resize lays the
 * aligned children out in it, so its insets must agree with what DrawBevel draws.
 */
#include "ui/platform/panel.h"

#include <QPainter>

namespace {

void DrawBevel(QPainter& painter, QRect& rect, TBevelCut cut, int width, const QPalette& palette) {
    if (cut == bvNone) return;
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor topLeft = cut == bvRaised ? light : dark;
    const QColor bottomRight = cut == bvRaised ? dark : light;
    for (int i = 0; i < width; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        // Drawn second, so this colour takes the two corners both pairs of lines share.
        painter.setPen(bottomRight);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        // The caller's rectangle shrinks with each ring, which puts the next bevel inside this
        // one: two bevels of width 2 leave it 4 pixels smaller on every side.
        rect.adjust(1, 1, -1, -1);
    }
}

}  // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::SetCaption(const std::string& caption) {
    caption_ = QString::fromStdString(caption);
    update();
}

QRect TPanel::ClientRect() const {
    int inset = 0;
    if (BevelOuter != bvNone) inset += BevelWidth;
    if (BevelInner != bvNone) inset += BevelWidth;
    return rect().adjusted(inset, inset, -inset, -inset);
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    QRect r = rect();
    DrawBevel(painter, r, BevelOuter, BevelWidth, palette());
    DrawBevel(painter, r, BevelInner, BevelWidth, palette());
    if (!caption_.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(r, Qt::AlignCenter, caption_);
    }
}

void TPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeAlignedChildren(this, ClientRect());
}
