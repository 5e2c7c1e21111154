#pragma once

#include <QTableView>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/platform/cell_store.h"
#include "ui/platform/control.h"

class QLineEdit;
class ColumnBorderDrag;
class GridCellDelegate;
class GridModel;

enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goEditing = 1u << 5,
    goAlwaysShowEditor = 1u << 6,
    // The user may drag column borders: in the heading row, or in any row of a
    // grid without one.
    goColSizing = 1u << 7,
};
using TGridOptions = unsigned;

// A block of cells, bounds included: columns Left .. Right, rows Top .. Bottom.
struct TGridRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    bool IsSingleCell() const { return Left == Right && Top == Bottom; }
    bool operator==(const TGridRect&) const = default;
};

// A grid of texts addressed by (column, row), both from 0. The texts live in a
// store that keeps cells outside the shown ColCount x RowCount area, so
// lowering a count loses nothing and raising it shows the old texts again.
//
// The first fixed row is drawn as the column heading (it stays in view when
// the grid scrolls); further fixed rows and the fixed columns are drawn in the
// button-face colour. Fixed cells can be neither selected nor edited.
//
// With goEditing and goAlwaysShowEditor an edit box sits over the current cell
// at all times and stores every change typed into it at once; the grid's
// keyboard focus is that edit box. Tab always leaves the grid.
class TStringGrid : public QTableView, public TControl {
public:
    // Row and column counts above this are lowered to it: what the view can
    // lay out and scroll without delay.
    static constexpr std::int32_t kMaxCount = 100000;

    explicit TStringGrid(QWidget* parent);
    ~TStringGrid() override;

    std::string Cells(std::int32_t col, std::int32_t row) const;
    void SetCells(std::int32_t col, std::int32_t row, std::string_view text);
    // Empties every cell of the shown area, at the cost of the texts it holds.
    void ClearShownCells();
    // From HoldCellNotices until the matching ReleaseCellNotices, SetCells
    // tells the view (and screen readers) of its changes once, as one block,
    // at the release: a run writes thousands of cells at once, and a notice
    // for each cost more than writing them. Pairs may nest.
    void HoldCellNotices();
    void ReleaseCellNotices();

    std::int32_t RowCount() const { return rowCount_; }
    std::int32_t ColCount() const { return colCount_; }
    std::int32_t FixedRows() const { return fixedRows_; }
    std::int32_t FixedCols() const { return fixedCols_; }
    // Setting a count to its present value does nothing; a value below 1 gives
    // 1. A count not above the fixed count lowers the fixed count to one less
    // and returns the current cell to the first non-fixed cell; a current cell
    // beyond the new last row (column) moves onto it.
    void SetRowCount(std::int32_t count);
    void SetColCount(std::int32_t count);
    // Must be less than the row (column) count; moves the current cell to the
    // first non-fixed cell.
    void SetFixedRows(std::int32_t count);
    void SetFixedCols(std::int32_t count);

    int DefaultColWidth() const { return defaultColWidth_; }
    // Every column, also those added later, takes this width.
    void SetDefaultColWidth(int width);
    int ColWidth(std::int32_t col) const;
    void SetColWidth(std::int32_t col, int width);
    // Widens or narrows every shown column to its widest text, so that each
    // is drawn whole, but never below DefaultColWidth() nor above maxWidth.
    void FitColWidthsToTexts(int maxWidth);
    // Gives every column that was widened or narrowed DefaultColWidth() again.
    void RestoreDefaultColWidths();
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);

    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions options);

    // The current cell.
    std::int32_t Col() const { return curCol_; }
    std::int32_t Row() const { return curRow_; }
    // Makes (Col(), row) the current cell unless row already is the current
    // row: the selection shrinks to it, the grid scrolls it into view and the
    // cell editor moves onto it with its text all selected. The focus stays
    // where it is.
    void SetRow(std::int32_t row);
    void SetCol(std::int32_t col);

    void SetFlatBorder(bool flat);

    // The edit box over the current cell, or nullptr while none is shown.
    QLineEdit* CellEditor() const;

    // The selected block: the range the user marked, or the current cell.
    TGridRect Selection() const;
    // Marks the non-fixed cells of `range`; the current cell stays where it is.
    void SetSelection(const TGridRect& range);
    // Every non-fixed cell of the shown area.
    TGridRect AllCells() const;

    // Runs first for every key pressed in the grid or in its cell editor, also
    // for the keys the editor would take for itself (copy, paste, undo, Enter);
    // returning true takes the key from both.
    std::function<bool(QKeyEvent*)> OnKeyDown;
    // Runs when the user changes the current cell's text in the cell editor,
    // before the cell takes the new text.
    std::function<void(std::int32_t col, std::int32_t row)> OnEditText;
    // When set, a right click or the menu key anywhere on the grid, its cell
    // editor included, calls it with the global position instead of opening
    // the editor's own menu.
    std::function<void(const QPoint&)> OnContextPopup;

    // The most of a cell's text a tooltip shows.
    static constexpr int kMaxToolTipChars = 2000;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class GridModel;

    int HeaderRows() const { return fixedRows_ >= 1 ? 1 : 0; }
    bool IsFixed(std::int32_t col, std::int32_t row) const { return col < fixedCols_ || row < fixedRows_; }
    bool EditorWanted() const;
    QModelIndex IndexOf(std::int32_t col, std::int32_t row) const;
    void MoveCurrent(std::int32_t col, std::int32_t row);
    void ShowCurrent();
    void PlaceEditor();
    void LoadEditor();
    bool HandleEditorKey(QKeyEvent* event);
    // The whole text of a cell that is drawn cut (as `cut` measures the
    // whole text), at most kMaxToolTipChars of it; or empty.
    QString ToolTipIfCut(const std::string& text, const std::function<bool(const QString&)>& cut) const;
    // The tooltip of a cell or heading: its whole text where it is drawn cut.
    QString CellToolTip(std::int32_t col, std::int32_t row) const;
    // The option the table paints a cell with.
    QStyleOptionViewItem CellOption(const QModelIndex& index) const;
    void ChangeFixed(std::int32_t fixedCols, std::int32_t fixedRows);

    CellStore store_;
    GridModel* model_;
    GridCellDelegate* cellDelegate_;
    ColumnBorderDrag* columnDrag_ = nullptr;
    QLineEdit* editor_;
    std::int32_t rowCount_ = 5;
    std::int32_t colCount_ = 5;
    std::int32_t fixedRows_ = 1;
    std::int32_t fixedCols_ = 1;
    std::int32_t curCol_ = 1;
    std::int32_t curRow_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    TGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    bool settingCurrent_ = false;
};
