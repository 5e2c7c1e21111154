// Roster files and the export of the groups, through the commands the menu
// items run once the file dialog has given a path: opening (UTF-8 with and
// without mark, GB18030), failed opens that change nothing, saving, the CSV
// and XLSX exports read back; and the menu item that asks for the path.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "box_watcher.h"
#include "featured_form_fixture.h"
#include "roster_io/block_reader.h"
#include "roster_io/xlsx_writer.h"
#include "ui/roster/roster_files.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FeaturedFormTest;
using ui_testing::WaitFor;
using Rows = std::vector<std::pair<std::string, std::string>>;

// Runs the roster and export commands on real files in a temporary folder, then checks both what
// is on disk and what the form shows: its grids, the total in Edit1 and the undo history. The
// helpers put test files into that folder, read results back and make a small grouping for the
// export tests. Those tests take their expected values from the result grid, so they hold
// whichever subject lands in which group. A BoxWatcher is constructed before the command whose
// message boxes a test checks.
class RosterFiles : public FeaturedFormTest {
protected:
    // The file closes as its QFile goes out of scope, so the bytes are on disk before the caller
    // passes the path on. Opened without the text flag, it keeps "\r\n" and a byte order mark as
    // given.
    std::string Write(const char* name, const std::string& bytes) {
        const QString path = dir_.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path.toStdString();
    }
    // Bytes come back unconverted, line ends included, as the save test compares them exactly. The
    // check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    static std::string Read(const std::string& path) {
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    std::string PathOf(const char* name) const { return dir_.filePath(QString::fromUtf8(name)).toStdString(); }

    // Four subjects in two groups give two a group. In the result grid a group takes three rows:
    // its IDs stand at row 3 * group + 1, the weights one row below, from column 1 on.
    void GroupFourSubjects() {
        TypeAndTab(Form1->Edit1, "4");
        TypeAndTab(Form1->Edit2, "2");
        // The values are picked for the exports: "007" must keep its zeros, "24.50" ends in a zero
        // that a number drops, and the comma in "A,4" needs quoting in CSV.
        SetRoster({{"大鼠-001", "25.5"}, {"007", "26"}, {"大鼠-003", "24.50"}, {"A,4", "25"}});
        Form1->Edit3->SetText("0.5");
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        ASSERT_FALSE(Result()->Cells(1, 1).empty());
    }

    // Each test gets its own fixture and so its own folder, which is removed with its files when
    // the fixture goes.
    QTemporaryDir dir_;
};

TEST_F(RosterFiles, OpeningReplacesTheRosterInEveryEncodingASpreadsheetSaves) {
    // The three files hold the same subjects but differ in mark, heading, separator, line ends and
    // encoding. The GB18030 literal is split after \xF3 because a hex escape would otherwise
    // swallow the digit that follows.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"mark.csv", "\xEF\xBB\xBF编号,体重\r\n大鼠1,25.5\r\n大鼠2,26\r\n大鼠3,27\r\n"},
        {"plain.tsv", "大鼠1\t25.5\n大鼠2\t26\n大鼠3\t27\n"},
        // 编号,体重 / 大鼠1,25.5 ... as GB18030 bytes
        {"gb18030.csv",
         "\xB1\xE0\xBA\xC5,\xCC\xE5\xD6\xD8\r\n\xB4\xF3\xCA\xF3"
         "1,25.5\r\n\xB4\xF3\xCA\xF3"
         "2,26\r\n\xB4\xF3\xCA\xF3"
         "3,27\r\n"},
    };
    for (const auto& file : files) {
        // Five old rows against three in the file, so that rows left over from the old roster
        // would show.
        SetRoster({{"old1", "1"}, {"old2", "2"}, {"old3", "3"}, {"old4", "4"}, {"old5", "5"}});
        Form1->Edit1->SetText("5");
        BoxWatcher watcher;
        EXPECT_TRUE(Files().OpenRoster(Write(file.name, file.bytes))) << file.name;
        EXPECT_TRUE(watcher.Boxes().empty()) << file.name;
        EXPECT_EQ(RosterRows(), (Rows{{"大鼠1", "25.5"}, {"大鼠2", "26"}, {"大鼠3", "27"}})) << file.name;
        EXPECT_EQ(Form1->Edit1->Text(), "3") << file.name;
        // Rows of the old roster do not come back when the total is raised.
        Roster()->SetRowCount(6);
        // Row 0 is the heading, so with six rows, row 5 is the fifth subject, where "old5" stood
        // before the file was opened.
        EXPECT_EQ(Roster()->Cells(0, 5), "") << file.name;
        // Back to the heading and three subjects, the size the opened file gave the grid.
        Roster()->SetRowCount(4);
    }
    // One undo brings the old roster back.
    Edits().History().Undo();
    // The single undo takes back the last file's opening as a whole, the rows and the total
    // together.
    EXPECT_EQ(RosterRows(), (Rows{{"old1", "1"}, {"old2", "2"}, {"old3", "3"}, {"old4", "4"}, {"old5", "5"}}));
    EXPECT_EQ(Form1->Edit1->Text(), "5");
}

