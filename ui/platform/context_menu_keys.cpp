#include "ui/platform/context_menu_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace {

// Where a menu opened by key belongs inside `widget`, in its coordinates.
QPoint KeyboardMenuPlace(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().bottomLeft();
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(widget); view != nullptr && view->currentIndex().isValid()) {
        const QRect cell = view->visualRect(view->currentIndex());
        if (view->viewport()->rect().intersects(cell)) {
            return view->viewport()->mapTo(view, cell.center());
        }
    }
    return widget->rect().center();
}

void OpenContextMenuByKey(QWidget* target) {
    const QPoint wanted = KeyboardMenuPlace(target);
    // Inside the control, also where a cursor stands on its border.
    const QPoint place(std::clamp(wanted.x(), 0, std::max(0, target->width() - 1)),
                       std::clamp(wanted.y(), 0, std::max(0, target->height() - 1)));
    QContextMenuEvent event(QContextMenuEvent::Keyboard, place, target->mapToGlobal(place), Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

class ContextMenuKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType() || QApplication::activePopupWidget() != nullptr) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier) return false;
            if (widget != QApplication::focusWidget()) return false;  // seen once, by the focus
            OpenContextMenuByKey(widget);
            return true;
        }
        // The system's own Menu-key menu comes at the mouse pointer: it is
        // opened again where the user works.
        if (event->type() == QEvent::ContextMenu && event->spontaneous() &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            OpenContextMenuByKey(widget);
            return true;
        }
        return false;
    }
};

}  // namespace

void InstallContextMenuKeys() { qApp->installEventFilter(new ContextMenuKeys(qApp)); }
