// Copying out of both grids: the marked block or the whole grid as
// tab-separated text and an HTML table, read back cell for cell, and the
// groups in long form.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "box_watcher.h"
#include "featured_form_fixture.h"
#include "roster_io/block_reader.h"
#include "roster_io/html_table_reader.h"
#include "ui/roster/grid_clipboard.h"
#include "ui/roster/roster_files.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FeaturedFormTest;
using ui_testing::WaitFor;

class GridCopy : public FeaturedFormTest {
protected:
    // Six subjects in two groups, grouped by the real button.
    void GroupSixSubjects() {
        // The total goes in before the group count, and each Tab runs an exit handler that sizes a
        // grid. Six subjects in two groups give a label column plus three members, and three rows
        // per group.
        TypeAndTab(Form1->Edit1, "6");
        TypeAndTab(Form1->Edit2, "2");
        SetRoster({{"大鼠-001", "25.5"},
                   {"大鼠-002", "26"},
                   {"大鼠-003", "24.5"},
                   {"大鼠-004", "25"},
                   {"大鼠-005", "26.5"},
                   {"大鼠-006", "24"}});
        Form1->Edit3->SetText("0.5");
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        // Cell (1, 1) holds the first member's ID, so an empty one means that nothing was placed.
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_FALSE(Result()->Cells(1, 1).empty());
    }

    // Reads the grid through Cells(col, row) into table[row][col], labels included, so that it
    // compares directly with what a clipboard reader returns.
    static roster_io::TextTable Shown(const TStringGrid& grid) {
        roster_io::TextTable table;
        for (std::int32_t row = 0; row < grid.RowCount(); ++row) {
            roster_io::Row& cells = table.emplace_back();
            for (std::int32_t col = 0; col < grid.ColCount(); ++col) cells.push_back(grid.Cells(col, row));
        }
        return table;
    }