TEST_F(RosterFiles, AFileThatCannotBeReadIsNamedWithItsLineAndChangesNothing) {
    SetRoster({{"A1", "25"}, {"A2", "26"}});
    Form1->Edit1->SetText("2");
    const std::string unclosed = Write("bad.csv", "编号,体重\r\nA1,25\r\nA2,\"26\r\nA3,27\r\n");
    const std::string empty = Write("empty.csv", "编号,体重\r\n");
    const std::string missing = PathOf("missing.csv");
    // Paths that are no file: a pipe without a writer (opening it to read
    // would wait for one), a folder, a link to itself.
    const std::string pipe = PathOf("pipe.csv");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::string folder = PathOf("folder.csv");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string loop = PathOf("loop.csv");
    // The link's target is relative and so is looked up in the link's own folder, where it finds
    // the link itself.
    ASSERT_EQ(::symlink("loop.csv", loop.c_str()), 0);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {unclosed, "无法打开名单文件“" + unclosed + "”：第3行：引号未闭合，名单未改动。"},
        {empty, "无法打开名单文件“" + empty + "”：文件中没有受试对象，名单未改动。"},
        {missing, "无法打开名单文件“" + missing + "”：无法读取文件：文件或文件夹不存在，名单未改动。"},
        {pipe, "无法打开名单文件“" + pipe + "”：无法读取文件：这是一个命名管道（FIFO），不是普通文件，名单未改动。"},
        {folder, "无法打开名单文件“" + folder + "”：无法读取文件：这是一个文件夹，名单未改动。"},
        {loop,
         "无法打开名单文件“" + loop + "”：无法读取文件：符号链接太多或形成了循环，找不到真正的文件，名单未改动。"},
    };
    for (const auto& c : cases) {
        // A new watcher for each case, so that the comparison sees this case's single message and
        // none from the case before.
        BoxWatcher watcher;
        EXPECT_FALSE(Files().OpenRoster(c.path));
        EXPECT_EQ(watcher.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(RosterRows(), (Rows{{"A1", "25"}, {"A2", "26"}}));
        EXPECT_EQ(Form1->Edit1->Text(), "2");
    }
    // This holds only if neither the failed openings nor the setup through SetRoster and SetText
    // leaves a step in the history.
    EXPECT_FALSE(Edits().History().CanUndo());
}

TEST_F(RosterFiles, ASavedRosterIsUtf8CsvThatOpensAsTheSameRoster) {
    // Formulas (and a user's own apostrophe before one) among them: written
    // with an apostrophe so that a spreadsheet shows text, opened as typed.
    const Rows subjects = {{"大鼠,1", "25.5"}, {"\"B\"", "26"},     {"007", ""}, {"=cmd|' /C calc'!A0", "-20.5"},
                           {"'=1+1", "+5"},    {"@SUM(A1)", "-2+3"}};
    SetRoster(subjects);
    const std::string path = PathOf("roster.csv");
    ASSERT_TRUE(Files().SaveRoster(path));
    const std::string bytes = Read(path);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // 15 bytes: two characters of three bytes each, the comma, two more such characters, then
    // "\r\n".
    EXPECT_EQ(bytes.substr(3, 15), "编号,体重\r\n");
    // A signed plain number such as -20.5 or +5 stays bare, while -2+3 gets the apostrophe. The
    // user's own '=1+1 gets a second one, so that opening can take one off and still return what
    // was typed.
    EXPECT_NE(bytes.find("\r\n'=cmd|' /C calc'!A0,-20.5\r\n''=1+1,+5\r\n'@SUM(A1),'-2+3\r\n"), std::string::npos)
        << bytes;
    // Clears the grid first, so that the comparison below can pass only with rows that came from
    // the file.
    SetRoster({{"", ""}});
    ASSERT_TRUE(Files().OpenRoster(path));
    EXPECT_EQ(RosterRows(), subjects);
}

