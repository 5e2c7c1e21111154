/*
 * Shows a string grid to assistive technology as a table, through Qt's accessibility interfaces.
 * GridAccessible stands for the table and hands out a GridPartAccessible for a cell, header or
 * corner; such a part stores a place and reads the grid when asked. Where the grid shows its cell
 * editor, the editor's own interface takes the place of that cell's part. Headings come from the
 * grid's heading row or from functions kept in a child object of the grid. The child numbering is
 * shared by child(), indexOfChild() and the focus event, so it must change in all of them
 * together.
 */
#include "ui/platform/grid_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "ui/platform/line_edit_accessible.h"
#include "ui/platform/string_grid.h"
#include "ui/platform/text_conversion.h"

namespace {

// The headings of one grid, kept with the grid.
class HeadingsHolder : public QObject {
public:
    // The holder is a child of the grid and is deleted with it. HeadingsOf and SetGridHeadings
    // look it up by this name among the grid's direct children, so no other child may carry the
    // name.
    HeadingsHolder(TStringGrid* grid, GridHeadings given) : QObject(grid), headings(std::move(given)) {
        setObjectName(QStringLiteral("gridHeadings"));
    }
    GridHeadings headings;
};

// The pointer leads into the holder, so it is good only until SetGridHeadings replaces that
// holder. It is null when no headings were given.
const GridHeadings* HeadingsOf(const TStringGrid* grid) {
    auto* holder = grid->findChild<HeadingsHolder*>(QStringLiteral("gridHeadings"), Qt::FindDirectChildrenOnly);
    return holder != nullptr ? &holder->headings : nullptr;
}

// Rows as the view counts them: the heading row is the column header, not a row.
int HeadingRows(const TStringGrid* grid) { return grid->FixedRows() >= 1 ? 1 : 0; }
// At most one fixed row is taken out: a grid of five rows, two of them fixed, has four view rows,
// and its second fixed row is view row 0.
int ViewRows(const TStringGrid* grid) { return grid->RowCount() - HeadingRows(grid); }
int ViewColumns(const TStringGrid* grid) { return grid->ColCount(); }

// The whole text of a cell: the grid draws a long text cut, a reader reads it all.
QString CellText(const TStringGrid* grid, int viewRow, int col) {
    // Cells() counts the heading row, the view does not: with a heading row, view row 0 is grid
    // row 1.
    return QStringFromText(grid->Cells(col, viewRow + HeadingRows(grid)));
}

// A heading row takes precedence even where its cell is empty; the column function is asked only
// in a grid without one. A function left unset counts as no heading.
QString ColumnHeading(const TStringGrid* grid, int col) {
    if (HeadingRows(grid) == 1) return QStringFromText(grid->Cells(col, 0));
    const GridHeadings* headings = HeadingsOf(grid);
    return headings != nullptr && headings->column ? headings->column(col) : QString();
}

// The row function receives the grid's row: with a heading row, view row 2 is asked for as 3.
QString RowHeading(const TStringGrid* grid, int viewRow) {
    const GridHeadings* headings = HeadingsOf(grid);
    return headings != nullptr && headings->row ? headings->row(viewRow + HeadingRows(grid)) : QString();
}

// Where a cell is, in words: its headings, or its column and its row as the
// user counts them ("体重 第2行", "1组 编号 第2个").
QString CellPlace(const TStringGrid* grid, int viewRow, int col) {
    QStringList words;
    const QString row = RowHeading(grid, viewRow);
    if (!row.isEmpty()) words << row;
    const QString column = ColumnHeading(grid, col);
    if (!column.isEmpty()) words << column;
    // The counted row stands in only for a missing row heading and starts at one, so view row 1
    // reads "第2行".
    if (row.isEmpty()) words << QStringLiteral("第%1行").arg(viewRow + 1);
    return words.join(QLatin1Char(' '));
}

bool EditorShown(const TStringGrid* grid) { return grid->CellEditor() != nullptr; }

// Corner is the place where the line of column headers meets the row headers; it is child 0 of the
// table.
enum class PartKind { Cell, ColumnHeader, RowHeader, Corner };

// The child index the view itself uses in the events it sends: a corner,
// then one header cell per column, then per row a row header and its cells.
// A grid of a hundred thousand rows and columns has more places than an
// index can count: those beyond have no index (-1).
int ChildIndex(const TStringGrid* grid, int viewRow, int col) {
    // With three columns a line takes four places: the corner (-1, -1) gives 0, the header of
    // column 0 gives 1, the header of row 0 gives 4, and cell (1, 2) gives 2 * 4 + 2 + 1 = 11. The
    // product is formed in 64 bits because it can exceed an int before the range check below.
    const qint64 index = qint64{viewRow + 1} * (ViewColumns(grid) + 1) + col + 1;
    return index <= std::numeric_limits<int>::max() ? static_cast<int>(index) : -1;
}

class GridAccessible;
GridAccessible* TableOf(const TStringGrid* grid);

// A cell, a header cell or the corner of a grid, by its place; it reads the
// grid whenever asked, so it stays right while the texts change.
class GridPartAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // A coordinate the part does not have is -1: the row of a column header, the column of a row
    // header, both for the corner.
    GridPartAccessible(TStringGrid* grid, PartKind kind, int viewRow, int col)
        : grid_(grid), kind_(kind), row_(viewRow), col_(col) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface && kind_ != PartKind::Corner) {
            // The caller gets a void pointer, so the cast has to pick the table cell base first;
            // the address of the whole object would be read as the wrong base.
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        return nullptr;
    }

    // A part can outlast its place. In a grid shrunk to five view rows, a cell of row 5 turns
    // invalid, since the last row is 4. Headers and the corner pass with -1, yet their other
    // coordinate is still checked against the grid's present size. The methods that read cells or
    // geometry ask this first.
    bool isValid() const override {
        if (grid_ == nullptr) return false;
        const bool rowFits = row_ < ViewRows(grid_) && (row_ >= 0 || kind_ != PartKind::Cell);
        const bool colFits = col_ < ViewColumns(grid_) && (col_ >= 0 || kind_ != PartKind::Cell);
        return rowFits && colFits;
    }
    // A part has no QObject behind it; its parent and window are found through the grid instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ != nullptr ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text type) const override {
        if (!isValid()) return {};
        switch (kind_) {
            case PartKind::Cell:
                if (type == QAccessible::Name || type == QAccessible::Value) {
                    return CellText(grid_, row_, col_);
                }
                if (type == QAccessible::Description) return CellPlace(grid_, row_, col_);
                return {};
            case PartKind::ColumnHeader: return type == QAccessible::Name ? ColumnHeading(grid_, col_) : QString();
            case PartKind::RowHeader: return type == QAccessible::Name ? RowHeading(grid_, row_) : QString();
            case PartKind::Corner: return {};
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        QRect local;
        if (kind_ == PartKind::Cell) {
            // The model counts rows as the view does, so row_ goes in unchanged. visualRect
            // answers in viewport coordinates, while accessibility expects screen coordinates.
            local = grid_->visualRect(grid_->model()->index(row_, col_));
            return QRect(grid_->viewport()->mapToGlobal(local.topLeft()), local.size());
        }
        // Only column headers that are really drawn have a place on the screen. Row headers, the
        // corner and the headings of a hidden header return an empty rectangle.
        QHeaderView* header = grid_->horizontalHeader();
        if (kind_ == PartKind::ColumnHeader && header->isVisible()) {
            local = QRect(header->sectionViewportPosition(col_), 0, header->sectionSize(col_), header->height());
            return QRect(header->viewport()->mapToGlobal(local.topLeft()), local.size());
        }
        return {};
    }

    QAccessible::Role role() const override {
        switch (kind_) {
            case PartKind::Cell: return QAccessible::Cell;
            case PartKind::ColumnHeader: return QAccessible::ColumnHeader;
            case PartKind::RowHeader: return QAccessible::RowHeader;
            case PartKind::Corner: return QAccessible::Pane;
        }
        return QAccessible::Cell;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (kind_ != PartKind::Cell) {
            // Headers drawn nowhere still name their rows and columns.
            if (kind_ != PartKind::ColumnHeader || !grid_->horizontalHeader()->isVisible()) state.invisible = true;
            return state;
        }
        const QModelIndex index = grid_->model()->index(row_, col_);
        const bool current = grid_->currentIndex() == index;
        state.focusable = true;
        // The current cell stays active when the grid loses the keyboard focus, but it is focused
        // only while the grid has it.
        state.focused = current && grid_->hasFocus();
        state.active = current;
        if (grid_->model()->flags(index).testFlag(Qt::ItemIsSelectable)) {
            state.selectable = true;
            state.selected = grid_->selectionModel() != nullptr && grid_->selectionModel()->isSelected(index);
        }
        // A cell scrolled wholly out of the viewport is reported invisible; one that shows in part
        // is not.
        if (!grid_->viewport()->rect().intersects(grid_->visualRect(index))) state.invisible = true;
        return state;
    }

    // Table cell.
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    int columnIndex() const override { return kind_ == PartKind::RowHeader ? -1 : col_; }
    int rowIndex() const override { return kind_ == PartKind::ColumnHeader ? -1 : row_; }
    bool isSelected() const override { return state().selected; }
    // Both header lookups are defined further down, because they need the complete GridAccessible
    // to make the header parts.
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    QAccessibleInterface* table() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }

    const TStringGrid* Grid() const { return grid_.data(); }
    PartKind Kind() const { return kind_; }
    int Row() const { return row_; }
    int Col() const { return col_; }

