// Pasting a roster from the clipboard with Ctrl+V in the roster: where the
// block lands, how the roster grows, undo and redo of a paste, and pastes
// that fail or find nothing to paste.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "box_watcher.h"
#include "featured_form_fixture.h"
#include "ui/roster/roster_paste.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FeaturedFormTest;
using ui_testing::WaitFor;
using Rows = std::vector<std::pair<std::string, std::string>>;

// Each test drives the real form: it fills the roster, opens a cell's editor, puts content on the
// clipboard and sends Ctrl+V or triggers the menu item. It then reads back the cells, the total
// box, the grid's shape and the undo history. A block of several cells is written to the grid as
// one history step, whereas a single value goes through the cell editor's own text and undo. The
// clipboard and the form are shared state, so loops set them anew for each case.
class RosterPaste : public FeaturedFormTest {
protected:
    // The key goes to the cell editor, where the focus sits while a cell is edited. QTest delivers
    // it synchronously, so callers can check the roster on the next line without waiting.
    static void PressPaste(QLineEdit* editor) { QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier); }
};

TEST_F(RosterPaste, ABlockLandsAtTheCurrentCellAsASpreadsheetPutsIt) {
    const struct {
        const char* what;
        QString clipboard;
        bool htmlOnly;
        Rows before;
        // Grid coordinates: column 0 holds the IDs and column 1 the weights. Row 0 is the heading,
        // so the first animal's row is 1.
        std::int32_t col, row;
        Rows after;
        // Filled only when the paste made the roster grow. Three lines pasted from row 2 end at
        // row 4, giving "4", while two lines into two existing rows leave the box empty.
        std::string total;  // the total box afterwards
    } cases[] = {
        {"spreadsheet TSV with heading, CR LF, trailing line break",
         "编号\t体重\r\nA1\t25.5\r\nA2\t26\r\n",
         false,
         {{"", ""}},
         0,
         1,
         {{"A1", "25.5"}, {"A2", "26"}},
         "2"},
        {"TSV without heading, LF, no trailing line break",
         "A1\t25.5\nA2\t26",
         false,
         {{"", ""}},
         0,
         1,
         {{"A1", "25.5"}, {"A2", "26"}},
         "2"},
        {"lone CR line ends", "A1\t25\rA2\t26\r", false, {{"", ""}}, 0, 1, {{"A1", "25"}, {"A2", "26"}}, "2"},
        {"quoted fields holding a tab, a quote and a line break",
         "\"A\t1\"\t\"25\n5\"\r\n\"B \"\"2\"\"\"\t26\r\n",
         false,
         {{"", ""}},
         0,
         1,
         {{"A\t1", "25\n5"}, {"B \"2\"", "26"}},
         "2"},
        {"comma-separated",
         "ID,Weight\nA1,25.5\nA2,26\n",
         false,
         {{"", ""}},
         0,
         1,
         {{"A1", "25.5"}, {"A2", "26"}},
         "2"},
        {"semicolon-separated with decimal commas",
         "A1;25,5\nA2;26\n",
         false,
         {{"", ""}},
         0,
         1,
         {{"A1", "25,5"}, {"A2", "26"}},
         "2"},
        {"one column into the weight column fills weights only",
         "25.5\n26\n27\n",
         false,
         {{"A1", ""}, {"A2", ""}, {"A3", ""}},
         1,
         1,
         {{"A1", "25.5"}, {"A2", "26"}, {"A3", "27"}},
         ""},
        {"one column with its heading",
         "体重(g)\r\n25.5\r\n26\r\n",
         false,
         {{"A1", "1"}, {"A2", "2"}},
         1,
         1,
         {{"A1", "25.5"}, {"A2", "26"}},
         ""},
        {"fields beyond the two columns are dropped",
         "A1\t25\textra\tmore\nA2\t26\n",
         false,
         {{"", ""}, {"", ""}},
         0,
         1,
         {{"A1", "25"}, {"A2", "26"}},
         ""},
        {"into the weight column only the first field",
         "25\tnot kept\n",
         false,
         {{"A1", "x"}},
         1,
         1,
         {{"A1", "25"}},
         ""},
        {"more rows than the roster: it grows",
         "A2\t26\nA3\t27\nA4\t28\n",
         false,
         {{"A1", "25"}, {"", ""}},
         0,
         2,
         {{"A1", "25"}, {"A2", "26"}, {"A3", "27"}, {"A4", "28"}},
         "4"},
        {"a short line empties the rest of its block row",
         "A1\t25\nA2\n",
         false,
         {{"x", "1"}, {"y", "2"}},
         0,
         1,
         {{"A1", "25"}, {"A2", ""}},
         ""},
        {"texts are kept exactly, blanks included",
         " A1 \t 25.5 \n",
         false,
         {{"", ""}},
         0,
         1,
         {{" A1 ", " 25.5 "}},
         ""},
        {"an HTML table when it is the only flavour",
         "<table><tr><td>编号</td><td>体重</td></tr><tr><td>A1</td><td>25.5</td></tr>"
         "<tr><td>A2</td><td>26</td></tr></table>",
         true,
         {{"", ""}},
         0,
         1,
         {{"A1", "25.5"}, {"A2", "26"}},
         "2"},
    };
    for (const auto& c : cases) {
        SetRoster(c.before);
        // Emptied before each paste so that an expected "" proves the paste did not write the
        // total, rather than showing a value left by the case before.
        Form1->Edit1->SetText("");
        QLineEdit* editor = EditRosterCell(c.col, c.row);
        if (c.htmlOnly) {
            // With no plain text beside it, the table markup is all the paste has to read.
            SetClipboardHtmlOnly(c.clipboard);
        } else {
            SetClipboardText(c.clipboard);
        }
        // Created after the setup, right before the key press, so the boxes it reports belong to
        // this paste.
        BoxWatcher watcher;
        PressPaste(editor);
        EXPECT_TRUE(watcher.Boxes().empty()) << c.what;
        EXPECT_EQ(RosterRows(), c.after) << c.what;
        EXPECT_EQ(Form1->Edit1->Text(), c.total) << c.what;
        EXPECT_TRUE(editor->hasFocus()) << c.what;
    }
}

