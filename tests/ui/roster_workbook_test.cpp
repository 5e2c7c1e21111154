// Opening a roster from a workbook through the real 打开名单 command: the
// file dialog offers XLSX and ODS, a workbook of several sheets asks which
// one in a keyboard-driven list, and a cancelled choice or a damaged
// workbook changes nothing. The workbooks are LibreOffice's own
// (in WORKBOOK_SAMPLES, made before these tests).

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "box_watcher.h"
#include "featured_form_fixture.h"
#include "ui/roster/sheet_choice_dialog.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FeaturedFormTest;
using ui_testing::WaitFor;
using Rows = std::vector<std::pair<std::string, std::string>>;

class RosterWorkbook : public FeaturedFormTest {
protected:
    // A copy of a sample in the test's own folder.
    QString Copy(const char* sample, const char* name) {
        const QString from = QStringLiteral(WORKBOOK_SAMPLES) + "/" + QString::fromUtf8(sample);
        const QString to = dir_.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
        return to;
    }

    // Runs 打开名单 from its menu item, answering the file dialog with `path`
    // (after checking it offers workbooks) and the sheet dialog, if one opens,
    // with `answerSheet`.
    void OpenThroughMenu(const QString& path, const std::function<void(QDialog*)>& answerSheet) {
        bool fileDialogSeen = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* files = qobject_cast<QFileDialog*>(modal);
                files != nullptr && files->isVisible() && !fileDialogSeen) {
                fileDialogSeen = true;
                const QString filters = files->nameFilters().join(";;");
                EXPECT_TRUE(filters.contains("*.xlsx") && filters.contains("*.ods") && filters.contains("*.csv"))
                    << filters.toStdString();
                // Put into the dialog's file name box (QTest types ASCII only) and confirmed with Enter.
                auto* name = files->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                name->setFocus();
                name->setText(path);
                QTest::keyClick(name, Qt::Key_Return);
            } else if (modal != nullptr && modal->objectName() == kSheetChoiceDialogName && modal->isVisible() &&
                       modal->isActiveWindow() && sheetDialogs_ == 0) {
                ++sheetDialogs_;
                answerSheet(qobject_cast<QDialog*>(modal));
            }
        });
        poll.start();
        ActionNamed("action.file.open-roster")->trigger();
        EXPECT_TRUE(fileDialogSeen);
    }

    QTemporaryDir dir_;
    int sheetDialogs_ = 0;
};

TEST_F(RosterWorkbook, ASheetChosenByKeyboardBecomesTheRoster) {
    SetRoster({{"old1", "1"}, {"old2", "2"}});
    Form1->Edit1->SetText("2");
    const QString path = Copy("libreoffice/openpyxl.xlsx", "两批.xlsx");
    BoxWatcher watcher;
    OpenThroughMenu(path, [](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QString("选择工作表"));
        auto* list = dialog->findChild<QListWidget*>(kSheetListName);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), QString("名单"));
        EXPECT_EQ(list->item(1)->text(), QString("第二批"));
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(list->accessibleName(), QString("工作表"));
        EXPECT_TRUE(WaitFor([list] { return list->hasFocus(); }));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QString("打开"));
        EXPECT_TRUE(buttons->button(QDialogButtonBox::Cancel)->text().contains("取消"));
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentRow(), 1);
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_EQ(sheetDialogs_, 1);
    EXPECT_TRUE(watcher.Boxes().empty());
    // A total of 1 leaves the grid's rows as they were (as typed, too): the old one is emptied.
    EXPECT_EQ(RosterRows(), (Rows{{"B1", "200"}, {"", ""}}));
    EXPECT_EQ(Form1->Edit1->Text(), "1");
    Edits().History().Undo();
    EXPECT_EQ(RosterRows(), (Rows{{"old1", "1"}, {"old2", "2"}}));
}

TEST_F(RosterWorkbook, EscapeInTheSheetChoiceChangesNothingAndSaysNothing) {
    SetRoster({{"A1", "25"}});
    Form1->Edit1->SetText("1");
    const QString path = Copy("libreoffice/openpyxl.ods", "两批.ods");
    BoxWatcher watcher;
    OpenThroughMenu(path, [](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>(kSheetListName);
        ASSERT_TRUE(WaitFor([list] { return list->hasFocus(); }));
        QTest::keyClick(list, Qt::Key_Escape);
    });
    EXPECT_EQ(sheetDialogs_, 1);
    EXPECT_TRUE(watcher.Boxes().empty());
    EXPECT_EQ(RosterRows(), (Rows{{"A1", "25"}}));
    EXPECT_EQ(Form1->Edit1->Text(), "1");
    EXPECT_FALSE(Edits().History().CanUndo());
}

TEST_F(RosterWorkbook, AOneSheetWorkbookOpensAtOnceAndADamagedOneChangesNothing) {
    SetRoster({{"A1", "25"}});
    Form1->Edit1->SetText("1");
    {
        BoxWatcher watcher;
        OpenThroughMenu(Copy("libreoffice/roster.ods", "名单.ods"), [](QDialog* dialog) { dialog->reject(); });
        EXPECT_EQ(sheetDialogs_, 0);
        EXPECT_TRUE(watcher.Boxes().empty());
        EXPECT_EQ(RosterRows(), (Rows{{"007", "25.5"}, {"大鼠-002", "26"}, {"A3", "180"}}));
        EXPECT_EQ(Form1->Edit1->Text(), "3");
    }
    // The same workbook cut in half.
    const QString damaged = Copy("libreoffice/roster.xlsx", "坏.xlsx");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(file.size() / 2);
    file.close();
    BoxWatcher watcher;
    EXPECT_FALSE(Files().OpenRoster(damaged.toStdString()));
    EXPECT_EQ(watcher.Texts(), std::vector<std::string>{
                                   "无法打开名单文件“" + damaged.toStdString() +
                                   "”：工作簿已损坏（压缩包不完整，找不到其目录（文件可能被截断）），名单未改动。"});
    EXPECT_EQ(RosterRows(), (Rows{{"007", "25.5"}, {"大鼠-002", "26"}, {"A3", "180"}}));
    EXPECT_EQ(Form1->Edit1->Text(), "3");
}

}  // namespace