private:
    // Clears itself when the grid is destroyed, so a part still held by a reader turns invalid and
    // does not reach into a dead widget.
    QPointer<TStringGrid> grid_;
    PartKind kind_;
    int row_;
    int col_;
};

// The grid as a table. Its children are numbered as the view numbers them in
// its own focus and selection events.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(TStringGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // The parts are registered with Qt's cache, not owned as members, so they have to be removed
    // here or they would outlive their table.
    ~GridAccessible() override { ForgetParts(); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // With ten view rows and three columns there are 11 * 4 = 44 children, headers and corner
    // included. The count is formed in 64 bits and capped at the largest int.
    int childCount() const override {
        const qint64 count = qint64{ViewRows(Grid()) + 1} * (ViewColumns(Grid()) + 1);
        return static_cast<int>(std::min<qint64>(count, std::numeric_limits<int>::max()));
    }

    QAccessibleInterface* child(int index) const override {
        // Reverses ChildIndex. With three columns the width is 4, so index 11 gives row 11 / 4 - 1
        // = 1 and column 11 % 4 - 1 = 2, while index 4 gives row 0 and column -1, a row header.
        const int width = ViewColumns(Grid()) + 1;
        if (index < 0 || index >= childCount()) return nullptr;
        const int row = index / width - 1;
        const int col = index % width - 1;
        if (row < 0 && col < 0) return Part(PartKind::Corner, -1, -1);
        if (row < 0) return Part(PartKind::ColumnHeader, -1, col);
        if (col < 0) return Part(PartKind::RowHeader, row, -1);
        return cellAt(row, col);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        // The editor's interface is no GridPartAccessible, so it is recognised by its widget and
        // given the index of the grid's current cell. Row() counts the heading row and is brought
        // back to view rows first.
        if (EditorShown(Grid()) && child->object() == Grid()->CellEditor()) {
            return ChildIndex(Grid(), Grid()->Row() - HeadingRows(Grid()), Grid()->Col());
        }
        auto* part = dynamic_cast<const GridPartAccessible*>(child);
        // A part of another grid, or one whose place no longer exists, has no index here.
        if (part == nullptr || part->Grid() != Grid() || !part->isValid()) return -1;
        return ChildIndex(Grid(), part->Row(), part->Col());
    }

    // The point arrives in screen coordinates and indexAt wants those of the viewport. Going
    // through cellAt makes a hit on the edited cell return the editor.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = Grid()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = Grid()->indexAt(local);
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }

    // Table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    int columnCount() const override { return ViewColumns(Grid()); }
    int rowCount() const override { return ViewRows(Grid()); }
    QString columnDescription(int column) const override { return ColumnHeading(Grid(), column); }
    QString rowDescription(int row) const override { return RowHeading(Grid(), row); }

    QAccessibleInterface* cellAt(int row, int column) const override {
        // The range is checked before Part is reached, since Part would register an interface for
        // whatever place it is given.
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
        // Handing out the editor here keeps child(), childAt() and selectedCells() in agreement,
        // as they get their cells from this method.
        if (EditorShown(Grid()) && row == Grid()->Row() - HeadingRows(Grid()) && column == Grid()->Col()) {
            return QAccessible::queryAccessibleInterface(Grid()->CellEditor());
        }
        return Part(PartKind::Cell, row, column);
    }

    // A grid can hold a hundred thousand rows: the marked block is counted by
    // its ranges, and at most this many of its cells are handed out.
    static constexpr int kMaxListedCells = 10000;

    // A block of two columns and three rows adds 6 without visiting its cells. The count is not
    // cut at kMaxListedCells, so it can be larger than the list selectedCells() returns.
    int selectedCellCount() const override {
        int count = 0;
        for (const QItemSelectionRange& range : Selection()) count += range.width() * range.height();
        return count;
    }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (const QItemSelectionRange& range : Selection()) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                for (int col = range.left(); col <= range.right(); ++col) {
                    // Each cell listed may create and register a part, hence the limit. In a block
                    // of three columns and 5000 rows the list ends after 3333 full rows and one
                    // more cell.
                    if (cells.size() >= kMaxListedCells) return cells;
                    cells.append(cellAt(row, col));
                }
            }
        }
        return cells;
    }
    int selectedColumnCount() const override { return static_cast<int>(selectedColumns().size()); }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    // Qt reports a column here only when all its rows are selected, so a block covering part of a
    // column contributes nothing. Rows are treated the same way below.
    QList<int> selectedColumns() const override {
        QList<int> columns;
        if (Grid()->selectionModel() == nullptr) return columns;
        for (const QModelIndex& index : Grid()->selectionModel()->selectedColumns()) columns.append(index.column());
        return columns;
    }
    QList<int> selectedRows() const override {
        QList<int> rows;
        if (Grid()->selectionModel() == nullptr) return rows;
        for (const QModelIndex& index : Grid()->selectionModel()->selectedRows()) rows.append(index.row());
        return rows;
    }
    bool isColumnSelected(int column) const override {
        return Grid()->selectionModel() != nullptr && Grid()->selectionModel()->isColumnSelected(column, {});
    }
    bool isRowSelected(int row) const override {
        return Grid()->selectionModel() != nullptr && Grid()->selectionModel()->isRowSelected(row, {});
    }
    // The grid marks blocks of cells as the user does, not rows or columns
    // on request.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        // Cells are kept by place: only places that are gone are forgotten,
        // so that a reader holding one learns it is gone.
        switch (event->modelChangeType()) {
            // All parts are dropped, including those whose place still exists; these are made
            // again under new ids when next asked for. Insertions keep the parts, which then read
            // whatever text has moved to their place.
            case QAccessibleTableModelChangeEvent::ModelReset:
            case QAccessibleTableModelChangeEvent::RowsRemoved:
            case QAccessibleTableModelChangeEvent::ColumnsRemoved: ForgetParts(); break;
            default: break;
        }
    }

    // Made once per place and owned by Qt's accessibility cache, which gives
    // them the ids a screen reader refers to.
    QAccessibleInterface* Part(PartKind kind, int row, int col) const {
        const PartKey key{static_cast<int>(kind), row, col};
        if (auto found = parts_.constFind(key); found != parts_.constEnd()) {
            // An id may be remembered although its interface has left the cache. In that case a
            // new part is made and its id overwrites the old entry.
            if (QAccessibleInterface* part = QAccessible::accessibleInterface(found.value())) return part;
        }
        auto* part = new GridPartAccessible(Grid(), kind, row, col);
        // Registering hands the part over to the cache, so it must later go through
        // deleteAccessibleInterface and not a plain delete.
        parts_.insert(key, QAccessible::registerAccessibleInterface(part));
        return part;
    }

