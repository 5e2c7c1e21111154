/*
 * Shows a store of UTF-8 texts as a Qt table with fixed rows and columns, a current cell and one
 * line edit laid over that cell. GridModel reads the counts and texts straight from the grid, so
 * changes of them go through its bracketing methods or are told by CellChanged(). Callers use
 * store rows, where the heading is row 0, while Qt's indexes start below it; IndexOf() and
 * HeaderRows() convert. Moves by the program run through MoveCurrent() and moves by the user
 * arrive in currentChanged(); both place and load the editor. Typed text goes straight into the
 * store.
 */
#include "ui/platform/string_grid.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

#include "ui/platform/accessible_events.h"
#include "ui/platform/cell_editor_move.h"
#include "ui/platform/cell_editor_selection.h"
#include "ui/platform/column_border_drag.h"
#include "ui/platform/edit_length_guard.h"
#include "ui/platform/grid_cell_delegate.h"
#include "ui/platform/text_conversion.h"
#include "ui/platform/text_fit.h"

namespace {

// The heading's height is always the grid's row height, so its size hint need
// not measure the captions: Qt measures them in bold, which would load the
// bold face of the grid's font at start for nothing.
class FixedHeightHeading : public QHeaderView {
public:
    explicit FixedHeightHeading(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    QSize sizeHint() const override { return {length(), height()}; }
};

}  // namespace

// Presents the grid's store to the view: the first fixed row as the heading
// (the horizontal header), everything else as model cells.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(TStringGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    int rowCount(const QModelIndex& parent) const override {
        // The heading is not a model row: 10 rows with a heading give 9 here. A valid parent has
        // no children, as in a flat table.
        return parent.isValid() ? 0 : grid_->rowCount_ - grid_->HeaderRows();
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_->colCount_; }

    QVariant data(const QModelIndex& index, int role) const override {
        const std::int32_t col = index.column();
        // With a heading, model row 0 is store row 1; without one they are the same.
        const std::int32_t row = index.row() + grid_->HeaderRows();
        switch (role) {
            case Qt::DisplayRole: return ShownCellText(grid_->store_.Get(col, row));
            case Qt::BackgroundRole:
                if (grid_->IsFixed(col, row)) return grid_->palette().button();
                return {};
            case Qt::ForegroundRole: return grid_->palette().windowText();
            case Qt::ToolTipRole: {
                const QString clipped = grid_->CellToolTip(col, row);
                return clipped.isEmpty() ? QVariant() : QVariant(clipped);
            }
            default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || grid_->HeaderRows() != 1) return {};
        if (role == Qt::DisplayRole) return ShownCellText(grid_->store_.Get(section, 0));
        if (role == Qt::ToolTipRole) {
            const QString clipped = grid_->CellToolTip(section, 0);
            return clipped.isEmpty() ? QVariant() : QVariant(clipped);
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (grid_->IsFixed(index.column(), index.row() + grid_->HeaderRows())) return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    void CellChanged(std::int32_t col, std::int32_t row) {
        // While notices are held, the block grows to the smallest rectangle around the changed
        // cells: (1, 2) and (4, 6) as column and row give columns 1 to 4 and rows 2 to 6, cells
        // between them included. Cells beyond the counts are taken in too, since ReleaseChanges()
        // clips.
        if (holding_ > 0) {
            held_.left = std::min(held_.left, col);
            held_.right = std::max(held_.right, col);
            held_.top = std::min(held_.top, row);
            held_.bottom = std::max(held_.bottom, row);
            return;
        }
        const int shownRow = row - grid_->HeaderRows();
        // A cell outside the counts has no index in the view, so nothing is told.
        if (col >= grid_->colCount_ || row >= grid_->rowCount_) return;
        if (shownRow < 0) {
            emit headerDataChanged(Qt::Horizontal, col, col);
            return;
        }
        const QModelIndex cell = index(shownRow, col);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }

    void AreaChanged() {
        if (rowCount({}) > 0 && columnCount({}) > 0) {
            emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1), {Qt::DisplayRole});
        }
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, grid_->colCount_ - 1));
    }

    // Brackets a change of the row count from `before` to `after` shown rows.
    template <class Change>
    void ChangeRows(int before, int after, Change change) {
        // Rows come and go at the end: from 3 to 5 inserts rows 3 and 4, from 5 to 3 removes them.
        // Qt needs the begin call while the counts still have their old values, so `change` runs
        // between the two calls. Equal counts run `change` with no notice.
        if (after > before) beginInsertRows({}, before, after - 1);
        if (after < before) beginRemoveRows({}, after, before - 1);
        change();
        if (after > before) endInsertRows();
        if (after < before) endRemoveRows();
    }
    template <class Change>
    void ChangeColumns(int before, int after, Change change) {
        if (after > before) beginInsertColumns({}, before, after - 1);
        if (after < before) beginRemoveColumns({}, after, before - 1);
        change();
        if (after > before) endInsertColumns();
        if (after < before) endRemoveColumns();
    }
    template <class Change>
    void Reset(Change change) {
        // A reset drops the view's current index and selection, so the caller has to set the
        // current cell again, as ChangeFixed() does.
        beginResetModel();
        change();
        endResetModel();
    }

    // Between HoldChanges and the matching ReleaseChanges the cells changed
    // are told as one block at the end, clipped to the counts of that moment.
    void HoldChanges() { ++holding_; }
    void ReleaseChanges() {
        // Pairs nest, and the outermost release sends the notice; a release without a hold does
        // nothing.
        if (holding_ == 0 || --holding_ > 0) return;
        const Block held = held_;
        held_ = kNothingHeld;
        const std::int32_t right = std::min(held.right, grid_->colCount_ - 1);
        const std::int32_t bottom = std::min(held.bottom, grid_->rowCount_ - 1);
        // True for kNothingHeld as well, whose left is the largest number and whose right is -1.
        if (held.left > right || held.top > bottom) return;
        const std::int32_t headerRows = grid_->HeaderRows();
        // A block can span heading and cells and then needs both signals: store rows 0 to 3 with a
        // heading tell the heading and model rows 0 to 2.
        if (held.top < headerRows) emit headerDataChanged(Qt::Horizontal, held.left, right);
        const std::int32_t top = std::max(held.top, headerRows);
        if (top <= bottom) {
            emit dataChanged(index(top - headerRows, held.left), index(bottom - headerRows, right), {Qt::DisplayRole});
        }
    }

