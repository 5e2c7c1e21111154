/*
 * Presents menus and their actions to a screen reader as a tree that can be walked both ways. A
 * menu's children are its actions, an action's only child is its submenu, and each step goes
 * through QAccessible::queryAccessibleInterface with the underlying Qt object. An action is no
 * widget and has no place of its own, so an item asks OwnerOf for its menu or bar whenever it
 * needs a window, a rectangle, a parent or a state. Nothing about that owner is stored, since the
 * same action may sit in several menus.
 */
#include "ui/platform/menu_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

#include "ui/platform/key_binding_text.h"

namespace {

// The menu or menu bar the action is an item of: the one on the screen, if any.
QWidget* OwnerOf(const QAction* action) {
    QWidget* first = nullptr;
    // Holders that are neither menu nor menu bar, such as a tool bar, are passed over. For an
    // action in a hidden menu A and a shown menu B the answer is B; with both hidden it is A, the
    // first met.
    for (QObject* holder : action->associatedObjects()) {
        auto* widget = qobject_cast<QWidget*>(holder);
        if (qobject_cast<QMenu*>(holder) == nullptr && qobject_cast<QMenuBar*>(holder) == nullptr) continue;
        if (widget->isVisible()) return widget;
        if (first == nullptr) first = widget;
    }
    return first;
}

// "打开名单(&O)..." is shown as "打开名单(O)...", with O underlined.
QString CaptionWithoutAmpersands(const QString& text) {
    QString caption;
    caption.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A single ampersand only marks the next character and is dropped, also at the end of the
        // text. In "a&&&b" the first two give one ampersand and the third is a mark, so the result
        // is "a&b".
        if (text.at(i) != QLatin1Char('&')) {
            caption += text.at(i);
        } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
            caption += QLatin1Char('&');  // "&&" shows one ampersand
            ++i;
        }
    }
    return caption;
}

