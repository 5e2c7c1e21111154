// The edit menu's items and the roster's keys run the same commands: with the
// cell editor holding the keyboard and a block of the roster marked, the item
// and its key leave the roster, the total box, the mark and the clipboard
// alike.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <functional>

#include "featured_form_fixture.h"

namespace {

using ui_testing::FeaturedFormTest;
using Rows = std::vector<std::pair<std::string, std::string>>;

class EditCommandsTest : public FeaturedFormTest {
protected:
    // What the commands change, as text that a failure shows.
    static std::string Now() {
        std::string state;
        for (const auto& [id, weight] : RosterRows()) state += id + "," + weight + ";";
        const TGridRect marked = Roster()->Selection();
        state += " total " + Form1->Edit1->Text();
        state += " marked " + std::to_string(marked.Left) + "," + std::to_string(marked.Top) + "-" +
                 std::to_string(marked.Right) + "," + std::to_string(marked.Bottom);
        state += " editor marks '" + Roster()->CellEditor()->selectedText().toStdString() + "'";
        state += " clipboard '" + ClipboardText() + "'";
        state += Edits().History().CanUndo() ? " can undo" : "";
        state += Edits().History().CanRedo() ? " can redo" : "";
        return state;
    }

    // Three subjects, a pasted block marked, the editor on its first cell.
    static void PrepareAfterAPaste() {
        SetRoster({{"A1", "25"}, {"A2", "26"}, {"A3", "27"}});
        Form1->Edit1->SetText("3");
        QLineEdit* editor = EditRosterCell(0, 2);
        Roster()->SetSelection({0, 2, 0, 2});  // whatever the last case marked
        SetClipboardText("B1\t30\nB2\t31\n");
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(Roster()->Selection(), (TGridRect{0, 2, 1, 3})) << Now();
    }
};

TEST_F(EditCommandsTest, TheMenuItemAndItsKeyDoTheSameInTheRoster) {
    const struct {
        const char* item;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> before;  // besides the paste and its marked block
    } cases[] = {
        {"action.edit.paste", Qt::Key_V, Qt::ControlModifier, [] { SetClipboardText("C1\t40\nC2\t41\nC3\t42\n"); }},
        {"action.edit.delete", Qt::Key_Delete, Qt::NoModifier, [] {}},
        {"action.edit.undo", Qt::Key_Z, Qt::ControlModifier, [] {}},
        {"action.edit.redo", Qt::Key_Y, Qt::ControlModifier,
         [] { QTest::keyClick(Roster()->CellEditor(), Qt::Key_Z, Qt::ControlModifier); }},
        {"action.edit.copy", Qt::Key_C, Qt::ControlModifier, [] { SetClipboardText("x"); }},
        {"action.edit.select-all", Qt::Key_A, Qt::ControlModifier, [] {}},
    };
    for (const auto& c : cases) {
        PrepareAfterAPaste();
        c.before();
        const std::string before = Now();
        QTest::keyClick(Roster()->CellEditor(), c.key, c.modifiers);
        const std::string byKey = Now();

        PrepareAfterAPaste();
        c.before();
        ASSERT_EQ(Now(), before) << c.item;
        ASSERT_TRUE(Roster()->CellEditor()->hasFocus()) << c.item;
        ActionNamed(c.item)->trigger();
        EXPECT_EQ(Now(), byKey) << c.item;
        EXPECT_NE(byKey, before) << c.item << " changes something";
    }
}

}  // namespace