private:
    struct Block {
        std::int32_t left, top, right, bottom;
    };
    // The first cell held is below these minimums and above these maximums, so min and max take
    // its column and row without a special case.
    static constexpr Block kNothingHeld{std::numeric_limits<std::int32_t>::max(),
                                        std::numeric_limits<std::int32_t>::max(), -1, -1};
    TStringGrid* grid_;
    int holding_ = 0;
    Block held_ = kNothingHeld;
};

TStringGrid::TStringGrid(QWidget* parent)
    : QTableView(parent),
      model_(new GridModel(this)),
      cellDelegate_(new GridCellDelegate(this)),
      editor_(new QLineEdit(viewport())) {
    setHorizontalHeader(new FixedHeightHeading(this));
    verticalHeader()->hide();  // before the model, which would have it measure its numbers
    setModel(model_);
    setItemDelegate(cellDelegate_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    QHeaderView* heading = horizontalHeader();
    heading->setMinimumSectionSize(0);
    heading->setSectionsClickable(false);
    heading->setSectionResizeMode(QHeaderView::Fixed);  // widths are the program's, not dragged
    heading->setHighlightSections(false);
    heading->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heading->setDefaultSectionSize(defaultColWidth_);
    heading->setFixedHeight(defaultRowHeight_);
    connect(heading, &QHeaderView::sectionResized, this, [this] { PlaceEditor(); });
    // Takes care of dragged column borders when there is no heading; with one, SetOptions() makes
    // the heading's own sections draggable.
    columnDrag_ = new ColumnBorderDrag(
        *this, [this] { return (options_ & goColSizing) != 0 && HeaderRows() == 0; },
        [this](int col, int width) { SetColWidth(col, width); });

    editor_->setFrame(false);
    GuardEditLength(*editor_);
    editor_->hide();
    editor_->installEventFilter(this);
    new KeepSelectionOnActivation(editor_);
    // textEdited comes from the user's typing and not from setText(), so LoadEditor() does not
    // write back. OnEditText runs before the store changes and can still read the old text.
    // SetCells() would not do here: it reloads the editor and selects all of it, so the next key
    // would replace what was typed.
    connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (OnEditText) OnEditText(curCol_, curRow_);
        store_.Set(curCol_, curRow_, TextFromQString(text));
        model_->CellChanged(curCol_, curRow_);
    });
    SetOptions(options_);
    ShowCurrent();
}

