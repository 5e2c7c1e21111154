// Leaving the three boxes: when an exit handler runs (Tab, Shift+Tab, a click
// on another control, but not a switch to another window) and what each does.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "box_watcher.h"
#include "form_fixture.h"
#include "limits/limits.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FormTest;
using ui_testing::WaitFor;

TEST_F(FormTest, LeavingTheTotalBoxSizesTheRoster) {
    // A usable total gives total + 1 rows, one of them the header; "12abc" is read as 12 and gives
    // 13. The five entries after it leave the grid alone, so their 13 is left over from "12abc"
    // and the order of the cases matters.
    const struct {
        const char* total;
        std::int32_t rows;
    } cases[] = {
        {"5", 6}, {"12abc", 13}, {"1", 13}, {"0", 13}, {"-3", 13}, {"abc", 13}, {"", 13}, {"3", 4}, {"10000", 10001},
    };
    BoxWatcher watcher;
    for (const auto& c : cases) {
        TypeAndTab(Form1->Edit1, c.total);
        EXPECT_EQ(Form1->StringGrid1->RowCount(), c.rows) << c.total;
    }
    // One watcher spans the whole loop, so this also shows that "abc" and the empty box were
    // passed over without a message.
    EXPECT_TRUE(watcher.Boxes().empty());
    EXPECT_EQ(Form1->StringGrid1->FixedRows(), 1);
    EXPECT_EQ(Form1->StringGrid1->ColCount(), 2);
}

TEST_F(FormTest, SubjectsBeyondALoweredTotalComeBackWhenItIsRaisedAgain) {
    TypeAndTab(Form1->Edit1, "10");
    for (int r = 1; r <= 10; ++r) Form1->StringGrid1->SetCells(1, r, std::to_string(100 + r));
    Form1->StringGrid1->SetRow(9);
    TypeAndTab(Form1->Edit1, "5");
    EXPECT_EQ(Form1->StringGrid1->RowCount(), 6);
    EXPECT_EQ(Form1->StringGrid1->Row(), 5);  // the current row moved onto the new last row
    TypeAndTab(Form1->Edit1, "10");
    // The model leaves out the header row, so grid row 6 is model row 5 and should hold "106"
    // again.
    for (int r = 6; r <= 10; ++r) {
        EXPECT_EQ(Form1->StringGrid1->model()->index(r - 1, 1).data().toString().toStdString(),
                  std::to_string(100 + r));
    }
}

TEST_F(FormTest, TotalsAndGroupCountsAboveTheLimitAreRefusedWithAMessage) {
    // 10000 is accepted in the sizing test above, so 10001 is the first total refused. $7FFFFFFF
    // is 2147483647 in hexadecimal; one more row for the header would overflow a signed 32-bit
    // count, as would three rows for each of 1000000000 groups.
    const struct {
        QWidget* box;
        const char* text;
        const char* message;
    } cases[] = {
        {Form1->Edit1, "10001", limits::kMsgTotalTooLarge},
        {Form1->Edit1, "2147483647", limits::kMsgTotalTooLarge},
        {Form1->Edit1, "$7FFFFFFF", limits::kMsgTotalTooLarge},
        {Form1->Edit2, "10001", limits::kMsgGroupCountTooLarge},
        {Form1->Edit2, "1000000000", limits::kMsgGroupCountTooLarge},
    };
    for (const auto& c : cases) {
        BoxWatcher watcher;
        TypeAndTab(c.box, c.text);
        ASSERT_EQ(watcher.Texts(), std::vector<std::string>{c.message}) << c.text;
        // A refused number must not resize anything, so both grids stay at two rows through the
        // whole loop.
        EXPECT_EQ(Form1->StringGrid1->RowCount(), 2) << c.text;
        EXPECT_EQ(Form1->StringGrid2->RowCount(), 2) << c.text;
    }
}

TEST_F(FormTest, LeavingTheGroupCountBoxLabelsThreeRowsPerGroup) {
    TypeAndTab(Form1->Edit2, "4");
    TStringGrid* result = Form1->StringGrid2;
    ASSERT_EQ(result->RowCount(), 12);
    for (int g = 1; g <= 4; ++g) {
        // Group 3, for example, starts at row 6, with its IDs in row 7 and its weights in row 8.
        const int row = 3 * (g - 1);
        EXPECT_EQ(result->Cells(0, row), std::to_string(g) + "组:");
        EXPECT_EQ(result->Cells(0, row + 1), "编号");
        EXPECT_EQ(result->Cells(0, row + 2), "体重");
        for (int c = 1; c < 5; ++c) {
            for (int r = row; r < row + 3; ++r) EXPECT_EQ(result->Cells(c, r), "");
        }
    }
}

TEST_F(FormTest, AGroupCountBelowOneGivesOneLabelledRow) {
    for (const char* groups : {"", "0", "-2", "-2147483648", "abc"}) {
        // Going through 3 first gives nine rows, so the single row checked below has to come from
        // the second entry and not from the case before.
        TypeAndTab(Form1->Edit2, "3");
        TypeAndTab(Form1->Edit2, groups);
        TStringGrid* result = Form1->StringGrid2;
        EXPECT_EQ(result->RowCount(), 1) << groups;
        EXPECT_EQ(result->model()->index(0, 0).data().toString(), QString("1组:")) << groups;
        // The rest of the block lies below the shown row, stored but not shown.
        EXPECT_EQ(result->Cells(0, 1), "编号") << groups;
        EXPECT_EQ(result->Cells(0, 2), "体重") << groups;
    }
}