    static roster_io::TextTable ClipboardTsv() {
        // The byte array needs a name: the string_view handed to the reader points into it and
        // would dangle if it were a temporary.
        const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
        return roster_io::ReadBlock(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))).rows;
    }
    static roster_io::TextTable ClipboardHtml() {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        EXPECT_TRUE(data->hasHtml());
        const QByteArray html = data->html().toUtf8();
        return roster_io::ReadHtmlTable(std::string_view(html.constData(), static_cast<std::size_t>(html.size()))).rows;
    }

    // Takes a model row, which leaves out fixed rows. In the result grid the two counts agree:
    // model cells (1, 1) and (2, 2) select the rectangle {1, 1, 2, 2}.
    static void ClickCell(TStringGrid* grid, int modelRow, int col) {
        const QRect cell = grid->visualRect(grid->model()->index(modelRow, col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

TEST_F(GridCopy, CtrlCOnOneResultCellCopiesTheWholeGridWithItsLabelsCellForCell) {
    GroupSixSubjects();
    ClickCell(Result(), 1, 2);
    ASSERT_TRUE(WaitFor([] { return Result()->hasFocus(); }));
    QTest::keyClick(Result(), Qt::Key_C, Qt::ControlModifier);
    const roster_io::TextTable screen = Shown(*Result());
    // Two groups of three rows each: label, IDs and weights.
    ASSERT_EQ(screen.size(), 6u);
    EXPECT_EQ(screen[0][0], "1组:");
    EXPECT_EQ(ClipboardTsv(), screen);
    EXPECT_EQ(ClipboardHtml(), screen);
}

TEST_F(GridCopy, AMarkedBlockIsCopiedAloneAndCtrlASelectsTheWholeGrid) {
    GroupSixSubjects();
    ClickCell(Result(), 1, 1);
    // Shift extends the selection from the cell clicked before, so the corners (1, 1) and (2, 2)
    // enclose four cells.
    QTest::mouseClick(Result()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      Result()->visualRect(Result()->model()->index(2, 2)).center());
    EXPECT_EQ(Result()->Selection(), (TGridRect{1, 1, 2, 2}));
    QTest::keyClick(Result(), Qt::Key_C, Qt::ControlModifier);
    // The table is written row by row while Cells takes the column first, hence Cells(2, 1) as the
    // second value of the first row.
    const roster_io::TextTable expected = {{Result()->Cells(1, 1), Result()->Cells(2, 1)},
                                           {Result()->Cells(1, 2), Result()->Cells(2, 2)}};
    EXPECT_EQ(ClipboardTsv(), expected);

    QTest::keyClick(Result(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Result()->Selection(), Result()->AllCells());
    QTest::keyClick(Result(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardTsv(), Shown(*Result()));
}

TEST_F(GridCopy, TheCopyItemSaysCopyAllWhenOneCellIsMarked) {
    GroupSixSubjects();
    ClickCell(Result(), 1, 1);
    QMenu* edit = BarMenu("编辑");
    ASSERT_NE(edit, nullptr);
    // The item gets its wording when the menu is about to open. Emitting the signal by hand brings
    // that about without a popup, and aboutToHide closes the pair before the selection changes.
    emit edit->aboutToShow();
    EXPECT_EQ(ActionNamed("action.edit.copy")->text(), QString("复制全部(&C)"));
    emit edit->aboutToHide();
    Result()->SetSelection({1, 1, 2, 2});
    emit edit->aboutToShow();
    EXPECT_EQ(ActionNamed("action.edit.copy")->text(), QString("复制(&C)"));
    emit edit->aboutToHide();
}

// U+FEFF takes no room on screen; an ID that begins with one is another ID
// than the one without, and keeps it on the clipboard.
TEST_F(GridCopy, AnIdThatBeginsWithAByteOrderMarkKeepsItOnTheClipboard) {
    // The literal is split after the mark because a hex escape takes in as many hex digits as
    // follow it: written in one piece, 001 would become part of the last escape.
    const roster_io::TextTable table = {{"\xEF\xBB\xBF"
                                         "001",
                                         "25"},
                                        {"002", "26"}};
    PutTableOnClipboard(table);
    // The raw text is searched before the readers come in, so a mark lost while copying can be
    // told from one lost while reading back.
    EXPECT_NE(ClipboardText().find("\xEF\xBB\xBF"
                                   "001"),
              std::string::npos)
        << ClipboardText();
    EXPECT_EQ(ClipboardTsv(), table);
    EXPECT_EQ(ClipboardHtml(), table);
}

TEST_F(GridCopy, TheRosterCopiesWithItsHeadingAndPastesBackUnchanged) {
    // These values need quoting to survive as text: a tab inside an ID, an ID with quotes of its
    // own, leading zeros and an empty weight.
    SetRoster({{"A\t1", "25.5"}, {"007", "26"}, {"\"q\"", ""}});
    QLineEdit* editor = EditRosterCell(0, 1);
    // With the whole text of the cell marked, copying takes the roster and its heading rather than
    // the one cell. The part selection further down is the opposite case.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    const roster_io::TextTable expected = {{"编号", "体重"}, {"A\t1", "25.5"}, {"007", "26"}, {"\"q\"", ""}};
    EXPECT_EQ(ClipboardTsv(), expected);
    // Part of a cell's text marked: the editor copies just that.
    editor->setSelection(0, 1);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "A");
    // The whole roster copied, emptied and pasted back.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    // Deleting empties the cells but keeps the three rows.
    EXPECT_EQ(RosterRows(), (std::vector<std::pair<std::string, std::string>>{{"", ""}, {"", ""}, {"", ""}}));
    QTest::keyClick(Roster()->CellEditor(), Qt::Key_V, Qt::ControlModifier);
    // Four lines were copied and three rows come back: the heading line is recognised and does not
    // land as a subject.
    EXPECT_EQ(RosterRows(),
              (std::vector<std::pair<std::string, std::string>>{{"A\t1", "25.5"}, {"007", "26"}, {"\"q\"", ""}}));
}

TEST_F(GridCopy, TheLongFormListsEverySubjectWithItsGroupIdAndWeight) {
    {
        // Lives in a block of its own, so this watcher is gone before the grouping run starts.
        BoxWatcher watcher;
        ActionNamed("action.edit.copy-long-form")->trigger();
        EXPECT_EQ(watcher.Texts(), std::vector<std::string>{kMsgNoResultYet});
    }
    GroupSixSubjects();
    QTest::keyClick(Form1->Button1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const roster_io::TextTable copied = ClipboardTsv();
    ASSERT_EQ(copied.size(), 7u);
    EXPECT_EQ(copied[0], (roster_io::Row{"组别", "编号", "体重"}));
    std::size_t line = 1;
    for (int group = 1; group <= 2; ++group) {
        // A group takes three rows, with the IDs in the second and the weights in the third: group
        // 2 has its IDs in row 3 * 1 + 1 = 4 and its weights in row 5. The line counter runs on
        // across groups, from 1 to 6.
        const std::int32_t idRow = 3 * (group - 1) + 1;
        for (std::int32_t col = 1; col <= 3; ++col, ++line) {
            EXPECT_EQ(copied[line], (roster_io::Row{std::to_string(group), Result()->Cells(col, idRow),
                                                    Result()->Cells(col, idRow + 1)}));
        }
    }
}

TEST_F(GridCopy, ASixtyRowSpreadsheetRosterIsPastedGroupedAndCopiedBackWithoutTypingAWeight) {
    QString sheet = "动物编号\t体重(g)\r\n";
    for (int i = 1; i <= 60; ++i)
        sheet += QString("M%1\t%2.%3\r\n").arg(i, 3, 10, QChar('0')).arg(180 + i % 40).arg(i % 10);
    SetClipboardText(sheet);
    QTest::keyClick(EditRosterCell(0, 1), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Form1->Edit1->Text(), "60");
    ASSERT_EQ(Roster()->Cells(1, 60), "200.0");
    TypeAndTab(Form1->Edit2, "4");
    Form1->Edit3->SetText("0.05");
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    // 60 subjects in 4 groups make 15 members each, plus the label column. Cell (15, 11) is the
    // last weight of group 4, since 3 * 3 + 2 = 11.
    ASSERT_EQ(Result()->ColCount(), 16);
    ASSERT_FALSE(Result()->Cells(15, 11).empty());

    ClickCell(Result(), 0, 0);
    QTest::keyClick(Result(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardTsv(), Shown(*Result()));
    QTemporaryDir dir;
    EXPECT_TRUE(Files().ExportXlsx(dir.filePath("groups.xlsx").toStdString()));
}

}  // namespace
