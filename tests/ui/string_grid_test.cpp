// The string grid: its cell store, the count rules, column widths, the
// current cell and the cell editor of an editable grid.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "form_fixture.h"
#include "ui/platform/string_grid.h"

namespace {

using ui_testing::WaitFor;

// Checks the cell store first with a few fixed cells, then against a std::map fed the same random
// steps, and drives the grid widget through its calls and through simulated keys and clicks. Store
// and grid take a place as column, row; the model takes row, column and starts below the heading,
// so grid row r is model row r - 1. Each widget test gets a new window with a grid of its own. The
// editable tests add a second control that holds the focus at first and need an active window,
// because they watch where the focus goes.
TEST(CellStore, KeepsTextsAnywhereAndErasesOnlyTheAreaAskedFor) {
    CellStore store;
    store.Set(0, 0, "a");
    store.Set(7, 0, "beyond the columns");
    store.Set(1, 2, "b");
    store.Set(0, 5, "beyond the rows");
    store.Set(2, 1, "x");
    store.Set(2, 1, "");  // the empty text removes the cell
    // Five different places were written and one was emptied again, which leaves four.
    EXPECT_EQ(store.Size(), 4u);
    EXPECT_EQ(store.Get(2, 1), "");
    EXPECT_EQ(store.Get(9, 9), "");

    // The bounds are exclusive: columns 0 to 4 of rows 0 to 4 go. Column 7 is outside by its
    // column, and row 5 by its row since 5 is not below 5.
    store.EraseArea(5, 5);
    EXPECT_EQ(store.Get(0, 0), "");
    EXPECT_EQ(store.Get(1, 2), "");
    EXPECT_EQ(store.Get(7, 0), "beyond the columns");
    EXPECT_EQ(store.Get(0, 5), "beyond the rows");

    // Only a negative coordinate is an error; a place never written reads as the empty text, as
    // (9, 9) did above.
    EXPECT_THROW(store.Get(-1, 0), std::out_of_range);
    EXPECT_THROW(store.Set(0, -1, "x"), std::out_of_range);
}

// The store against a plain map of every cell, through writes, removals,
// erased areas and visits, with cells side by side, lone cells far to the
// right and rows beyond the indexed ones.
TEST(CellStore, KeepsWhatAMapOfEveryCellKeeps) {
    struct Shape {
        const char* name;
        std::int32_t colSpan, rowSpan;  // where most cells fall
        std::int32_t farCol, farRow;    // where some fall instead
    };
    // Each shape mixes a dense block near the origin with some far places. The last one puts its
    // far rows at 131073 to 131075, just above 1 << 17.
    const Shape shapes[] = {
        {"roster", 3, 60, 40, 200},
        {"wide rows filled out of order", 300, 8, 100000, 12},
        {"lone cells far right and far down", 20, 40, 2000000000, 2000000000},
        {"rows around the indexed limit", 6, 4, 70, (1 << 17) + 3},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // The fixed seed repeats the same steps on every run, so a step number in a failure
        // message can be reached again.
        std::mt19937 random(17);
        CellStore store;
        // With the row first in the key, the map iterates row by row and by column within a row,
        // the order the visits below are compared with.
        std::map<std::pair<std::int32_t, std::int32_t>, std::string> cells;  // (row, col)
        // Of 16 rolls, 14 on average fall in 0 to span - 1, one gives far itself and one gives far
        // or one of the two places before it. For far = 40 those are 38, 39 and 40, so
        // neighbouring far cells occur too.
        auto pick = [&random](std::int32_t span, std::int32_t far) {
            const std::uint32_t roll = random() % 16;
            if (roll == 0) return far;
            if (roll == 1) return far - static_cast<std::int32_t>(random() % 3);
            return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(span));
        };
        for (int step = 0; step < 6000; ++step) {
            const std::int32_t col = pick(shape.colSpan, shape.farCol), row = pick(shape.rowSpan, shape.farRow);
            // Out of 20 values, 0 erases an area, 1 to 4 remove one cell and the other 15 write,
            // so the store keeps filling up between the erasures.
            const std::uint32_t what = random() % 20;
            if (what == 0) {
                // The bounds come from the same picks as the cells. A bound of 0 gives an empty
                // area that must erase nothing, and a far one clears rows or columns well past the
                // dense block.
                const std::int32_t cols = pick(shape.colSpan, shape.farCol), rows = pick(shape.rowSpan, shape.farRow);
                store.EraseArea(cols, rows);
                std::erase_if(cells,
                              [&](const auto& cell) { return cell.first.first < rows && cell.first.second < cols; });
            } else if (what < 5) {
                // The place may hold nothing already; then the size must stay as it was, just as
                // the map's erase does nothing.
                store.Set(col, row, "");
                cells.erase({row, col});
            } else {
                // The step number makes every text unique, so a text left over from an earlier
                // write or stored in the wrong place cannot pass for the right one.
                const std::string text = "t" + std::to_string(step);
                store.Set(col, row, text);
                cells[{row, col}] = text;
            }
            // The size is compared after each step because it shows a cell lost or left over
            // anywhere, while the text check below looks at one place only. ASSERT ends the test
            // at the first step where the two differ.
            ASSERT_EQ(store.Size(), cells.size()) << "after step " << step;
            const auto found = cells.find({row, col});
            ASSERT_EQ(store.Get(col, row), found == cells.end() ? "" : found->second) << "after step " << step;
        }
        for (const auto& [place, text] : cells) ASSERT_EQ(store.Get(place.second, place.first), text);
        // About half of each span, so the edge runs through the dense block: the roster's 3 by 60
        // gives 2 columns and 31 rows, with cells on both sides of it.
        const std::int32_t areaCols = shape.colSpan / 2 + 1, areaRows = shape.rowSpan / 2 + 1;
        std::vector<std::tuple<std::int32_t, std::int32_t, std::string>> visited, expected;
        store.ForEachInArea(areaCols, areaRows, [&](std::int32_t col, std::int32_t row, const std::string& text) {
            visited.emplace_back(row, col, text);
        });
        // Built in the map's order, so comparing the vectors finds a missing, doubled or misplaced
        // cell as well as a wrong text.
        for (const auto& [place, text] : cells) {
            if (place.first < areaRows && place.second < areaCols)
                expected.emplace_back(place.first, place.second, text);
        }
        EXPECT_EQ(visited, expected);  // row by row, each row's columns in order
        visited.clear();
        // The largest 32-bit bounds lie above the farthest place, 2000000000, so every cell must
        // be visited. A visit that stepped through each place of such an area would not end in any
        // useful time.
        store.ForEachInArea(2147483647, 2147483647, [&](std::int32_t col, std::int32_t row, const std::string& text) {
            visited.emplace_back(row, col, text);
        });
        EXPECT_EQ(visited.size(), cells.size());
    }
}

class StringGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        window_->resize(300, 200);
        // The window is the Qt parent and deletes the grid with itself, so grid_ is never deleted
        // by hand and must not be used after window_ is reset.
        grid_ = new TStringGrid(window_.get());
        grid_->setGeometry(0, 0, 300, 200);
    }
    void TearDown() override { window_.reset(); }

    std::unique_ptr<QWidget> window_;
    TStringGrid* grid_;
};

TEST_F(StringGridTest, StartsWithTheGridDefaults) {
    EXPECT_EQ(grid_->ColCount(), 5);
    EXPECT_EQ(grid_->RowCount(), 5);
    EXPECT_EQ(grid_->FixedCols(), 1);
    EXPECT_EQ(grid_->FixedRows(), 1);
    EXPECT_EQ(grid_->DefaultColWidth(), 64);
    EXPECT_EQ(grid_->DefaultRowHeight(), 24);
    // The current cell starts on the first cell that is not fixed, one past the single fixed row
    // and column.
    EXPECT_EQ(grid_->Col(), 1);
    EXPECT_EQ(grid_->Row(), 1);
    EXPECT_EQ(grid_->CellEditor(), nullptr);
}

TEST_F(StringGridTest, LoweringACountLosesNoTextAndRaisingItShowsTheTextsAgain) {
    grid_->SetCells(1, 4, "row four");
    grid_->SetCells(4, 1, "col four");
    // Texts can be stored outside the 5 x 5 counts; this one is read back at the end without ever
    // having been shown.
    grid_->SetCells(9, 30, "far outside");
    grid_->SetRowCount(3);
    grid_->SetColCount(3);
    EXPECT_EQ(grid_->model()->rowCount(), 2);  // the heading row is not a model row
    EXPECT_EQ(grid_->model()->columnCount(), 3);
    grid_->SetRowCount(5);
    grid_->SetColCount(5);
    // Grid column 1, row 4 is model row 3, column 1: the arguments swap and the heading row is
    // taken off.
    EXPECT_EQ(grid_->model()->index(3, 1).data().toString(), QString("row four"));
    EXPECT_EQ(grid_->model()->index(0, 4).data().toString(), QString("col four"));
    EXPECT_EQ(grid_->Cells(9, 30), "far outside");
}