TEST_F(RosterPaste, TheGrownRosterIsSizedAsTheTotalBoxWouldSizeItAndThePastedBlockIsMarked) {
    QString block;
    // Weights run from 201 to 260, so the last line is R60 with 260 and a shifted or lost row
    // shows in the checks below.
    for (int i = 1; i <= 60; ++i) block += QString("R%1\t%2\r\n").arg(i).arg(200 + i);
    SetClipboardText(block);
    PressPaste(EditRosterCell(0, 1));
    // Sixty pasted rows plus the heading row.
    EXPECT_EQ(Roster()->RowCount(), 61);
    EXPECT_EQ(Form1->Edit1->Text(), "60");
    EXPECT_EQ(Roster()->Cells(0, 60), "R60");
    EXPECT_EQ(Roster()->Cells(1, 60), "260");
    // Left, top, right, bottom: both columns, rows 1 to 60. The current cell stays at the block's
    // top left corner instead of moving to its end.
    EXPECT_EQ(Roster()->Selection(), (TGridRect{0, 1, 1, 60}));
    EXPECT_EQ(Roster()->Col(), 0);
    EXPECT_EQ(Roster()->Row(), 1);
    EXPECT_EQ(Roster()->CellEditor()->text(), QString("R1"));
}

TEST_F(RosterPaste, OneValueGoesIntoTheCellEditorAsTyped) {
    SetRoster({{"A1", "25"}});
    QLineEdit* editor = EditRosterCell(1, 1);
    // The caret goes behind "25" with nothing marked, so the pasted "5.5" is inserted there and
    // gives "255.5" instead of replacing the text.
    editor->setCursorPosition(2);
    SetClipboardText("5.5");
    PressPaste(editor);
    EXPECT_EQ(Roster()->Cells(1, 1), "255.5");
    // A comma inside one value is not a separator: a decimal comma stays.
    editor->selectAll();
    SetClipboardText("25,5");
    PressPaste(editor);
    EXPECT_EQ(Roster()->Cells(1, 1), "25,5");
    // The editor's own undo takes back its own paste.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    // Back to the result of the first paste, not to "25": the two pastes are separate steps in the
    // editor.
    EXPECT_EQ(Roster()->Cells(1, 1), "255.5");
}

