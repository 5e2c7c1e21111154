#include "ui/platform/context_menu_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTimer>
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

// Opened by key, a menu starts on its first item, as a keyboard user expects
// and a screen reader then tells; a menu opened by the mouse starts on none.
void ActivateFirstItem(QMenu* menu) {
    if (menu->activeAction() != nullptr) return;
    // The item the Down key would reach first.
    const bool disabledToo = menu->style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, menu) != 0;
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && (action->isEnabled() || disabledToo) && !action->isSeparator()) {
            menu->setActiveAction(action);
            return;
        }
    }
}

class ContextMenuKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && openingByKey_) {
            if (auto* menu = qobject_cast<QMenu*>(watched)) {
                openingByKey_ = false;
                // After the menu's own start, which clears its active item.
                QTimer::singleShot(0, menu, [menu] { ActivateFirstItem(menu); });
            }
            return false;
        }
        if (!watched->isWidgetType() || QApplication::activePopupWidget() != nullptr) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier) return false;
            if (widget != QApplication::focusWidget()) return false;  // seen once, by the focus
            OpenByKey(widget);
            return true;
        }
        // The system's own Menu-key menu comes at the mouse pointer: it is
        // opened again where the user works.
        if (event->type() == QEvent::ContextMenu && event->spontaneous() &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            OpenByKey(widget);
            return true;
        }
        return false;
    }

private:
    void OpenByKey(QWidget* target) {
        const QPoint wanted = KeyboardMenuPlace(target);
        // Inside the control, also where a cursor stands on its border.
        const QPoint place(std::clamp(wanted.x(), 0, std::max(0, target->width() - 1)),
                           std::clamp(wanted.y(), 0, std::max(0, target->height() - 1)));
        QContextMenuEvent open(QContextMenuEvent::Keyboard, place, target->mapToGlobal(place), Qt::NoModifier);
        openingByKey_ = true;
        QCoreApplication::sendEvent(target, &open);  // returns once a menu run by exec() has closed
        openingByKey_ = false;
    }

    bool openingByKey_ = false;
};

}  // namespace

void InstallContextMenuKeys() { qApp->installEventFilter(new ContextMenuKeys(qApp)); }
