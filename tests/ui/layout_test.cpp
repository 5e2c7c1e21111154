// The main window right after start: controls, geometry, captions, initial
// texts, keyboard order, and how the panes follow a resize.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "form_fixture.h"

namespace {

using ui_testing::FormTest;
using ui_testing::WaitFor;

// Only reads the window and sends it no input, so each value here is the starting point the other
// tests in this suite build on, such as the focus in Edit1.
TEST_F(FormTest, RightAfterStartTheWindowShowsItsInitialState) {
    EXPECT_EQ(Form1->Caption(), "随机分组");
    EXPECT_EQ(Form1->Edit1->Text(), "");
    EXPECT_EQ(Form1->Edit2->Text(), "");
    EXPECT_EQ(Form1->Edit3->Text(), "0.05");
    EXPECT_TRUE(Form1->Edit1->hasFocus());

    // Cells takes the column first, then the row: Cells(1, 0) is the heading of the second column.
    // With one fixed row out of two, row 1 is the only row open to input, and the current cell
    // starts there.
    TStringGrid* roster = Form1->StringGrid1;
    EXPECT_EQ(roster->ColCount(), 2);
    EXPECT_EQ(roster->RowCount(), 2);
    EXPECT_EQ(roster->FixedRows(), 1);
    EXPECT_EQ(roster->FixedCols(), 0);
    EXPECT_EQ(roster->Cells(0, 0), "编号");
    EXPECT_EQ(roster->Cells(1, 0), "体重");
    EXPECT_EQ(roster->Cells(0, 1), "");
    EXPECT_EQ(roster->ColWidth(0), 54);
    EXPECT_EQ(roster->ColWidth(1), 76);
    EXPECT_EQ(roster->Col(), 0);
    EXPECT_EQ(roster->Row(), 1);
    // An assertion that stops the test, because the next line dereferences the editor.
    ASSERT_NE(roster->CellEditor(), nullptr);
    EXPECT_TRUE(roster->CellEditor()->isVisible());
    EXPECT_EQ(roster->model()->headerData(0, Qt::Horizontal).toString(), QString("编号"));

    // Without a fixed row and with the header hidden, both rows are ordinary result cells. Unlike
    // the roster, this grid has no cell editor open.
    TStringGrid* result = Form1->StringGrid2;
    EXPECT_EQ(result->ColCount(), 5);
    EXPECT_EQ(result->RowCount(), 2);
    EXPECT_EQ(result->FixedRows(), 0);
    EXPECT_EQ(result->FixedCols(), 0);
    EXPECT_TRUE(result->horizontalHeader()->isHidden());
    for (int c = 0; c < 5; ++c) EXPECT_EQ(result->ColWidth(c), 40) << c;
    EXPECT_EQ(result->CellEditor(), nullptr);
    EXPECT_EQ(result->selectionMode(), QAbstractItemView::ContiguousSelection);

    // The grid exists but stays hidden; its geometry and its absence from the keyboard order are
    // checked further down.
    EXPECT_FALSE(Form1->StringGrid3->isVisible());
    EXPECT_EQ(Form1->StatusBar1->PanelCount(), 2u);
    EXPECT_EQ(Form1->StatusBar1->Panel(0)->Text(), "提示");
    EXPECT_EQ(Form1->StatusBar1->Panel(0)->Alignment, taCenter);
    EXPECT_EQ(Form1->StatusBar1->Panel(1)->Text(), "");
}

TEST_F(FormTest, ControlsSitWhereTheWindowWasDesigned) {
    // Each rectangle is relative to its parent, so the parent is checked along with it. The parts
    // fill the window exactly: 41 + 386 + 19 = 446 high and 161 + 527 = 688 wide. Inside the two
    // panes a one-pixel border remains: 1 + 13 + 371 + 1 = 386.
    const struct {
        QWidget* control;
        QWidget* parent;
        QRect geometry;
    } tree[] = {
        {Form1->StatusBar1, Form1, {0, 427, 688, 19}},
        {Form1->Panel1, Form1, {0, 0, 688, 41}},
        {Form1->Label3, Form1->Panel1, {8, 16, 52, 13}},
        {Form1->Label4, Form1->Panel1, {152, 16, 52, 13}},
        {Form1->Label5, Form1->Panel1, {304, 16, 52, 13}},
        {Form1->Edit1, Form1->Panel1, {64, 12, 73, 19}},
        {Form1->Edit2, Form1->Panel1, {208, 12, 73, 19}},
        {Form1->Edit3, Form1->Panel1, {360, 12, 73, 19}},
        {Form1->Button1, Form1->Panel1, {480, 10, 81, 25}},
        {Form1->Button2, Form1->Panel1, {576, 10, 81, 25}},
        {Form1->Panel2, Form1, {0, 41, 161, 386}},
        {Form1->Label1, Form1->Panel2, {1, 1, 159, 13}},
        {Form1->StringGrid1, Form1->Panel2, {1, 14, 159, 371}},
        {Form1->StringGrid3, Form1->Panel2, {88, 272, 320, 120}},
        {Form1->Panel3, Form1, {161, 41, 527, 386}},
        {Form1->Label2, Form1->Panel3, {1, 1, 525, 13}},
        {Form1->StringGrid2, Form1->Panel3, {1, 14, 525, 371}},
    };
    EXPECT_EQ(Form1->size(), QSize(688, 446));
    // For a top-level window Qt's pos() includes the window frame, while size() above leaves it
    // out.
    EXPECT_EQ(Form1->pos(), QPoint(192, 114));
    for (const auto& entry : tree) {
        EXPECT_EQ(entry.control->parentWidget(), entry.parent) << entry.control->metaObject()->className();
        EXPECT_EQ(entry.control->geometry(), entry.geometry) << entry.control->metaObject()->className();
    }
}

TEST_F(FormTest, CaptionsAndTypefaceAreTheDesignedOnes) {
    EXPECT_EQ(Form1->Label3->Caption(), "总数量：");
    EXPECT_EQ(Form1->Label4->Caption(), "分组数：");
    EXPECT_EQ(Form1->Label5->Caption(), "误\u3000差\uFF1C");
    EXPECT_EQ(Form1->Label1->Caption(), "输入编号\u3001体重\uFF1A");
    EXPECT_EQ(Form1->Label2->Caption(), "分组结果：");
    EXPECT_EQ(Form1->Button1->Caption(), "随机分组");
    // U+3000 is the ideographic space; written as an escape, it can't be mistaken for an ordinary
    // space or lost in editing.
    EXPECT_EQ(Form1->Button2->Caption(), "退\u3000出");
    EXPECT_EQ(Form1->Panel2->Caption(), "Panel2");
    EXPECT_EQ(Form1->Panel3->Caption(), "Panel2");
    EXPECT_FALSE(Form1->Button1->isDefault());
    EXPECT_FALSE(Form1->Button1->autoDefault());

    // QFontInfo reports the font actually matched, not the one requested, so this depends on the
    // fonts installed on the machine running the test.
    const QFontInfo face(Form1->Edit1->font());
    EXPECT_TRUE(face.family().contains("CJK")) << face.family().toStdString();
    EXPECT_TRUE(face.family().contains("Serif")) << face.family().toStdString();
    // pixelSize() is -1 when a font was sized in points, so this also requires a size set in
    // pixels.
    EXPECT_EQ(Form1->Edit1->font().pixelSize(), 13);
    EXPECT_EQ(Form1->StringGrid2->font(), Form1->font());
    EXPECT_NE(Form1->StatusBar1->font().family(), Form1->font().family());
}

TEST_F(FormTest, TabVisitsTheControlsInTheirKeyboardOrderAndNeverThePoolGrid) {
    // The roster takes part through its cell editor, not the grid widget. The pointer is fetched
    // once, so the same editor must still be in use on the way back.
    QWidget* rosterEditor = Form1->StringGrid1->CellEditor();
    const std::vector<QWidget*> order = {Form1->Edit2, Form1->Edit3,       Form1->Button1, Form1->Button2,
                                         rosterEditor, Form1->StringGrid2, Form1->Edit1};
    // Starts from Edit1, which has the focus after start, and ends there again after a full round.
    // Each step must arrive before the next key, since that key goes to whatever holds the focus.
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(WaitFor([next] { return QApplication::focusWidget() == next; }))
            << "expected " << next->metaObject()->className() << ", got "
            << QApplication::focusWidget()->metaObject()->className();
    }
    // The focus is now on Edit1, the last entry, so the way back begins one before it, at
    // StringGrid2, and ends on Edit2.
    for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QWidget* previous = *it;
        ASSERT_TRUE(WaitFor([previous] { return QApplication::focusWidget() == previous; }));
    }
    EXPECT_FALSE(Form1->StringGrid3->hasFocus());
    // A box entered with the keyboard selects its whole text.
    QTest::keyClick(Form1->Edit2, Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([] { return Form1->Edit3->hasFocus(); }));
    EXPECT_EQ(Form1->Edit3->selectedText(), QString("0.05"));
}