TEST_F(RosterFiles, TheGroupsExportAsLongFormCsv) {
    {
        BoxWatcher watcher;
        EXPECT_FALSE(Files().ExportCsv(PathOf("none.csv")));
        EXPECT_EQ(watcher.Texts(), std::vector<std::string>{kMsgNoResultYet});
        // The refused export must not leave an empty file behind.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(PathOf("none.csv"))));
    }
    GroupFourSubjects();
    const std::string path = PathOf("groups.csv");
    ASSERT_TRUE(Files().ExportCsv(path));
    // Parsing the export with the program's own reader undoes the quoting, so "A,4" compares as
    // plain text with the grid's cell.
    const roster_io::Block block = roster_io::ReadBlockFromBytes(Read(path));
    ASSERT_EQ(block.rows.size(), 5u);
    EXPECT_EQ(block.rows[0], (roster_io::Row{"组别", "编号", "体重"}));
    // Rows run group by group. For i = 3, group is 1 and col is 2: the file's row 4 must hold "2",
    // the ID from grid row 4 and the weight from grid row 5.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::int32_t group = static_cast<std::int32_t>(i / 2);
        const std::int32_t col = static_cast<std::int32_t>(i % 2) + 1;
        EXPECT_EQ(block.rows[i + 1], (roster_io::Row{std::to_string(group + 1), Result()->Cells(col, 3 * group + 1),
                                                     Result()->Cells(col, 3 * group + 2)}));
    }
}

// Reads every sheet of a workbook with Debian's python3-openpyxl: one line a cell,
// sheet TAB row TAB column TAB type TAB value.
std::vector<std::vector<std::string>> ReadWorkbook(const std::string& path) {
    // Empty cells are skipped and numbers are printed as floats, so 26 arrives as "26.0".
    // Backslashes are escaped before line breaks, as the other order would double the backslash of
    // each "\n", and a cell's line breaks thus cannot split its output line.
    const char* script =
        "import sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "for sheet in book.worksheets:\n"
        "    for row in sheet.iter_rows():\n"
        "        for cell in row:\n"
        "            if cell.value is None: continue\n"
        "            kind = 'n' if isinstance(cell.value, (int, float)) else 's'\n"
        "            value = repr(float(cell.value)) if kind == 'n' else cell.value\n"
        "            sys.stdout.buffer.write(('%s\\t%d\\t%d\\t%s\\t%s\\n' % (sheet.title, cell.row, cell.column, kind,"
        " value.replace('\\\\', '\\\\\\\\').replace('\\n', '\\\\n'))).encode('utf-8'))\n";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(path)});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::vector<std::vector<std::string>> cells;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        // The output ends with a line break, so the split leaves an empty last piece.
        if (line.isEmpty()) continue;
        std::vector<std::string>& fields = cells.emplace_back();
        for (const QByteArray& field : line.split('\t')) fields.push_back(field.toStdString());
    }
    return cells;
}