TStringGrid::~TStringGrid() {
    // Its filter asks the grid, which the viewport's last events during the
    // teardown below would find half gone.
    delete columnDrag_;
}

std::string TStringGrid::Cells(std::int32_t col, std::int32_t row) const { return store_.Get(col, row); }

void TStringGrid::SetCells(std::int32_t col, std::int32_t row, std::string_view text) {
    store_.Set(col, row, text);
    model_->CellChanged(col, row);
    // Writing to the current cell replaces what stands in the editor, its cursor and its
    // selection.
    if (col == curCol_ && row == curRow_ && editor_->isVisible()) LoadEditor();
}

void TStringGrid::HoldCellNotices() { model_->HoldChanges(); }

void TStringGrid::ReleaseCellNotices() { model_->ReleaseChanges(); }

void TStringGrid::ClearShownCells() {
    store_.EraseArea(colCount_, rowCount_);
    model_->AreaChanged();
    if (editor_->isVisible()) LoadEditor();
}

void TStringGrid::SetRowCount(std::int32_t count) {
    count = std::clamp(count, 1, kMaxCount);
    if (count == rowCount_) return;
    // At least one row stays unfixed: 2 fixed rows and a count of 2 leave 1 fixed. This comes
    // before the rows are counted, because it can take the heading away and so change
    // HeaderRows().
    if (count <= fixedRows_) ChangeFixed(fixedCols_, count - 1);
    // Decided before the view, which moves its own current index, is told.
    const std::int32_t targetCol = curCol_;
    const std::int32_t targetRow = std::min(curRow_, count - 1);
    const int before = rowCount_ - HeaderRows();
    const int after = count - HeaderRows();
    model_->ChangeRows(before, after, [&] { rowCount_ = count; });
    MoveCurrent(targetCol, targetRow);
}

void TStringGrid::SetColCount(std::int32_t count) {
    count = std::clamp(count, 1, kMaxCount);
    if (count == colCount_) return;
    if (count <= fixedCols_) ChangeFixed(count - 1, fixedRows_);
    // Removing columns can make the view choose another current index, which currentChanged()
    // writes into curCol_; the targets are therefore taken first and set again by MoveCurrent().
    const std::int32_t targetCol = std::min(curCol_, count - 1);
    const std::int32_t targetRow = curRow_;
    model_->ChangeColumns(colCount_, count, [&] { colCount_ = count; });
    MoveCurrent(targetCol, targetRow);
}

void TStringGrid::SetFixedRows(std::int32_t count) {
    // The current cell needs a place outside the fixed rows, so one row at least must be left.
    if (count < 0 || count >= rowCount_) throw std::out_of_range("Fixed row count must be less than row count");
    ChangeFixed(fixedCols_, count);
}

void TStringGrid::SetFixedCols(std::int32_t count) {
    if (count < 0 || count >= colCount_) throw std::out_of_range("Fixed column count must be less than column count");
    ChangeFixed(count, fixedRows_);
}

void TStringGrid::ChangeFixed(std::int32_t fixedCols, std::int32_t fixedRows) {
    // Whether the heading row exists changes the row mapping: rebuild the view,
    // keeping the column widths.
    std::vector<int> widths(static_cast<std::size_t>(colCount_));
    for (std::int32_t c = 0; c < colCount_; ++c) widths[static_cast<std::size_t>(c)] = ColWidth(c);
    model_->Reset([&] {
        fixedCols_ = fixedCols;
        fixedRows_ = fixedRows;
    });
    horizontalHeader()->setVisible(HeaderRows() == 1);
    for (std::int32_t c = 0; c < colCount_; ++c) SetColWidth(c, widths[static_cast<std::size_t>(c)]);
    // The old current cell may now be fixed, so the first cell that is not fixed becomes current.
    MoveCurrent(fixedCols_, fixedRows_);
}

void TStringGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = width;
    QHeaderView* heading = horizontalHeader();
    heading->setDefaultSectionSize(width);
    for (int c = 0; c < heading->count(); ++c) heading->resizeSection(c, width);
}

int TStringGrid::ColWidth(std::int32_t col) const {
    return col >= 0 && col < colCount_ ? horizontalHeader()->sectionSize(col) : defaultColWidth_;
}

void TStringGrid::SetColWidth(std::int32_t col, int width) {
    if (col < 0 || col >= colCount_) throw std::out_of_range("Grid index out of range");
    horizontalHeader()->resizeSection(col, width);
}

