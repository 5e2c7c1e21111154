// Typing a roster without the mouse: Enter moves on, arrows at the text's
// ends move between cells, Delete empties a marked block (undoably) or
// deletes characters in one cell, a caret key lets a marked block go; long
// texts show in tooltips; the roster's columns can be widened by the user.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

#include "box_watcher.h"
#include "featured_form_fixture.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FeaturedFormTest;
using ui_testing::WaitFor;
using Rows = std::vector<std::pair<std::string, std::string>>;

class RosterKeyboard : public FeaturedFormTest {
protected:
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static void Type(const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); }
};

TEST_F(RosterKeyboard, AThreeRowRosterIsTypedByKeysOnly) {
    BoxWatcher watcher;
    Type("3");
    Key(Qt::Key_Tab);                              // the total box sizes the roster
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Tab);  // group count, tolerance, both buttons
    ASSERT_TRUE(WaitFor([] { return QApplication::focusWidget() == Roster()->CellEditor(); }));
    ASSERT_EQ(Roster()->RowCount(), 4);
    for (const char* text : {"A1", "25.5", "A2", "26", "A3", "27"}) {
        Type(text);
        Key(Qt::Key_Return);
    }
    EXPECT_EQ(RosterRows(), (Rows{{"A1", "25.5"}, {"A2", "26"}, {"A3", "27"}}));
    // Enter on the last cell stays there, its text marked to be typed over.
    EXPECT_EQ(Roster()->Col(), 1);
    EXPECT_EQ(Roster()->Row(), 3);
    EXPECT_EQ(Roster()->CellEditor()->selectedText(), QString("27"));
    // Shift+Enter goes back: to the ID, then to the weight of the row above.
    Key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Roster()->Col(), 0);
    Key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Roster()->Col(), 1);
    EXPECT_EQ(Roster()->Row(), 2);
    // Arrows: within the text first, across cells at its ends.
    Key(Qt::Key_End);
    Key(Qt::Key_Left);
    EXPECT_EQ(Roster()->Col(), 1);
    Key(Qt::Key_Home);
    Key(Qt::Key_Left);
    EXPECT_EQ(Roster()->Col(), 0);
    Key(Qt::Key_End);
    Key(Qt::Key_Right);
    EXPECT_EQ(Roster()->Col(), 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(Roster()->Row(), 1);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(Roster()->Row(), 3);
    // Enter in the grid never starts a run.
    EXPECT_TRUE(watcher.Boxes().empty());
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Result()->Cells(1, 1), "");
}

TEST_F(RosterKeyboard, DeleteEmptiesAMarkedBlockUndoablyAndDeletesCharactersInOneCell) {
    SetRoster({{"A1", "25"}, {"A2", "26"}, {"A3", "27"}});
    QLineEdit* editor = EditRosterCell(0, 1);
    // One cell: Delete is the edit box's, on characters.
    editor->setCursorPosition(0);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Roster()->Cells(0, 1), "1");
    // A marked block (Shift+click) is emptied at once.
    const QRect corner = Roster()->visualRect(Roster()->model()->index(1, 1));
    QTest::mouseClick(Roster()->viewport(), Qt::LeftButton, Qt::ShiftModifier, corner.center());
    ASSERT_EQ(Roster()->Selection(), (TGridRect{0, 1, 1, 2}));
    Key(Qt::Key_Delete);
    EXPECT_EQ(RosterRows(), (Rows{{"", ""}, {"", ""}, {"A3", "27"}}));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(RosterRows(), (Rows{{"1", "25"}, {"A2", "26"}, {"A3", "27"}}));
    Key(Qt::Key_Z, Qt::ControlModifier);  // then the deleted character
    EXPECT_EQ(RosterRows(), (Rows{{"A1", "25"}, {"A2", "26"}, {"A3", "27"}}));
    // Typing with a block marked goes into the current cell only.
    Roster()->SetSelection({0, 1, 1, 3});
    QTest::keyClicks(Roster()->CellEditor(), "X");
    EXPECT_TRUE(Roster()->Selection().IsSingleCell());
    Key(Qt::Key_Delete);
    EXPECT_EQ(RosterRows().back(), (std::pair<std::string, std::string>{"A3", "27"}));
    // Delete pressed on a button clears nothing, whatever the roster has marked.
    Roster()->SetSelection({0, 1, 1, 3});
    Form1->Button1->setFocus();
    ASSERT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
    Key(Qt::Key_Delete);
    EXPECT_EQ(RosterRows(), (Rows{{"A1", "25"}, {"A2", "X"}, {"A3", "27"}}));
}

