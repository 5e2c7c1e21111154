/*
 * Draws text panels side by side and repaints them when their texts change. SetText() stores a
 * text and asks for an update of that panel's area; paintEvent() then draws the bar, clears the
 * panels' marks and compares the texts with those of the paint before, so that a change is
 * announced when it is drawn. Several changes of a panel between two paints thus give one
 * announcement at most.
 */
#include "ui/platform/status_bar.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QSizeGrip>
#include <algorithm>

#include "ui/platform/accessible_events.h"

namespace {
constexpr int kPanelGap = 2;
constexpr int kTextInset = 3;
}  // namespace

bool TStatusPanel::SetText(const std::string& text) {
    if (text == text_) return false;
    text_ = text;
    // One mark is enough until the bar is painted again.
    if (markedForPaint_) return true;
    markedForPaint_ = true;
    for (std::size_t i = 0; i < bar_->PanelCount(); ++i) {
        if (bar_->Panel(i) == this) bar_->update(bar_->PanelRect(i));
    }
    return true;
}

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent), grip_(new QSizeGrip(this)) {
    setFocusPolicy(Qt::NoFocus);
    grip_->resize(grip_->sizeHint());
}

TStatusPanel* TStatusBar::AddPanel() {
    panels_.push_back(std::make_unique<TStatusPanel>(this));
    update();
    return panels_.back().get();
}

// Each panel starts a gap after the one before: with widths 50 and 80 the second starts at 52. The
// last ignores its Width, and a bar too narrow for it gives an empty rectangle, not a negative
// one. index must be below PanelCount().
QRect TStatusBar::PanelRect(std::size_t index) const {
    int left = 0;
    for (std::size_t i = 0; i < index; ++i) left += panels_[i]->Width + kPanelGap;
    const bool last = index + 1 == panels_.size();
    const int right = last ? width() : left + panels_[index]->Width;
    return QRect(left, kPanelGap, std::max(0, right - left), std::max(0, height() - kPanelGap));
}

void TStatusBar::paintEvent(QPaintEvent*) {
    ++paintCount_;
    // A mark left set would make the next SetText() skip its update().
    for (auto& panel : panels_) panel->markedForPaint_ = false;
    const std::vector<std::string> paintedBefore = std::move(paintedTexts_);
    paintedTexts_.clear();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::WindowText));
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        const QRect r = PanelRect(i);
        qDrawShadePanel(&painter, r, palette(), true, 1);
        Qt::Alignment alignment = Qt::AlignVCenter;
        switch (panels_[i]->Alignment) {
            case taCenter: alignment |= Qt::AlignHCenter; break;
            case taRightJustify: alignment |= Qt::AlignRight; break;
            default: alignment |= Qt::AlignLeft; break;
        }
        paintedTexts_.push_back(panels_[i]->Text());
        painter.drawText(r.adjusted(kTextInset, 0, -kTextInset, 0), alignment | Qt::TextSingleLine,
                         QString::fromStdString(panels_[i]->Text()));
    }
    // What the user now sees changed: a screen reader hears it too. The
    // first paint shows the initial texts, which are read with the window.
    for (std::size_t i = 0; i < paintedTexts_.size() && i < paintedBefore.size(); ++i) {
        // A panel added since the last paint has no text to compare and is passed over.
        if (paintedTexts_[i] != paintedBefore[i]) AnnouncePanelText(this, i);
    }
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    grip_->move(width() - grip_->width(), height() - grip_->height());
}
