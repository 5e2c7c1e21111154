#include "ui/platform/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPointer>
#include <vector>

#include "ui/platform/form.h"
#include "ui/platform/panel.h"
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

// A form or a panel: Qt's widget interface, but without hidden children.
class ContainerAccessible : public QAccessibleWidget {
public:
    ContainerAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return static_cast<int>(ShownChildren(widget()).size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = ShownChildren(widget());
        if (index < 0 || index >= shown.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        auto* widget = qobject_cast<QWidget*>(child->object());
        return widget != nullptr ? static_cast<int>(ShownChildren(this->widget()).indexOf(widget)) : -1;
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

TStringGrid* GridOfEditor(const QWidget* editor) {
    QWidget* viewport = editor->parentWidget();
    if (viewport == nullptr) return nullptr;
    auto* grid = dynamic_cast<TStringGrid*>(viewport->parentWidget());
    return grid != nullptr && grid->viewport() == viewport ? grid : nullptr;
}

// A grid's cell editor, presented as the editable cell it stands on: the row
// and column the user sees (the heading row is the column header, the rows
// below it count from the first subject), the cell's heading and its text,
// which can be read, selected and changed. Its parent is the view's own
// interface of that cell, which a reader asks for the cell's place in the
// table; the table itself takes only its own cells as children.
class CellEditorAccessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface,
                             public QAccessibleTableCellInterface {
public:
    CellEditorAccessible(QLineEdit* editor, TStringGrid* grid)
        : QAccessibleWidget(editor, QAccessible::Cell), grid_(grid) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
            case QAccessible::TextInterface: return static_cast<QAccessibleTextInterface*>(this);
            case QAccessible::EditableTextInterface: return static_cast<QAccessibleEditableTextInterface*>(this);
            case QAccessible::TableCellInterface: return static_cast<QAccessibleTableCellInterface*>(this);
            default: return QAccessibleWidget::interface_cast(type);
        }
    }

    QAccessibleInterface* parent() const override {
        if (QAccessibleInterface* cell = ViewCellInterface()) return cell;
        return QAccessible::queryAccessibleInterface(Editor()->parentWidget());
    }

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name || type == QAccessible::Value) return Editor()->text();
        // Where the cell is, for readers that cannot ask the table: its
        // column heading and its row as the user counts it, "体重 第2行".
        if (type == QAccessible::Description && grid_ != nullptr) {
            const QString heading = grid_->model()->headerData(columnIndex(), Qt::Horizontal).toString();
            const QString row = QStringLiteral("第%1行").arg(rowIndex() + 1);
            return heading.isEmpty() ? row : heading + QLatin1Char(' ') + row;
        }
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectable = true;
        state.selected = true;
        return state;
    }

    // Table cell.
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    int columnIndex() const override { return grid_ != nullptr ? grid_->Col() : -1; }
    int rowIndex() const override {
        if (grid_ == nullptr) return -1;
        return grid_->Row() - (grid_->FixedRows() >= 1 ? 1 : 0);
    }
    bool isSelected() const override { return true; }
    // As Qt's cells do, these hand over new interfaces that the caller owns.
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        QAccessibleTableCellInterface* cell = ViewCell();
        return cell != nullptr ? cell->columnHeaderCells() : QList<QAccessibleInterface*>();
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override {
        QAccessibleTableCellInterface* cell = ViewCell();
        return cell != nullptr ? cell->rowHeaderCells() : QList<QAccessibleInterface*>();
    }
    QAccessibleInterface* table() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }

    // Text.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !Editor()->hasSelectedText()) return;
        *startOffset = Editor()->selectionStart();
        *endOffset = *startOffset + static_cast<int>(Editor()->selectedText().size());
    }
    int selectionCount() const override { return Editor()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { Editor()->deselect(); }
    void setSelection(int, int startOffset, int endOffset) override {
        Editor()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return Editor()->cursorPosition(); }
    void setCursorPosition(int position) override { Editor()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        return Editor()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Editor()->text().size()); }
    QRect characterRect(int offset) const override {
        const QString text = Editor()->text();
        if (offset < 0 || offset >= text.size()) return {};
        const QFontMetrics metrics = Editor()->fontMetrics();
        const int left = Editor()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() -
                         metrics.horizontalAdvance(text.left(Editor()->cursorPosition())) +
                         metrics.horizontalAdvance(text.left(offset));
        const QRect local(left, (Editor()->height() - metrics.height()) / 2,
                          metrics.horizontalAdvance(text.at(offset)), metrics.height());
        return QRect(Editor()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Editor()->cursorPositionAt(Editor()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int) override { Editor()->setCursorPosition(startIndex); }
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Editable text: changes go through the editor, so the grid stores them
    // as it stores typing.
    void deleteText(int startOffset, int endOffset) override {
        Editor()->setSelection(startOffset, endOffset - startOffset);
        Editor()->del();
    }
    void insertText(int offset, const QString& text) override {
        Editor()->setCursorPosition(offset);
        Editor()->insert(text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        Editor()->setSelection(startOffset, endOffset - startOffset);
        Editor()->insert(text);
    }

private:
    QLineEdit* Editor() const { return static_cast<QLineEdit*>(widget()); }

    // The view's own interface of the cell under the editor.
    QAccessibleInterface* ViewCellInterface() const {
        QAccessibleInterface* grid = table();
        QAccessibleTableInterface* tableInterface = grid != nullptr ? grid->tableInterface() : nullptr;
        return tableInterface != nullptr ? tableInterface->cellAt(rowIndex(), columnIndex()) : nullptr;
    }
    QAccessibleTableCellInterface* ViewCell() const {
        QAccessibleInterface* cell = ViewCellInterface();
        return cell != nullptr ? cell->tableCellInterface() : nullptr;
    }

    QPointer<TStringGrid> grid_;
};

QAccessibleInterface* LayerAccessibleFactory(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    // Asked once per class up the hierarchy: answer only for the object's own
    // class, so Qt's interfaces stay in charge of everything else.
    if (className != QLatin1String(object->metaObject()->className())) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (dynamic_cast<TForm*>(widget) != nullptr) return new ContainerAccessible(widget, QAccessible::Window);
    if (dynamic_cast<TPanel*>(widget) != nullptr) return new ContainerAccessible(widget, QAccessible::Client);
    if (auto* bar = dynamic_cast<TStatusBar*>(widget)) return new StatusBarAccessible(bar);
    if (auto* editor = qobject_cast<QLineEdit*>(widget)) {
        if (TStringGrid* grid = GridOfEditor(editor)) return new CellEditorAccessible(editor, grid);
    }
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(LayerAccessibleFactory);
}

void AnnouncePanelText(TStatusBar* bar, std::size_t index) {
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* barInterface = QAccessible::queryAccessibleInterface(bar);
    QAccessibleInterface* panel = barInterface != nullptr ? barInterface->child(static_cast<int>(index)) : nullptr;
    if (panel == nullptr) return;
    QAccessibleEvent event(panel, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void AnnounceCellEditor(QLineEdit* editor) {
    if (!QAccessible::isActive() || !editor->hasFocus()) return;
    QAccessibleEvent event(editor, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}