TEST_F(RosterKeyboard, ACaretKeyAfterAPasteLetsTheBlockGoSoThatDeleteEditsText) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Rows after;  // the roster after the key and then Delete
    } cases[] = {
        {Qt::Key_Home, Qt::NoModifier, {{"1", "25"}, {"A2", "26"}}},
        {Qt::Key_End, Qt::NoModifier, {{"A1", "25"}, {"A2", "26"}}},
        {Qt::Key_Left, Qt::NoModifier, {{"A", "25"}, {"A2", "26"}}},  // the caret was at the end
        {Qt::Key_Right, Qt::NoModifier, {{"A1", "25"}, {"A2", "26"}}},
        {Qt::Key_Down, Qt::NoModifier, {{"A1", "25"}, {"", "26"}}},
        // Not a caret key: the block stays marked and Delete empties it.
        {Qt::Key_Shift, Qt::NoModifier, {{"", ""}, {"", ""}}},
    };
    for (const auto& c : cases) {
        SetRoster({{"", ""}, {"", ""}});
        EditRosterCell(0, 1);
        SetClipboardText("A1\t25\r\nA2\t26\r\n");
        Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(Roster()->Selection(), (TGridRect{0, 1, 1, 2}));
        Key(c.key, c.modifiers);
        Key(Qt::Key_Delete);
        EXPECT_EQ(RosterRows(), c.after) << QKeySequence(c.key | c.modifiers).toString().toStdString();
    }
}

TEST_F(RosterKeyboard, ACellTooNarrowForItsTextShowsItWholeInATooltip) {
    const std::string longId = "大鼠-对照组-雄性-0001";
    SetRoster({{longId, "25"}, {"A2", "26"}});
    const QModelIndex clipped = Roster()->model()->index(0, 0);
    EXPECT_EQ(clipped.data(Qt::ToolTipRole).toString().toStdString(), longId);
    EXPECT_FALSE(Roster()->model()->index(1, 0).data(Qt::ToolTipRole).isValid());
    // The cell under the editor shows it too.
    EditRosterCell(0, 1);
    QLineEdit* editor = Roster()->CellEditor();
    QHelpEvent help(QEvent::ToolTip, editor->rect().center(), editor->mapToGlobal(editor->rect().center()));
    QApplication::sendEvent(editor, &help);
    EXPECT_TRUE(WaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text().toStdString(), longId);
    QToolTip::hideText();
    // The result grid's 40-pixel columns as well; a huge text is shown cut, with a mark.
    Result()->SetCells(1, 1, "大鼠-对照组-0002");
    EXPECT_EQ(Result()->model()->index(1, 1).data(Qt::ToolTipRole).toString(), QString("大鼠-对照组-0002"));
    Result()->SetCells(2, 1, std::string(1000000, 'x'));
    const QString huge = Result()->model()->index(1, 2).data(Qt::ToolTipRole).toString();
    EXPECT_EQ(huge.size(), TStringGrid::kMaxToolTipChars + 1);
    EXPECT_EQ(huge.back(), QChar(0x2026));
}

TEST_F(RosterKeyboard, TheRosterColumnsCanBeWidenedByDraggingTheirHeadings) {
    QHeaderView* heading = Roster()->horizontalHeader();
    EXPECT_EQ(heading->sectionResizeMode(0), QHeaderView::Interactive);
    // Dragging the border between the two headings to the right.
    const int border = heading->sectionViewportPosition(0) + heading->sectionSize(0) - 1;
    const int y = heading->height() / 2;
    QTest::mousePress(heading->viewport(), Qt::LeftButton, {}, QPoint(border, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(border + 30, y),
                     heading->viewport()->mapToGlobal(QPointF(border + 30, y)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(heading->viewport(), &move);
    QTest::mouseRelease(heading->viewport(), Qt::LeftButton, {}, QPoint(border + 30, y));
    EXPECT_GE(Roster()->ColWidth(0), 54 + 25);
    // The editor follows: inside the grid lines, as before the drag.
    EXPECT_EQ(Roster()->CellEditor()->width(), Roster()->ColWidth(0) - 2);
    // The result grid, which has no heading row, is dragged by its grid lines: readable_groups_test.
}

}  // namespace