void TStringGrid::FitColWidthsToTexts(int maxWidth) {
    // The limit never falls under the default width. With a default of 64 and a limit of 200,
    // texts needing 40, 150 and 300 give 64, 150 and 200.
    maxWidth = std::max(maxWidth, defaultColWidth_);
    const int gridLine = showGrid() ? 1 : 0;
    // What a cell of each column keeps besides its text, by the measure the
    // drawing uses; the same in every row of a column.
    std::vector<int> overhead(static_cast<std::size_t>(colCount_), -1);
    std::vector<int> widths(static_cast<std::size_t>(colCount_), defaultColWidth_);
    const QFontMetrics cellMetrics(CellOption(IndexOf(0, HeaderRows())).font);
    store_.ForEachInArea(colCount_, rowCount_, [&](std::int32_t col, std::int32_t row, const std::string& text) {
        const auto c = static_cast<std::size_t>(col);
        const QString shown = ShownCellText(text);
        int needed = 0;
        if (row < HeaderRows()) {
            const QHeaderView& heading = *horizontalHeader();
            // Section width less the room for its text is what the heading keeps besides it: a
            // section of 80 with room for 72 keeps 8, so a caption of 100 needs 108.
            needed = heading.fontMetrics().horizontalAdvance(shown) + ColWidth(col) - HeadingTextWidth(heading, col);
        } else {
            // Measured once for each column, at its first text below the heading; -1 means not yet
            // measured.
            if (overhead[c] < 0) {
                const QModelIndex index = IndexOf(col, HeaderRows());
                overhead[c] = cellDelegate_->FitText(CellOption(index), index, QString()).overhead + gridLine;
            }
            needed = cellMetrics.horizontalAdvance(shown) + overhead[c];
        }
        widths[c] = std::max(widths[c], std::min(needed, maxWidth));
    });
    for (std::int32_t col = 0; col < colCount_; ++col) {
        if (ColWidth(col) != widths[static_cast<std::size_t>(col)])
            SetColWidth(col, widths[static_cast<std::size_t>(col)]);
    }
}

void TStringGrid::RestoreDefaultColWidths() {
    for (std::int32_t col = 0; col < colCount_; ++col) {
        if (ColWidth(col) != defaultColWidth_) SetColWidth(col, defaultColWidth_);
    }
}

void TStringGrid::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = height;
    verticalHeader()->setDefaultSectionSize(height);
    horizontalHeader()->setFixedHeight(height);
}

void TStringGrid::SetOptions(TGridOptions options) {
    options_ = options;
    // The view has one switch for its grid lines, so either option shows both kinds.
    setShowGrid((options & (goVertLine | goHorzLine)) != 0);
    setSelectionMode((options & goRangeSelect) != 0 ? QAbstractItemView::ContiguousSelection
                                                    : QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Focus given to the grid goes on to the editor, whose keys then reach the grid through
    // eventFilter() and not keyPressEvent().
    setFocusProxy(EditorWanted() ? editor_ : nullptr);
    horizontalHeader()->setSectionResizeMode((options & goColSizing) != 0 ? QHeaderView::Interactive
                                                                          : QHeaderView::Fixed);
    PlaceEditor();
}

// Both options are needed: with goEditing alone the grid shows no editor.
bool TStringGrid::EditorWanted() const { return (options_ & goEditing) != 0 && (options_ & goAlwaysShowEditor) != 0; }

void TStringGrid::SetRow(std::int32_t row) {
    if (row == curRow_) return;
    if (row < fixedRows_ || row >= rowCount_) throw std::out_of_range("Grid index out of range");
    MoveCurrent(curCol_, row);
}

void TStringGrid::SetCol(std::int32_t col) {
    if (col == curCol_) return;
    if (col < fixedCols_ || col >= colCount_) throw std::out_of_range("Grid index out of range");
    MoveCurrent(col, curRow_);
}

void TStringGrid::SetFlatBorder(bool flat) {
    setFrameStyle(flat ? (QFrame::Box | QFrame::Plain) : (QFrame::StyledPanel | QFrame::Sunken));
    setLineWidth(1);
}

QLineEdit* TStringGrid::CellEditor() const { return editor_->isVisible() ? editor_ : nullptr; }

QModelIndex TStringGrid::IndexOf(std::int32_t col, std::int32_t row) const {
    // A heading row gives a negative model row and so an invalid index, which ShowCurrent() and
    // PlaceEditor() test for.
    return model_->index(row - HeaderRows(), col);
}

void TStringGrid::MoveCurrent(std::int32_t col, std::int32_t row) {
    // The range is not checked here; callers pass a cell within the counts. The fields are set
    // first because ShowCurrent() and LoadEditor() read them.
    curCol_ = col;
    curRow_ = row;
    ShowCurrent();
    LoadEditor();
}

void TStringGrid::ShowCurrent() {
    const QModelIndex index = IndexOf(curCol_, curRow_);
    // Tells currentChanged() that the program moves the index, so that it leaves the fields and
    // the editor to the caller.
    settingCurrent_ = true;
    if (index.isValid() && selectionModel() != nullptr) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    settingCurrent_ = false;
    // Last, because making a cell current can scroll the view and shift its rectangle.
    PlaceEditor();
}

void TStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (settingCurrent_ || !current.isValid()) return;
    // Moved by the user (mouse or keys): the grid follows the view.
    const std::int32_t col = current.column();
    const std::int32_t row = current.row() + HeaderRows();
    if (col == curCol_ && row == curRow_) return;
    curCol_ = col;
    curRow_ = row;
    PlaceEditor();
    LoadEditor();
}