class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuItemAccessible(QAction* action) : action_(action) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // An item stops being valid when its action is destroyed, which clears the QPointer, or is
    // taken out of its last menu. Methods that use the owner check this first, because OwnerOf
    // reads the action and may return null.
    bool isValid() const override { return action_ != nullptr && OwnerOf(action_) != nullptr; }
    QObject* object() const override { return action_.data(); }
    QWindow* window() const override {
        QWidget* owner = isValid() ? OwnerOf(action_) : nullptr;
        return owner != nullptr ? owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return isValid() ? QAccessible::queryAccessibleInterface(OwnerOf(action_)) : nullptr;
    }
    int childCount() const override { return Submenu() != nullptr ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && Submenu() != nullptr ? QAccessible::queryAccessibleInterface(Submenu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && Submenu() != nullptr && child->object() == Submenu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* submenu = child(0);
        return submenu != nullptr && submenu->rect().contains(x, y) ? submenu : nullptr;
    }

    QString text(QAccessible::Text type) const override {
        if (!isValid()) return {};
        switch (type) {
            case QAccessible::Name: return CaptionWithoutAmpersands(action_->text());
            case QAccessible::Accelerator: return action_->shortcut().toString(QKeySequence::NativeText);
            case QAccessible::Description:
                // A tool tip equal to the shown caption is left out, so that it is not read twice.
                return action_->toolTip() != CaptionWithoutAmpersands(action_->text()) ? action_->toolTip() : QString();
            default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        QWidget* owner = OwnerOf(action_);
        QRect local;
        if (auto* menu = qobject_cast<QMenu*>(owner)) local = menu->actionGeometry(action_);
        if (auto* bar = qobject_cast<QMenuBar*>(owner)) local = bar->actionGeometry(action_);
        // actionGeometry is relative to the menu or bar, while accessible rectangles are in screen
        // coordinates.
        return QRect(owner->mapToGlobal(local.topLeft()), local.size());
    }

    // A check item is a check box: the desktop's AT-SPI bridge of Qt 6.4
    // passes on no "checkable" state, and a reader says "not checked" only
    // of what it knows can be checked.
    QAccessible::Role role() const override {
        if (action_ == nullptr) return QAccessible::MenuItem;
        if (action_->isSeparator()) return QAccessible::Separator;
        return action_->isCheckable() ? QAccessible::CheckBox : QAccessible::MenuItem;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        QWidget* owner = OwnerOf(action_);
        if (!action_->isVisible() || !owner->isVisible()) state.invisible = true;
        if (!action_->isEnabled()) state.disabled = true;
        state.focusable = !action_->isSeparator();
        auto* menu = qobject_cast<QMenu*>(owner);
        auto* bar = qobject_cast<QMenuBar*>(owner);
        // The keyboard focus is never on an action itself, so the active item of the menu or bar
        // is reported as the focused one.
        if ((menu != nullptr && menu->activeAction() == action_) ||
            (bar != nullptr && bar->activeAction() == action_)) {
            state.focused = true;
            state.hotTracked = true;
        }
        if (action_->isCheckable()) {
            state.checkable = true;
            state.checked = action_->isChecked();
        }
        if (Submenu() != nullptr) {
            state.hasPopup = true;
            state.expandable = true;
            if (Submenu()->isVisible()) {
                state.expanded = true;
            } else {
                state.collapsed = true;
            }
        }
        return state;
    }

    // Actions.
    QStringList actionNames() const override {
        if (!isValid() || action_->isSeparator() || !action_->isEnabled()) return {};
        // An item with a submenu offers to open it instead of being pressed; doAction and
        // keyBindingsForAction go by the same names.
        return {Submenu() != nullptr ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& actionName) override {
        if (!isValid() || !action_->isEnabled()) return;
        QWidget* owner = OwnerOf(action_);
        if (actionName == pressAction()) {
            // The menu goes first, because trigger() runs directly connected handlers before it
            // returns: a dialog opened by one would otherwise appear with the popup still up.
            // Nothing is read after trigger(), as a handler may delete the action.
            if (auto* menu = qobject_cast<QMenu*>(owner)) menu->hide();
            action_->trigger();
        } else if (actionName == showMenuAction()) {
            // A visible menu or bar opens the submenu of the item made active, so no popup
            // position is worked out here.
            if (auto* bar = qobject_cast<QMenuBar*>(owner)) bar->setActiveAction(action_);
            if (auto* menu = qobject_cast<QMenu*>(owner)) menu->setActiveAction(action_);
        }
    }
    QStringList keyBindingsForAction(const QString& actionName) const override {
        if (!isValid() || !actionNames().contains(actionName)) return {};
        return {KeyBindingText(action_->text(), action_->shortcut())};
    }

private:
    QMenu* Submenu() const { return action_ != nullptr ? action_->menu<QMenu*>() : nullptr; }

    QPointer<QAction> action_;
};

// A menu: its items are its actions, in order; a submenu's parent is its
// item, a context menu's the control or window that opened it.
class MenuAccessible : public QAccessibleWidget {
public:
    explicit MenuAccessible(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    // Separators and hidden actions count too, so a child's index is its action's index in child()
    // and indexOfChild() alike; hidden ones report themselves invisible.
    int childCount() const override { return static_cast<int>(Menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAction*> actions = Menu()->actions();
        return index >= 0 && index < actions.size() ? QAccessible::queryAccessibleInterface(actions.at(index))
                                                    : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        auto* action = child != nullptr ? qobject_cast<QAction*>(child->object()) : nullptr;
        return action != nullptr ? static_cast<int>(Menu()->actions().indexOf(action)) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAction* action = Menu()->actionAt(Menu()->mapFromGlobal(QPoint(x, y)));
        return action != nullptr ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }
    QAccessibleInterface* parent() const override {
        // Every QMenu has an action that stands for it, and that action is in another menu or a
        // bar only when this is a submenu. A menu in the menu bar thus gets its item there as
        // parent, while a context menu finds no such holder and falls through to its parent
        // widget.
        QAction* item = Menu()->menuAction();
        for (QObject* holder : item->associatedObjects()) {
            if (holder != Menu() &&
                (qobject_cast<QMenu*>(holder) != nullptr || qobject_cast<QMenuBar*>(holder) != nullptr)) {
                return QAccessible::queryAccessibleInterface(item);
            }
        }
        // A context menu is a window of its own, but belongs to the control
        // or window that opened it and lists it while it is shown.
        if (QWidget* opener = Menu()->parentWidget()) return QAccessible::queryAccessibleInterface(opener);
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name && !Menu()->title().isEmpty()) return CaptionWithoutAmpersands(Menu()->title());
        return QAccessibleWidget::text(type);
    }

private:
    QMenu* Menu() const { return static_cast<QMenu*>(widget()); }
};

}  // namespace

// Each call makes a new object, which the caller owns.
QAccessibleInterface* NewMenuAccessible(QMenu* menu) { return new MenuAccessible(menu); }

QAccessibleInterface* NewMenuItemAccessible(QAction* action) { return new MenuItemAccessible(action); }

// The action must not be null. One that sits only in a tool bar gives false.
bool IsMenuAction(const QAction* action) { return OwnerOf(action) != nullptr; }