private:
    // Equality and hash both take in all three fields; a field added to one belongs in the other
    // too.
    struct PartKey {
        int kind;
        int row;
        int col;
        bool operator==(const PartKey&) const = default;
    };
    friend size_t qHash(const PartKey& key, size_t seed) { return qHashMulti(seed, key.kind, key.row, key.col); }

    // The cast holds because the constructor accepts nothing but a TStringGrid.
    TStringGrid* Grid() const { return static_cast<TStringGrid*>(widget()); }

    QItemSelection Selection() const {
        return Grid()->selectionModel() != nullptr ? Grid()->selectionModel()->selection() : QItemSelection();
    }

    void ForgetParts() {
        // The map is emptied before the first deletion, so the loop walks a list of its own and a
        // call coming back in meanwhile finds no id that is about to die.
        const QHash<PartKey, QAccessible::Id> parts = std::exchange(parts_, {});
        for (QAccessible::Id id : parts) {
            // Qt may already have dropped an interface from its cache, so each id is looked up
            // before it is deleted.
            if (QAccessible::accessibleInterface(id) != nullptr) QAccessible::deleteAccessibleInterface(id);
        }
    }

    // Mutable because the const queries of the table interface fill it as places are asked for.
    mutable QHash<PartKey, QAccessible::Id> parts_;
};