void TStringGrid::LoadEditor() {
    if (!EditorWanted()) return;
    {
        const CellEditorMove move(editor_);
        // Also when the text is the same: setting it clears the editor's own
        // undo history, which belongs to the text it had before.
        editor_->setText(QStringFromText(store_.Get(curCol_, curRow_)));
        // Typing then replaces the cell's text, and HandleEditorKey() leaves Left and Right to the
        // editor while the selection lasts.
        editor_->selectAll();
    }
    AnnounceCellEditor(editor_);
}

void TStringGrid::PlaceEditor() {
    if (editor_ == nullptr) return;
    const QModelIndex index = IndexOf(curCol_, curRow_);
    if (!EditorWanted() || !index.isValid()) {
        editor_->hide();
        return;
    }
    // Inside the grid lines, which stay visible around the editor.
    const QRect cell = visualRect(index).adjusted(0, 0, -1, -1);
    // The editor is a child of the viewport, so the cell's rectangle fits as it is. For a cell
    // scrolled out of sight the editor lies outside the viewport but is not hidden, as hiding
    // would take the focus from it.
    editor_->setGeometry(cell);
    editor_->show();
}

void TStringGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    PlaceEditor();
}

void TStringGrid::updateGeometries() {
    QTableView::updateGeometries();
    PlaceEditor();
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                // The program's handler goes first and can keep a key from both the grid and the
                // editor; a key neither uses goes on to the line edit.
                if (OnKeyDown && OnKeyDown(key)) return true;
                if (HandleEditorKey(key)) return true;
                break;
            }
            case QEvent::ContextMenu:
                if (OnContextPopup) {
                    OnContextPopup(static_cast<QContextMenuEvent*>(event)->globalPos());
                    return true;
                }
                break;
            case QEvent::ToolTip: {
                // The editor covers the cell and gets its tooltip request, so the cell's text is
                // offered here, measured against the editor's own room.
                const QString clipped = ToolTipIfCut(store_.Get(curCol_, curRow_), [this](const QString& whole) {
                    return EditorCutsText(*editor_, whole);
                });
                if (clipped.isEmpty()) {
                    QToolTip::hideText();
                } else {
                    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), clipped, editor_);
                }
                return true;
            }
            default: break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown && OnKeyDown(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TStringGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (!OnContextPopup) {
        QTableView::contextMenuEvent(event);
        return;
    }
    OnContextPopup(event->globalPos());
    event->accept();
}

QString TStringGrid::ToolTipIfCut(const std::string& text, const std::function<bool(const QString&)>& cut) const {
    if (text.empty()) return {};
    // A UTF-8 character takes at most four bytes: this many hold the part a tooltip shows.
    const std::size_t readBytes = std::min(text.size(), std::size_t{4} * kMaxToolTipChars);
    QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(readBytes));
    // Texts far longer than any column need no measuring.
    constexpr std::size_t kSurelyClippedBytes = 1000;
    if (text.size() < kSurelyClippedBytes && !cut(whole)) return {};
    // Cutting at a byte count can split the last character. As a QChar stands for at most three
    // bytes, the bytes read decode to more than the limit then, and truncate() takes the broken
    // end off.
    if (whole.size() > kMaxToolTipChars || readBytes < text.size()) {
        whole.truncate(kMaxToolTipChars);
        whole += QChar(0x2026);  // the rest is left out
    }
    return whole;
}

