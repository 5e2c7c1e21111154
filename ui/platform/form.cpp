#include "ui/platform/form.h"

#include <QApplication>
#include <QResizeEvent>
#include <QShowEvent>

#include "ui/platform/application.h"
#include "ui/platform/control.h"

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    // The window's background is the button face, like the panels on it.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    focusTracking_ = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget* from, QWidget* to) { FocusMoved(from, to); });
}

// The focus moves while the base widget tears the window down; by then this
// part of the window is gone and must not be called.
TForm::~TForm() { disconnect(focusTracking_); }

void TForm::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

std::string TForm::Caption() const { return windowTitle().toStdString(); }

void TForm::SetBounds(int left, int top, int clientWidth, int clientHeight) {
    resize(clientWidth, clientHeight);
    move(left, top);
}

void TForm::SetTabOrder(const std::vector<QWidget*>& stops) {
    for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
    firstTabStop_ = stops.empty() ? nullptr : stops.front();
}

void TForm::Show() { show(); }

void TForm::Close() { close(); }

void TForm::Realign() { ArrangeAlignedChildren(this, rect()); }

void TForm::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        if (OnShow && Application != nullptr) Application->RunHandler([this] { OnShow(this); });
        Realign();
        // Given before the window is active, so activation lands on it.
        if (!firstFocusGiven_ && firstTabStop_ != nullptr) {
            firstFocusGiven_ = true;
            firstTabStop_->setFocus(Qt::OtherFocusReason);
        }
    }
    QWidget::showEvent(event);
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Realign();
}

void TForm::FocusMoved(QWidget* from, QWidget* to) {
    if (from == nullptr || to == nullptr || from->window() != this || to->window() != this) return;
    TControl* losing = OwningControl(from);
    TControl* gaining = OwningControl(to);
    if (losing == gaining) return;
    QWidget* receiving = gaining != nullptr ? gaining->Widget() : to;
    for (TControl* control = losing; control != nullptr;) {
        QWidget* widget = control->Widget();
        if (widget == nullptr || widget == this || widget->isAncestorOf(receiving)) break;
        if (control->OnExit && Application != nullptr) {
            Application->RunHandler([control] { control->OnExit(control->Widget()); });
        }
        QWidget* parent = widget->parentWidget();
        control = parent != nullptr && parent != this ? OwningControl(parent) : nullptr;
    }
}