TEST_F(StringGridTest, CountRulesForRowsAndColumns) {
    // Start: 5 x 5, one fixed row and column; the current cell is placed first.
    const struct {
        // Fields named after rows serve both axes: in the column pass currentRow is the current
        // column and rows the expected column count.
        std::int32_t currentRow;
        std::int32_t fixedRows;
        std::int32_t newCount;
        std::int32_t rows, fixed, row;  // expected
    } cases[] = {
        {3, 1, 5, 5, 1, 3},  // the present value: nothing
        {3, 1, 8, 8, 1, 3},  // growing keeps the current cell
        {4, 1, 3, 3, 1, 2},  // current beyond the new last row: onto it
        {2, 1, 0, 1, 0, 0},  // below 1 gives 1; fixed rows drop to 0
        {2, 1, -7, 1, 0, 0},
        {3, 2, 2, 2, 1, 1},  // not above the fixed rows: one fixed row less, first free cell
        {2, 1, 2147483647, TStringGrid::kMaxCount, 1, 2},
    };
    // The same rules for the rows and for the columns.
    struct Axis {
        const char* name;
        // Members are called through pointers so that one table checks both axes. The fixed count
        // is set before the current cell, and the new count last, since its effect on the other
        // two is what is tested.
        void (TStringGrid::*setFixed)(std::int32_t);
        void (TStringGrid::*setCurrent)(std::int32_t);
        void (TStringGrid::*setCount)(std::int32_t);
        std::int32_t (TStringGrid::*count)() const;
        std::int32_t (TStringGrid::*fixed)() const;
        std::int32_t (TStringGrid::*current)() const;
    };
    const Axis rows{"rows",
                    &TStringGrid::SetFixedRows,
                    &TStringGrid::SetRow,
                    &TStringGrid::SetRowCount,
                    &TStringGrid::RowCount,
                    &TStringGrid::FixedRows,
                    &TStringGrid::Row};
    const Axis cols{"columns",
                    &TStringGrid::SetFixedCols,
                    &TStringGrid::SetCol,
                    &TStringGrid::SetColCount,
                    &TStringGrid::ColCount,
                    &TStringGrid::FixedCols,
                    &TStringGrid::Col};
    for (const auto& c : cases) {
        for (const Axis* axis : {&rows, &cols}) {
            // A new grid for each case and axis, so no case starts from what another left. It is
            // destroyed at the end of the pass, before its parent window, and so leaves the
            // parent's list of children in time.
            TStringGrid grid(window_.get());
            (grid.*axis->setFixed)(c.fixedRows);
            (grid.*axis->setCurrent)(c.currentRow);
            (grid.*axis->setCount)(c.newCount);
            EXPECT_EQ((grid.*axis->count)(), c.rows) << axis->name << " " << c.newCount;
            EXPECT_EQ((grid.*axis->fixed)(), c.fixed) << axis->name << " " << c.newCount;
            EXPECT_EQ((grid.*axis->current)(), c.row) << axis->name << " " << c.newCount;
            // The row pass also looks across: where the fixed rows had to give way, the current
            // column is expected on the first column that is not fixed.
            if (axis == &rows && c.fixed < c.fixedRows) {
                EXPECT_EQ(grid.Col(), grid.FixedCols()) << c.newCount;
            }
        }
    }
}

TEST_F(StringGridTest, FixedRowsStayFixedWhenTheCountGrowsAgain) {
    // A single row cannot be fixed, so the fixed count falls from 1 to 0. Growing to 6 must not
    // bring it back, and without a fixed row there is no heading to show.
    grid_->SetRowCount(1);
    EXPECT_EQ(grid_->FixedRows(), 0);
    grid_->SetRowCount(6);
    EXPECT_EQ(grid_->FixedRows(), 0);
    EXPECT_TRUE(grid_->horizontalHeader()->isHidden());
}

// The heading row is one grid row high whatever its captions measure, and the
// cells begin right below it.
TEST_F(StringGridTest, TheHeadingIsOneRowHighWhateverTheFontAndTheCellsStartBelowIt) {
    QFont large = grid_->font();
    large.setPixelSize(40);  // its captions in bold are far taller than a row
    grid_->setFont(large);
    grid_->SetCells(1, 0, "体重");
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The default height, a smaller and a larger one, so the heading has to shrink as well as grow
    // while the large font stays.
    for (int rowHeight : {24, 18, 60}) {
        grid_->SetDefaultRowHeight(rowHeight);
        const QHeaderView* heading = grid_->horizontalHeader();
        ASSERT_FALSE(heading->isHidden());
        // The layout may follow only once events are handled, hence the wait. QRect::bottom() is
        // the last line inside the rectangle, so the cells start at bottom() + 1.
        EXPECT_TRUE(WaitFor([&] {
            return heading->height() == rowHeight &&
                   grid_->viewport()->geometry().top() == heading->geometry().bottom() + 1;
        })) << rowHeight;
        EXPECT_TRUE(grid_->verticalHeader()->isHidden());
    }
}