TEST_F(RosterPaste, AClipboardWithoutUsableTextChangesNothing) {
    SetRoster({{"A1", "25"}, {"A2", "26"}});
    Form1->Edit1->SetText("2");
    // The null string stands for a cleared clipboard; the other two hold only separators and line
    // breaks, which give no cell any text.
    for (const QString& nothing : {QString(), QString("\n"), QString("\t\r\n\t\r\n")}) {
        QGuiApplication::clipboard()->clear();
        if (!nothing.isNull()) SetClipboardText(nothing);
        BoxWatcher watcher;
        PressPaste(EditRosterCell(0, 1));
        EXPECT_TRUE(watcher.Boxes().empty());
        EXPECT_EQ(RosterRows(), (Rows{{"A1", "25"}, {"A2", "26"}}));
        EXPECT_EQ(Form1->Edit1->Text(), "2");
    }
    // Checked once after the loop: a step recorded by any of the three pastes would still be
    // there.
    EXPECT_FALSE(Edits().History().CanUndo());
}

TEST_F(RosterPaste, AFailedPasteShowsWhyAndChangesNothing) {
    std::string tooMany;
    for (int i = 0; i < 100000; ++i) tooMany += "S\t1\n";
    std::string reachesBeyond;  // fits the limit, but not from row 2 on
    // Starting at row 2, the last of these lines would land on row 10001.
    for (int i = 0; i < 10000; ++i) reachesBeyond += "S\t1\n";
    const struct {
        QString clipboard;
        std::string message;
        bool htmlOnly = false;
    } cases[] = {
        {"A1\t25\nA2\t\"26\nA3\t27\n", std::string(kMsgPasteFailedPrefix) + "第2行：引号未闭合"},
        {QString::fromStdString(tooMany), kMsgPasteBeyondLimit},
        {QString::fromStdString(reachesBeyond), kMsgPasteBeyondLimit},
        {QString("A1\t25\nA2\t2") + QChar(0) + "6\n",
         std::string(kMsgPasteFailedPrefix) + "第2行：含有空字符，不是文本内容"},
        {"A1\t" + QString(1000000, 'x') + "\n",
         std::string(kMsgPasteFailedPrefix) + "第1行第2列：单元格超过32767个字符"},
        // an HTML table that breaks off inside a tag, in a row and between rows
        {"<table><tr><td>B1</td><td>30</td></tr><tr><td>B2</td><td",
         std::string(kMsgPasteFailedPrefix) + "第2行：HTML内容不完整（有未结束的标记）", true},
        {"<table><tr><td>B1</td><td>30</td></tr><!-- cut",
         std::string(kMsgPasteFailedPrefix) + "第2行：HTML内容不完整（有未结束的标记）", true},
    };
    for (const auto& c : cases) {
        SetRoster({{"A1", "25"}, {"A2", "26"}});
        Form1->Edit1->SetText("2");
        // Starting on a filled row makes a partial write visible: in the first case the line
        // before the unclosed quote is valid and would overwrite A2. The line numbers in the
        // messages count from the start of the clipboard content, not from the grid's row.
        QLineEdit* editor = EditRosterCell(0, 2);
        if (c.htmlOnly)
            SetClipboardHtmlOnly(c.clipboard);
        else
            SetClipboardText(c.clipboard);
        BoxWatcher watcher;
        PressPaste(editor);
        // Comparing the whole list also demands that exactly one box appears.
        EXPECT_EQ(watcher.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(RosterRows(), (Rows{{"A1", "25"}, {"A2", "26"}}));
        EXPECT_EQ(Form1->Edit1->Text(), "2");
        // Heading plus two rows: the roster must not have grown before the failure was found.
        EXPECT_EQ(Roster()->RowCount(), 3);
    }
    EXPECT_FALSE(Edits().History().CanUndo());
}

TEST_F(RosterPaste, OneUndoTakesBackAWholePasteAlsoWithTheFocusInTheCellEditor) {
    SetRoster({{"A1", "25"}, {"", ""}});
    Form1->Edit1->SetText("2");
    QLineEdit* editor = EditRosterCell(0, 2);
    SetClipboardText("B1\t30\nB2\t31\nB3\t32\n");
    PressPaste(editor);
    ASSERT_EQ(RosterRows(), (Rows{{"A1", "25"}, {"B1", "30"}, {"B2", "31"}, {"B3", "32"}}));
    ASSERT_EQ(Form1->Edit1->Text(), "4");

    // The undo key has to reach the editor, since the point is that the block is taken back even
    // from there.
    ASSERT_TRUE(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(RosterRows(), (Rows{{"A1", "25"}, {"", ""}}));
    EXPECT_EQ(Form1->Edit1->Text(), "2");
    // The paste had grown the grid to five rows, so undo must restore its size and the total as
    // well as the cells.
    EXPECT_EQ(Roster()->RowCount(), 3);
    // The open editor must show the restored cell, not the pasted "B1" it held before.
    EXPECT_EQ(editor->text(), QString(""));

    QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(RosterRows(), (Rows{{"A1", "25"}, {"B1", "30"}, {"B2", "31"}, {"B3", "32"}}));
    EXPECT_EQ(Form1->Edit1->Text(), "4");
}

TEST_F(RosterPaste, TypingAfterAPasteIsUndoneFirstThenThePaste) {
    SetRoster({{"", ""}});
    QLineEdit* editor = EditRosterCell(0, 1);
    SetClipboardText("B1\t30\nB2\t31\n");
    PressPaste(editor);
    // The paste left "B1" marked in the editor, so typing replaces it.
    QTest::keyClicks(editor, "Z9");  // over the marked text
    EXPECT_EQ(Roster()->Cells(0, 1), "Z9");
    QTest::keyClick(editor, Qt::Key_Down);  // the typing becomes a step of its own
    // The editor is fetched again because the current cell has moved. This first undo brings back
    // "B1"; the second removes the block and the row it added.
    QTest::keyClick(Roster()->CellEditor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(RosterRows(), (Rows{{"B1", "30"}, {"B2", "31"}}));
    QTest::keyClick(Roster()->CellEditor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(RosterRows(), (Rows{{"", ""}}));
    // Typed, not yet left: the editor's own undo goes first.
    editor = EditRosterCell(1, 1);
    QTest::keyClicks(editor, "4");
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    // The cell was empty before "4" was typed, and undoing inside the editor must not reach
    // further back into the roster's history.
    EXPECT_EQ(Roster()->Cells(1, 1), "");
    EXPECT_EQ(RosterRows(), (Rows{{"", ""}}));
}

TEST_F(RosterPaste, ThePasteMenuItemPastesIntoTheRosterAlsoWithTheFocusOnAButton) {
    SetRoster({{"", ""}});
    Form1->Button1->setFocus();
    // Focus may arrive only after events are processed, and the menu items act according to where
    // it is.
    ASSERT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
    SetClipboardText("A1\t25\nA2\t26\n");
    ActionNamed("action.edit.paste")->trigger();
    EXPECT_EQ(RosterRows(), (Rows{{"A1", "25"}, {"A2", "26"}}));
    ActionNamed("action.edit.undo")->trigger();
    EXPECT_EQ(RosterRows(), (Rows{{"", ""}}));
    // With the focus in an edit box of the band the items act on its text.
    Form1->Edit2->setFocus();
    ASSERT_TRUE(WaitFor([] { return Form1->Edit2->hasFocus(); }));
    SetClipboardText("3");
    ActionNamed("action.edit.paste")->trigger();
    EXPECT_EQ(Form1->Edit2->Text(), "3");
    // The roster stays blank, so the paste went to the focused box alone.
    EXPECT_EQ(RosterRows(), (Rows{{"", ""}}));
}

}  // namespace