TEST_F(FormTest, LeavingTheGroupCountBoxAgainWipesTheMembersButKeepsTheLabels) {
    TypeAndTab(Form1->Edit2, "2");
    Form1->StringGrid2->SetCells(1, 1, "member");
    Form1->StringGrid2->SetCells(7, 1, "beyond the columns");
    // Focus and Tab are sent by hand with the text left at "2", so the handler has to run on
    // leaving even when nothing was edited.
    Form1->Edit2->setFocus();
    ASSERT_TRUE(WaitFor([] { return Form1->Edit2->hasFocus(); }));
    QTest::keyClick(Form1->Edit2, Qt::Key_Tab);
    EXPECT_EQ(Form1->StringGrid2->Cells(1, 1), "");
    EXPECT_EQ(Form1->StringGrid2->Cells(0, 3), "2组:");
    EXPECT_EQ(Form1->StringGrid2->Cells(7, 1), "beyond the columns");  // not shown, not cleared
}

TEST_F(FormTest, LeavingTheToleranceBoxWarnsAboutABadTolerance) {
    // The limit is inclusive: 1 passes and 1.5 does not. Text that starts with a number but goes
    // on, even by the one space in "0.05 ", gets the same message as a value above 1. Text with no
    // number at its start, the empty box included, gets the other one.
    const struct {
        const char* tolerance;
        std::vector<std::string> messages;
    } cases[] = {
        {"0.05", {}},
        {"1", {}},
        {"0", {}},
        {"-0.5", {}},
        {"1.5", {"误差不能＞1!"}},
        {"abc", {"不是数字!"}},
        {"", {"不是数字!"}},
        {"2x", {"误差不能＞1!"}},
        {"0.05 ", {"误差不能＞1!"}},
        {"x5", {"不是数字!"}},
    };
    for (const auto& c : cases) {
        BoxWatcher watcher;
        TypeAndTab(Form1->Edit3, c.tolerance);
        EXPECT_EQ(watcher.Texts(), c.messages) << '"' << c.tolerance << '"';
        // The box keeps the text and the focus goes where Tab sent it.
        EXPECT_EQ(Form1->Edit3->Text(), c.tolerance);
        EXPECT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); })) << c.tolerance;
    }
}

TEST_F(FormTest, AnOverflowingToleranceIsReportedInTheErrorBoxOnly) {
    BoxWatcher watcher;
    // 1e400 is beyond the largest double, about 1.8e308. Exactly one box is expected, so neither
    // of the tolerance messages may appear as well.
    TypeAndTab(Form1->Edit3, "1e400");
    ASSERT_EQ(watcher.Texts(), std::vector<std::string>{"Floating point overflow."});
    EXPECT_EQ(watcher.Boxes()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
}

TEST_F(FormTest, ExitHandlersRunOnShiftTabAndOnAClickButNotOnTypingOrAnotherWindow) {
    QTest::keyClicks(Form1->Edit1, "5");
    EXPECT_EQ(Form1->StringGrid1->RowCount(), 2);  // typing alone runs nothing

    // Another application's window takes the activation and gives it back.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    // The switch has to be complete before the other window is hidden; otherwise Edit1 might not
    // lose the activation at all and the row check below would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    other.hide();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit1->hasFocus(); }));
    EXPECT_EQ(Form1->StringGrid1->RowCount(), 2);

    QTest::keyClick(Form1->Edit1, Qt::Key_Backtab);
    ASSERT_TRUE(WaitFor([] { return !Form1->Edit1->hasFocus(); }));
    EXPECT_EQ(Form1->StringGrid1->RowCount(), 6);

    Form1->Edit1->setFocus();
    ASSERT_TRUE(WaitFor([] { return Form1->Edit1->hasFocus(); }));
    // Selecting the old text lets "8" replace the "5"; added to it, the digit would make a
    // different total and not the 9 rows expected.
    QTest::keyClick(Form1->Edit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Form1->Edit1, "8");
    QTest::mouseClick(Form1->Edit2, Qt::LeftButton);
    EXPECT_TRUE(Form1->Edit2->hasFocus());
    EXPECT_EQ(Form1->StringGrid1->RowCount(), 9);

    // A click into the roster grid is a focus move as well.
    QTest::keyClicks(Form1->Edit2, "2");
    // Model row 2 is grid row 3, as the header is not in the model. visualRect gives viewport
    // coordinates, so the click goes to the viewport. Leaving Edit2 with "2" then gives 3 * 2 = 6
    // result rows.
    const QRect cell = Form1->StringGrid1->visualRect(Form1->StringGrid1->model()->index(2, 1));
    QTest::mouseClick(Form1->StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(Form1->StringGrid2->RowCount(), 6);
    EXPECT_TRUE(WaitFor([] { return Form1->StringGrid1->CellEditor()->hasFocus(); }));
}

TEST_F(FormTest, TheExitButtonClosesTheWindow) {
    BoxWatcher watcher;
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([] { return !Form1->isVisible(); }));
    // Closing must not ask for confirmation or report anything.
    EXPECT_TRUE(watcher.Boxes().empty());
}

}  // namespace