TEST_F(FormTest, ResultCellsCanBeSelectedAlsoAsARangeButNotEdited) {
    TStringGrid* result = Form1->StringGrid2;
    result->SetCells(1, 1, "x");
    // A model index takes the row first, the reverse of SetCells. The two corners span rows 0 to 1
    // and columns 1 to 3, hence 2 × 3 = 6 selected cells.
    const QModelIndex first = result->model()->index(0, 1);
    const QModelIndex last = result->model()->index(1, 3);
    // Item views receive mouse events on their viewport, and visualRect() is in its coordinates;
    // the keys below go to the view itself.
    QTest::mouseClick(result->viewport(), Qt::LeftButton, {}, result->visualRect(first).center());
    QTest::mouseClick(result->viewport(), Qt::LeftButton, Qt::ShiftModifier, result->visualRect(last).center());
    EXPECT_EQ(result->selectionModel()->selectedIndexes().size(), 6);
    EXPECT_TRUE(WaitFor([result] { return result->hasFocus(); }));
    // Typing, F2 and Return are usual ways to start or finish an edit in a Qt view; none may open
    // an editor, change the text or move the focus.
    QTest::keyClicks(result, "abc");
    QTest::keyClick(result, Qt::Key_F2);
    QTest::keyClick(result, Qt::Key_Return);
    EXPECT_EQ(result->Cells(1, 1), "x");
    EXPECT_EQ(result->CellEditor(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), result);
}