TEST_F(RosterFiles, TheGroupsExportAsAWorkbookWithTheScreenAndTheLongForm) {
    GroupFourSubjects();
    const std::string path = PathOf("groups.xlsx");
    ASSERT_TRUE(Files().ExportXlsx(path));
    // What each sheet should hold, cell by cell: sheet, row, column, text.
    std::vector<std::vector<std::string>> expected;
    // Empty texts are left out because ReadWorkbook skips empty cells too; the two lists are
    // compared index by index and must line up.
    auto expect = [&](const char* sheet, int row, int col, const std::string& text) {
        if (!text.empty()) expected.push_back({sheet, std::to_string(row), std::to_string(col), text});
    };
    // Rows outside and columns inside, the order in which openpyxl walks a sheet. The grid counts
    // from 0 and the sheet from 1.
    for (std::int32_t row = 0; row < Result()->RowCount(); ++row) {
        for (std::int32_t col = 0; col < Result()->ColCount(); ++col) {
            expect("分组结果", row + 1, col + 1, Result()->Cells(col, row));
        }
    }
    expect("分组明细", 1, 1, "组别");
    expect("分组明细", 1, 2, "编号");
    expect("分组明细", 1, 3, "体重");
    int line = 2;
    for (std::int32_t group = 0; group < 2; ++group) {
        // line runs on across both groups, so the four subjects fill rows 2 to 5 below the
        // heading.
        for (std::int32_t col = 1; col <= 2; ++col, ++line) {
            expect("分组明细", line, 1, std::to_string(group + 1));
            expect("分组明细", line, 2, Result()->Cells(col, 3 * group + 1));
            expect("分组明细", line, 3, Result()->Cells(col, 3 * group + 2));
        }
    }
    // The run-record sheet that follows is the record's own (see the balance feature's tests).
    auto cells = ReadWorkbook(path);
    std::erase_if(cells, [](const std::vector<std::string>& cell) { return cell[0] == "运行记录"; });
    // Must stop the test on a mismatch, since the loop below indexes expected by the position in
    // cells.
    ASSERT_EQ(cells.size(), expected.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string& text = expected[i][3];
        EXPECT_EQ(std::vector<std::string>(cells[i].begin(), cells[i].begin() + 3),
                  std::vector<std::string>(expected[i].begin(), expected[i].begin() + 3));
        // Plain decimals are numbers in the sheet (007 stays a text).
        if (roster_io::IsPlainDecimal(text)) {
            EXPECT_EQ(cells[i][3], "n") << text;
            // Compared as numbers, because the text changes on the way: "24.50" comes back as
            // "24.5".
            EXPECT_EQ(std::stod(cells[i][4]), std::stod(text)) << text;
        } else {
            EXPECT_EQ(cells[i][3], "s") << text;
            EXPECT_EQ(cells[i][4], text);
        }
    }
}

TEST_F(RosterFiles, TheRunRecordSheetComesFromItsSourceWhenOneIsSet) {
    GroupFourSubjects();
    Files().SetRunRecordSource([] {
        roster_io::Sheet sheet;
        sheet.rows.push_back(
            {{{"失败次数", roster_io::SheetCell::Kind::kText}, {"3", roster_io::SheetCell::Kind::kDecimal}}});
        return sheet;
    });
    const std::string path = PathOf("record.xlsx");
    ASSERT_TRUE(Files().ExportXlsx(path));
    const auto cells = ReadWorkbook(path);
    ASSERT_FALSE(cells.empty());
    // ReadWorkbook lists the sheets in workbook order, so the last cell also shows that the
    // record's sheet comes last.
    EXPECT_EQ(cells.back()[0], "运行记录");
}

TEST_F(RosterFiles, TheOpenMenuItemAsksForTheFileInAChineseFileDialog) {
    SetRoster({{"A1", "25"}});
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    // The checks run from a timer because the trigger below returns only once the dialog has
    // closed; until then the dialog's own event loop delivers the ticks.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != QStringLiteral("dialog.roster-file") || !dialog->isVisible() ||
            seen) {
            return;
        }
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), QString("打开名单"));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_TRUE(buttons->button(QDialogButtonBox::Cancel)->text().contains("取消"))
            << buttons->button(QDialogButtonBox::Cancel)->text().toStdString();
        // Closes the dialog as its cancel button would, which lets the trigger return with no path
        // chosen and the roster as it was.
        dialog->reject();
    });
    poll.start();
    ActionNamed("action.file.open-roster")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(RosterRows(), (Rows{{"A1", "25"}}));
}

}  // namespace
