/*
 * Implements the top-level window: its client area below an optional menu bar, the layout of
 * aligned children, and the show and exit events. The menu bar's height is kept as the top
 * contents margin, from which ClientRect, SetBounds and Realign all work. Showing and resizing
 * both lead to Realign, while application-wide focus changes arrive in FocusMoved.
 */
#include "ui/platform/form.h"

#include <QApplication>
#include <QMenuBar>
#include <QResizeEvent>
#include <QShowEvent>

#include "ui/platform/control.h"
#include "ui/platform/event_handlers.h"
#include "ui/platform/message_boxes.h"
#include "ui/platform/screen_placement.h"

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    // The window's background is the button face, like the panels on it.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    MarkAsBoxOwner(this);
    focusTracking_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) { FocusMoved(from, to); });
}

// The focus moves while the base widget tears the window down; by then this
// part of the window is gone and must not be called.
TForm::~TForm() {
    // Disconnected before OnDestroy, so focus changes the handler causes no longer reach
    // FocusMoved.
    disconnect(focusTracking_);
    if (OnDestroy) OnDestroy(this);
}

void TForm::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

std::string TForm::Caption() const { return windowTitle().toStdString(); }

void TForm::SetBounds(int left, int top, int clientWidth, int clientHeight) {
    // The sizes are those of the client area, so the menu bar's margin is added to the height.
    resize(clientWidth, clientHeight + contentsMargins().top());
    move(left, top);
}

void TForm::SetTabOrder(const std::vector<QWidget*>& stops) {
    for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
    firstTabStop_ = stops.empty() ? nullptr : stops.front();
}

void TForm::Show() { show(); }

void TForm::Close() { close(); }

QRect TForm::ClientRect() const { return contentsRect(); }

void TForm::Realign() {
    if (menuBar_ != nullptr) menuBar_->setGeometry(0, 0, width(), contentsMargins().top());
    ArrangeAlignedChildren(this, ClientRect());
}

void TForm::SetMenuBar(QMenuBar* bar) {
    // Taken before the margin changes, so the client area keeps its size: 400 x 300 with a bar 25
    // high makes the window 400 x 325.
    const QSize client = ClientRect().size();
    menuBar_ = bar;
    bar->setParent(this);
    const int barHeight = bar->sizeHint().height();
    setContentsMargins(0, barHeight, 0, 0);
    // Children placed so far move down with the client area.
    for (QObject* object : children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget != nullptr && widget != bar && !widget->isWindow())
            widget->move(widget->pos() + QPoint(0, barHeight));
    }
    resize(client.width(), client.height() + barHeight);
    bar->show();
    // A hidden window gets its resize event only when shown, so the layout is done here as well.
    Realign();
}

void TForm::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, such as on restoring a minimised
    // window, and must not fire OnShow again.
    if (!event->spontaneous()) {
        // Runs before placement and layout, so both work with whatever the handler has changed.
        if (OnShow && EventHandlersLive()) RunGuarded([this] { OnShow(this); });
        if (!placedOnScreen_) {
            placedOnScreen_ = true;
            KeepOnScreen(this);
        }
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
    // Either side is null when the focus enters or leaves the application, and that is no exit
    // from a control.
    if (from == nullptr || to == nullptr || from->window() != this || to->window() != this) return;
    TControl* losing = OwningControl(from);
    TControl* gaining = OwningControl(to);
    if (losing == gaining) return;
    QWidget* receiving = gaining != nullptr ? gaining->Widget() : to;
    // Goes outward from the control losing the focus and fires OnExit on each, up to the first
    // that contains the receiving widget. From a box in one panel to a box in another, the box
    // exits first, then its panel.
    for (TControl* control = losing; control != nullptr;) {
        QWidget* widget = control->Widget();
        if (widget == nullptr || widget == this || widget->isAncestorOf(receiving)) break;
        if (control->OnExit && EventHandlersLive()) RunGuarded([control] { control->OnExit(control->Widget()); });
        QWidget* parent = widget->parentWidget();
        control = parent != nullptr && parent != this ? OwningControl(parent) : nullptr;
    }
}