QString TStringGrid::CellToolTip(std::int32_t col, std::int32_t row) const {
    if (col >= colCount_ || row >= rowCount_) return {};
    const std::string& text = store_.Get(col, row);
    // The heading draws its captions itself and has no model index, so it is measured by the
    // header's own rule.
    if (row < HeaderRows()) {
        return ToolTipIfCut(
            text, [this, col](const QString& whole) { return HeadingCutsText(*horizontalHeader(), col, whole); });
    }
    const QModelIndex index = IndexOf(col, row);
    return ToolTipIfCut(text, [this, &index](const QString& whole) {
        return cellDelegate_->FitText(CellOption(index), index, whole).clipped;
    });
}

QStyleOptionViewItem TStringGrid::CellOption(const QModelIndex& index) const {
    // As the table paints the cell: its rectangle inside the grid lines.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return option;
}

TGridRect TStringGrid::Selection() const {
    // By its ranges, not cell by cell: a whole grid may be marked.
    const QItemSelection marked = selectionModel() != nullptr ? selectionModel()->selection() : QItemSelection();
    // With nothing marked the selection is the current cell, already in store rows and so returned
    // before the shift below.
    if (marked.isEmpty()) return {curCol_, curRow_, curCol_, curRow_};
    // Several ranges give the rectangle around all of them: rows 0 to 1 and 4 to 5 become 0 to 5,
    // and with a heading 1 to 6.
    TGridRect range{marked.front().left(), marked.front().top(), marked.front().right(), marked.front().bottom()};
    for (const QItemSelectionRange& part : marked) {
        range.Left = std::min(range.Left, part.left());
        range.Right = std::max(range.Right, part.right());
        range.Top = std::min(range.Top, part.top());
        range.Bottom = std::max(range.Bottom, part.bottom());
    }
    range.Top += HeaderRows();
    range.Bottom += HeaderRows();
    return range;
}

void TStringGrid::SetSelection(const TGridRect& range) {
    // Cut down to the cells that are not fixed; when nothing is left, the selection stays as it
    // was.
    const std::int32_t left = std::max(range.Left, fixedCols_);
    const std::int32_t top = std::max(range.Top, fixedRows_);
    const std::int32_t right = std::min(range.Right, colCount_ - 1);
    const std::int32_t bottom = std::min(range.Bottom, rowCount_ - 1);
    if (left > right || top > bottom || selectionModel() == nullptr) return;
    const QItemSelection block(IndexOf(left, top), IndexOf(right, bottom));
    // Marks the block without moving the current cell, so the editor stays in its place.
    selectionModel()->select(block, QItemSelectionModel::ClearAndSelect);
}

TGridRect TStringGrid::AllCells() const { return {fixedCols_, fixedRows_, colCount_ - 1, rowCount_ - 1}; }

bool TStringGrid::HandleEditorKey(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const std::int32_t firstRow = fixedRows_;
    const std::int32_t lastRow = rowCount_ - 1;
    // A page keeps one row in view: 210 pixels with rows of 20 hold 10 and move by 9. The inner
    // max avoids a division by zero, the outer one makes a page at least one row.
    const std::int32_t pageRows = std::max(1, viewport()->height() / std::max(1, defaultRowHeight_) - 1);
    std::int32_t col = curCol_;
    std::int32_t row = curRow_;
    switch (event->key()) {
        case Qt::Key_Up: row = std::max(firstRow, row - 1); break;
        case Qt::Key_Down: row = std::min(lastRow, row + 1); break;
        case Qt::Key_PageUp: row = std::max(firstRow, row - pageRows); break;
        case Qt::Key_PageDown: row = std::min(lastRow, row + pageRows); break;
        case Qt::Key_Left:
            // The key changes the cell only where the editor has no use for it: at the start of
            // the text with nothing selected. Right is the mirror case.
            if (editor_->cursorPosition() != 0 || editor_->hasSelectedText()) return false;
            col = std::max(fixedCols_, col - 1);
            break;
        case Qt::Key_Right:
            if (editor_->cursorPosition() != editor_->text().size() || editor_->hasSelectedText()) return false;
            col = std::min(colCount_ - 1, col + 1);
            break;
        default: return false;
    }
    // At the edge of the grid nothing moves, yet the key counts as used and does not reach the
    // editor.
    if (col != curCol_ || row != curRow_) MoveCurrent(col, row);
    return true;
}
