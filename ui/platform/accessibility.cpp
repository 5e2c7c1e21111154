#include "ui/platform/accessibility.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "ui/platform/context_menu_keys.h"
#include "ui/platform/form.h"
#include "ui/platform/grid_accessible.h"
#include "ui/platform/line_edit_accessible.h"
#include "ui/platform/menu_accessible.h"
#include "ui/platform/panel.h"
#include "ui/platform/popup_menus.h"
#include "ui/platform/status_bar.h"
#include "ui/platform/string_grid.h"

namespace {

// The child widgets a screen reader should see: those shown with their parent.
QList<QWidget*> ShownChildren(const QWidget* parent) {
    QList<QWidget*> shown;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child != nullptr && !child->isWindow() && child->isVisibleTo(parent)) shown.append(child);
    }
    return shown;
}

// A form or a panel: Qt's widget interface, but without hidden children,
// and with the context menu it opened while that is on the screen.
class ContainerAccessible : public QAccessibleWidget {
public:
    ContainerAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = Children();
        if (index < 0 || index >= shown.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        auto* widget = qobject_cast<QWidget*>(child->object());
        return widget != nullptr ? static_cast<int>(Children().indexOf(widget)) : -1;
    }

private:
    QList<QWidget*> Children() const {
        QList<QWidget*> children = ShownChildren(widget());
        for (QMenu* menu : ShownPopupMenus(widget())) children.append(menu);
        return children;
    }
};

// One panel of a status bar: a static text, drawn by the bar.
class StatusPanelAccessible : public QAccessibleInterface {
public:
    StatusPanelAccessible(TStatusBar* bar, std::size_t index) : bar_(bar), index_(index) {}

    bool isValid() const override { return bar_ != nullptr && index_ < bar_->PanelCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ != nullptr ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text type) const override {
        if (!isValid() || (type != QAccessible::Name && type != QAccessible::Value)) return {};
        return QString::fromStdString(bar_->Panel(index_)->Text());
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = bar_->PanelRect(index_);
        return QRect(bar_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        if (!isValid() || !bar_->isVisible()) state.invisible = true;
        return state;
    }

private:
    QPointer<TStatusBar> bar_;
    std::size_t index_;
};

// The status bar: its panels first, then its own child widgets (the size grip).
class StatusBarAccessible : public ContainerAccessible {
public:
    explicit StatusBarAccessible(TStatusBar* bar) : ContainerAccessible(bar, QAccessible::StatusBar) {}

    int childCount() const override { return PanelCount() + ContainerAccessible::childCount(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0) return nullptr;
        if (index < PanelCount()) return Panel(static_cast<std::size_t>(index));
        return ContainerAccessible::child(index - PanelCount());
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < panels_.size(); ++i) {
            if (panels_[i] == child) return static_cast<int>(i);
        }
        const int widgetIndex = ContainerAccessible::indexOfChild(child);
        return widgetIndex < 0 ? -1 : PanelCount() + widgetIndex;
    }

private:
    TStatusBar* Bar() const { return static_cast<TStatusBar*>(widget()); }
    int PanelCount() const { return static_cast<int>(Bar()->PanelCount()); }

    // Made once per panel and owned by Qt's accessibility cache, which gives
    // them the ids a screen reader refers to; they outlive the bar harmlessly
    // (invalid once it is gone).
    QAccessibleInterface* Panel(std::size_t index) const {
        while (panels_.size() <= index) {
            auto* panel = new StatusPanelAccessible(Bar(), panels_.size());
            QAccessible::registerAccessibleInterface(panel);
            panels_.push_back(panel);
        }
        return panels_[index];
    }

    mutable std::vector<QAccessibleInterface*> panels_;
};

bool IsPartOfCompoundControl(const QLineEdit* edit) {
    const QWidget* parent = edit->parentWidget();
    return parent != nullptr && (qobject_cast<const QAbstractSpinBox*>(parent) != nullptr ||
                                 qobject_cast<const QComboBox*>(parent) != nullptr);
}

QAccessibleInterface* LayerAccessibleFactory(const QString& className, QObject* object) {
    if (object == nullptr) return nullptr;
    // Asked once per class up the hierarchy: answer only for the object's own
    // class, so Qt's interfaces stay in charge of everything else.
    if (className != QLatin1String(object->metaObject()->className())) return nullptr;
    if (auto* action = qobject_cast<QAction*>(object)) {
        return IsMenuAction(action) ? NewMenuItemAccessible(action) : nullptr;
    }
    if (!object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (dynamic_cast<TForm*>(widget) != nullptr) return new ContainerAccessible(widget, QAccessible::Window);
    if (dynamic_cast<TPanel*>(widget) != nullptr) return new ContainerAccessible(widget, QAccessible::Client);
    if (auto* bar = dynamic_cast<TStatusBar*>(widget)) return new StatusBarAccessible(bar);
    if (auto* grid = dynamic_cast<TStringGrid*>(widget)) return NewGridAccessible(grid);
    if (auto* menu = qobject_cast<QMenu*>(widget)) return NewMenuAccessible(menu);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        if (TStringGrid* grid = GridOfEditor(edit)) return NewCellEditorAccessible(edit, grid);
        // Spin boxes and combo boxes present their edit part themselves.
        if (!IsPartOfCompoundControl(edit)) return new LineEditAccessible(edit);
    }
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(LayerAccessibleFactory);
    InstallContextMenuKeys();
    // A grid without a cell editor takes the focus itself: after Qt has told
    // of the table, tell of its current cell, so that the cell is spoken.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        auto* grid = dynamic_cast<TStringGrid*>(now);
        if (grid == nullptr) return;
        QTimer::singleShot(0, grid, [grid] { AnnounceCurrentCell(grid); });
    });
}