// The const_cast is there only because Qt's query takes a non-const object. The result is null if
// the grid's interface is not a GridAccessible.
GridAccessible* TableOf(const TStringGrid* grid) {
    return dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(const_cast<TStringGrid*>(grid)));
}

QList<QAccessibleInterface*> HeaderCells(const TStringGrid* grid, PartKind kind, int row, int col) {
    GridAccessible* table = TableOf(grid);
    if (table == nullptr) return {};
    const QString heading = kind == PartKind::ColumnHeader ? ColumnHeading(grid, col) : RowHeading(grid, row);
    // A place without a heading gets no header cell, so a reader is not sent to one without a
    // name.
    if (heading.isEmpty()) return {};
    // The coordinate that does not apply becomes -1, as in child(). Cell (4, 2) thus asks for the
    // column header (-1, 2) and receives the same part the table lists as its child.
    return {table->Part(kind, kind == PartKind::ColumnHeader ? -1 : row, kind == PartKind::RowHeader ? -1 : col)};
}

QList<QAccessibleInterface*> GridPartAccessible::columnHeaderCells() const {
    // Headers and the corner have no headers of their own.
    if (!isValid() || kind_ != PartKind::Cell) return {};
    return HeaderCells(grid_, PartKind::ColumnHeader, row_, col_);
}