TEST_F(StringGridTest, DefaultColWidthReplacesEveryWidthAlsoOfColumnsAddedLater) {
    // Two columns get widths of their own first, to show that the new default overrides these too
    // and not just untouched columns.
    grid_->SetColWidth(0, 54);
    grid_->SetColWidth(3, 90);
    grid_->SetDefaultColWidth(40);
    grid_->SetColCount(9);
    for (int c = 0; c < 9; ++c) EXPECT_EQ(grid_->ColWidth(c), 40) << c;
}

TEST_F(StringGridTest, ClearingTheShownCellsKeepsWhatLiesOutside) {
    grid_->SetFixedRows(0);
    grid_->SetFixedCols(0);
    // Shown are now columns 0 and 1 of rows 0 to 2. The third text below lies one column to the
    // right of them and the fourth one row below them.
    grid_->SetRowCount(3);
    grid_->SetColCount(2);
    grid_->SetCells(0, 0, "a");
    grid_->SetCells(1, 2, "b");
    grid_->SetCells(2, 0, "outside column");
    grid_->SetCells(0, 3, "outside row");
    grid_->ClearShownCells();
    EXPECT_EQ(grid_->Cells(0, 0), "");
    EXPECT_EQ(grid_->Cells(1, 2), "");
    EXPECT_EQ(grid_->Cells(2, 0), "outside column");
    EXPECT_EQ(grid_->Cells(0, 3), "outside row");
}

TEST_F(StringGridTest, FixedCellsCanBeNeitherSelectedNorEdited) {
    grid_->SetRowCount(4);
    grid_->SetFixedRows(2);
    // Row 0 is the heading; row 1 (model row 0) and column 0 are fixed cells.
    EXPECT_EQ(grid_->model()->flags(grid_->model()->index(0, 2)), Qt::NoItemFlags);
    EXPECT_EQ(grid_->model()->flags(grid_->model()->index(1, 0)), Qt::NoItemFlags);
    // Model row 1 is grid row 2, the first below the two fixed rows, so this is the first free
    // cell.
    EXPECT_TRUE(grid_->model()->flags(grid_->model()->index(1, 1)) & Qt::ItemIsSelectable);
    EXPECT_FALSE(grid_->model()->flags(grid_->model()->index(1, 1)) & Qt::ItemIsEditable);
    grid_->SetCells(2, 0, "heading");
    // Row 0 has no model row, so its texts are reached as horizontal header data, one section per
    // column.
    EXPECT_EQ(grid_->model()->headerData(2, Qt::Horizontal).toString(), QString("heading"));
}

// An editable grid in a window with one other control to take the focus.
class EditableGridTest : public StringGridTest {
protected:
    void SetUp() override {
        // The base creates the window and the grid, which everything below uses, so it has to run
        // first.
        StringGridTest::SetUp();
        other_ = new QLineEdit(window_.get());
        other_->setGeometry(0, 0, 300, 20);
        // Kept small on purpose: 30 rows of 24 pixels need 720, so most rows are reached only by
        // scrolling.
        grid_->setGeometry(0, 20, 140, 130);
        grid_->SetColCount(2);
        grid_->SetFixedCols(0);
        grid_->SetRowCount(30);
        grid_->SetOptions(grid_->Options() | goEditing | goAlwaysShowEditor);
        QWidget::setTabOrder(other_, grid_);
        window_->show();
        // Focus is given only within an active window, so this must hold before setFocus. A failed
        // ASSERT in SetUp skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        other_->setFocus();
        ASSERT_TRUE(WaitFor([this] { return other_->hasFocus(); }));
    }
    QLineEdit* other_ = nullptr;
};

TEST_F(EditableGridTest, TheEditorIsAlwaysShownAndStoresEveryKeystrokeAtOnce) {
    ASSERT_NE(grid_->CellEditor(), nullptr);
    // Tab goes from the other control into the grid, where the cell editor, not the grid itself,
    // ends up with the focus.
    QTest::keyClick(other_, Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([this] { return grid_->CellEditor()->hasFocus(); }));
    QTest::keyClick(grid_->CellEditor(), Qt::Key_4);
    // Stored with no Enter and no change of cell in between. Without fixed columns the current
    // cell is column 0, row 1.
    EXPECT_EQ(grid_->Cells(0, 1), "4");
    QTest::keyClicks(grid_->CellEditor(), "2 ");
    EXPECT_EQ(grid_->Cells(0, 1), "42 ");  // untrimmed
    QTest::keyClick(grid_->CellEditor(), Qt::Key_Down);
    EXPECT_EQ(grid_->Row(), 2);
    QTest::keyClicks(grid_->CellEditor(), "x");
    EXPECT_EQ(grid_->Cells(0, 2), "x");
    EXPECT_EQ(grid_->Cells(0, 1), "42 ");
    // Tab leaves the grid instead of moving between cells.
    QTest::keyClick(grid_->CellEditor(), Qt::Key_Tab);
    EXPECT_TRUE(WaitFor([this] { return other_->hasFocus(); }));
    EXPECT_EQ(grid_->Col(), 0);
}