TEST_F(FormTest, OnResizeTheBandStretchesTheLeftPaneKeepsItsWidthAndTheRightPaneTakesTheRest) {
    // The expected sizes follow from the fixed parts: 600 - 41 - 19 = 540 for the pane height, 900
    // - 161 = 739 for the right pane, and 739 - 2 = 737 for its contents.
    Form1->resize(900, 600);
    ASSERT_TRUE(WaitFor([] { return Form1->size() == QSize(900, 600); }));
    EXPECT_EQ(Form1->Panel1->geometry(), QRect(0, 0, 900, 41));
    EXPECT_EQ(Form1->StatusBar1->geometry(), QRect(0, 581, 900, 19));
    EXPECT_EQ(Form1->Panel2->geometry(), QRect(0, 41, 161, 540));
    EXPECT_EQ(Form1->Panel3->geometry(), QRect(161, 41, 739, 540));
    EXPECT_EQ(Form1->Label1->geometry(), QRect(1, 1, 159, 13));
    EXPECT_EQ(Form1->StringGrid1->geometry(), QRect(1, 14, 159, 525));
    EXPECT_EQ(Form1->Label2->geometry(), QRect(1, 1, 737, 13));
    EXPECT_EQ(Form1->StringGrid2->geometry(), QRect(1, 14, 737, 525));
    // Controls in the band keep their place and size although the band itself grows, and so does
    // the hidden grid.
    EXPECT_EQ(Form1->Button2->geometry(), QRect(576, 10, 81, 25));
    EXPECT_EQ(Form1->Edit1->geometry(), QRect(64, 12, 73, 19));
    EXPECT_EQ(Form1->StringGrid3->geometry(), QRect(88, 272, 320, 120));

    Form1->showMaximized();
    ASSERT_TRUE(WaitFor([] { return Form1->isMaximized(); }));
    // The maximized size depends on the screen, so only the edges are compared. QRect's right()
    // and bottom() name the last pixel inside, hence the - 1.
    EXPECT_EQ(Form1->Panel3->geometry().right(), Form1->width() - 1);
    EXPECT_EQ(Form1->StatusBar1->geometry().bottom(), Form1->height() - 1);
}

}  // namespace