QList<QAccessibleInterface*> GridPartAccessible::rowHeaderCells() const {
    if (!isValid() || kind_ != PartKind::Cell) return {};
    return HeaderCells(grid_, PartKind::RowHeader, row_, col_);
}

// The cell editor, presented as the editable cell it stands on: the table
// is its parent and counts it among its cells.
class CellEditorAccessible : public LineEditAccessible,
                             public QAccessibleTableCellInterface,
                             public CellEditorIdentity {
public:
    // The column and row noted here are the grid's own, heading row counted, and serve
    // StandsOnItsCell alone. columnIndex and rowIndex ask the grid anew.
    CellEditorAccessible(QLineEdit* editor, TStringGrid* grid)
        : LineEditAccessible(editor, QAccessible::Cell), grid_(grid), col_(grid->Col()), row_(grid->Row()) {}

    // Whether the editor still stands on the cell it stood on when this
    // interface was made.
    bool StandsOnItsCell() const override { return grid_ != nullptr && grid_->Col() == col_ && grid_->Row() == row_; }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        // Other requests go to the line edit's interface, so what it offers as a text field stays
        // available on the cell.
        return LineEditAccessible::interface_cast(type);
    }

    QAccessibleInterface* parent() const override {
        // Without this the parent would follow the widget tree, where the editor sits in the
        // viewport. The base class answers only once the grid is gone.
        if (grid_ != nullptr) return QAccessible::queryAccessibleInterface(grid_.data());
        return LineEditAccessible::parent();
    }

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name) return ShownText();
        // Where the cell is, for readers that cannot ask the table.
        if (type == QAccessible::Description && grid_ != nullptr) return CellPlace(grid_, rowIndex(), columnIndex());
        return LineEditAccessible::text(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = LineEditAccessible::state();
        // The edited cell is reported selected without asking the selection model, in agreement
        // with isSelected().
        state.selectable = true;
        state.selected = true;
        return state;
    }

    // Table cell.
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    int columnIndex() const override { return grid_ != nullptr ? grid_->Col() : -1; }
    // Converted to view rows as for ordinary cells: with a heading row, grid row 1 is row 0 here.
    // Without a grid the answer is -1.
    int rowIndex() const override { return grid_ != nullptr ? grid_->Row() - HeadingRows(grid_) : -1; }
    bool isSelected() const override { return true; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        if (grid_ == nullptr) return {};
        return HeaderCells(grid_, PartKind::ColumnHeader, rowIndex(), columnIndex());
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override {
        if (grid_ == nullptr) return {};
        return HeaderCells(grid_, PartKind::RowHeader, rowIndex(), columnIndex());
    }
    QAccessibleInterface* table() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }

private:
    QPointer<TStringGrid> grid_;
    std::int32_t col_;
    std::int32_t row_;
};

}  // namespace

void SetGridHeadings(TStringGrid& grid, GridHeadings headings) {
    // The former holder goes first, so that a lookup by name can find only the new one. Deleting
    // null is harmless when there was none.
    delete grid.findChild<HeadingsHolder*>(QStringLiteral("gridHeadings"), Qt::FindDirectChildrenOnly);
    new HeadingsHolder(&grid, std::move(headings));
}

QAccessibleInterface* NewGridAccessible(TStringGrid* grid) { return new GridAccessible(grid); }

// The grid must already stand on the edited cell, because the constructor records its current row
// and column.
QAccessibleInterface* NewCellEditorAccessible(QLineEdit* editor, TStringGrid* grid) {
    return new CellEditorAccessible(editor, grid);
}

// Expects a non-null widget and goes up two levels, from the editor to the viewport to the grid.
// The closing comparison rejects widgets sitting in another child of the grid, such as a header.
// Any direct child of the viewport is accepted, whatever its type.
TStringGrid* GridOfEditor(const QWidget* editor) {
    QWidget* viewport = editor->parentWidget();
    if (viewport == nullptr) return nullptr;
    auto* grid = dynamic_cast<TStringGrid*>(viewport->parentWidget());
    return grid != nullptr && grid->viewport() == viewport ? grid : nullptr;
}

namespace {

// The cell editor whose own events are held back while it swaps texts.
}  // namespace

void AnnounceCurrentCell(TStringGrid* grid) {
    // Nothing is sent while no assistive technology is active or while the focus is elsewhere;
    // otherwise a reader would be told of a focus the grid does not have.
    if (!QAccessible::isActive() || !grid->hasFocus()) return;
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid()) return;
    QAccessibleEvent event(grid, QAccessible::Focus);
    // The current index already counts in view rows, so no heading row is taken off. For a place
    // beyond the int range the child is -1, which Qt takes as the grid itself.
    event.setChild(ChildIndex(grid, current.row(), current.column()));
    QAccessible::updateAccessibility(&event);
}