TEST_F(EditableGridTest, TheEditorsOwnUndoStaysWithTheCellItWasTypedIn) {
    QTest::keyClick(other_, Qt::Key_Tab);
    // The pointer is used again after the move to the next cell, so the test relies on one editor
    // serving both cells.
    QLineEdit* editor = grid_->CellEditor();
    ASSERT_TRUE(WaitFor([editor] { return editor->hasFocus(); }));
    QTest::keyClick(editor, Qt::Key_A);
    QTest::keyClick(editor, Qt::Key_Backspace);
    // Typing and deleting leaves the text empty but the undo history filled, which is the state
    // the move has to deal with.
    ASSERT_TRUE(editor->isUndoAvailable());
    // The next cell holds the same (empty) text; undo there must not bring back the "a".
    QTest::keyClick(editor, Qt::Key_Down);
    // Both cells hold equal texts, so an editor refreshed only when its text differs would carry
    // the history along.
    EXPECT_FALSE(editor->isUndoAvailable());
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(grid_->Cells(0, 2), "");
    EXPECT_EQ(grid_->Cells(0, 1), "");
}

TEST_F(EditableGridTest, TheMarkedBlockIsReadAndSetInGridCoordinates) {
    EXPECT_EQ(grid_->Selection(), (TGridRect{0, 1, 0, 1}));  // the current cell
    // The order is left, top, right, bottom, all inclusive: -3 becomes 0, row 0 becomes 1 past the
    // heading, 5 becomes 1 as the last of two columns, and 4 stays.
    grid_->SetSelection({-3, 0, 5, 4});                      // clipped to the non-fixed cells
    EXPECT_EQ(grid_->Selection(), (TGridRect{0, 1, 1, 4}));
    EXPECT_EQ(grid_->Col(), 0);
    EXPECT_EQ(grid_->Row(), 1);
    EXPECT_EQ(grid_->AllCells(), (TGridRect{0, 1, 1, 29}));
    grid_->SetSelection(grid_->AllCells());
    EXPECT_EQ(grid_->Selection(), grid_->AllCells());
}

TEST_F(EditableGridTest, AClickOnACellMovesTheEditorThereAndFocusesIt) {
    // Taken in viewport coordinates before the click, which is sent to the viewport in the same
    // coordinates.
    const QRect cell = grid_->visualRect(grid_->model()->index(2, 1));  // grid row 3, column 1
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid_->Col(), 1);
    EXPECT_EQ(grid_->Row(), 3);
    EXPECT_TRUE(WaitFor([this] { return grid_->CellEditor()->hasFocus(); }));
    EXPECT_EQ(grid_->CellEditor()->geometry().center(), cell.adjusted(0, 0, -1, -1).center());
}

TEST_F(EditableGridTest, SettingTheRowSelectsAllOfTheCellTextScrollsButKeepsTheFocus) {
    grid_->SetCells(1, 25, "weight");
    grid_->SetCol(1);
    grid_->SetRow(25);
    EXPECT_EQ(grid_->Row(), 25);
    EXPECT_EQ(grid_->Col(), 1);
    EXPECT_TRUE(other_->hasFocus());
    QLineEdit* editor = grid_->CellEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QString("weight"));
    EXPECT_EQ(editor->selectedText(), QString("weight"));
    EXPECT_TRUE(grid_->viewport()->rect().contains(grid_->visualRect(grid_->model()->index(24, 1))));
    // Moving the current cell in code marks that cell alone and no block from the old place to the
    // new.
    EXPECT_EQ(grid_->selectionModel()->selectedIndexes().size(), 1);

    // The same row again: nothing at all, not even a scroll.
    const int scrolled = grid_->verticalScrollBar()->value();
    grid_->verticalScrollBar()->setValue(0);
    grid_->SetRow(25);
    EXPECT_EQ(grid_->verticalScrollBar()->value(), 0);
    EXPECT_GT(scrolled, 0);
}

}  // namespace
