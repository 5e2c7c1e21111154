#include "ui/platform/label.h"

#include <QEvent>
#include <QPainter>

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TLabel::SetCaption(const std::string& caption) {
    caption_ = QString::fromStdString(caption);
    setText(caption_);  // read by accessibility; the label paints caption_ itself
    if (QWidget* control = buddy()) control->setAccessibleName(caption_);
    AutoSize();
    update();
}

int TLabel::CharacterHeight() const {
    const int pixels = font().pixelSize();
    return pixels > 0 ? pixels : fontMetrics().height();
}

void TLabel::AutoSize() {
    // Aligned labels keep the width their parent gives them.
    const int width = Align == alNone ? fontMetrics().horizontalAdvance(caption_) : this->width();
    resize(width, CharacterHeight());
}

void TLabel::SetFocusControl(QWidget* control) {
    setBuddy(control);
    // Item views and other controls do not look for a buddy label themselves.
    if (control != nullptr) control->setAccessibleName(caption_);
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) AutoSize();
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // Ideographs fill the em box from 0.88 em above the baseline to 0.12 em
    // below it; placing the baseline so keeps them inside the character height
    // although CJK fonts declare a much taller line.
    const int baseline = (CharacterHeight() * 88 + 50) / 100;
    painter.drawText(QPoint(0, baseline), caption_);
}
