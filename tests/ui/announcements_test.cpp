// What a screen reader is told without asking: a run that ended with groups,
// a roster opened, saved or pasted, the groups exported. Each message is a
// notification of the window, which screen readers speak as it appears.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "box_watcher.h"
#include "featured_form_fixture.h"
#include "ui/screen_reader/announcements.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FeaturedFormTest;
using ui_testing::WaitFor;

// The texts of the window's notifications a screen reader finds showing.
std::vector<QString> ShowingNotifications() {
    std::vector<QString> texts;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form1);
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        if (child != nullptr && child->role() == QAccessible::Notification && !child->state().invisible) {
            texts.push_back(child->text(QAccessible::Name));
        }
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

class Announcements : public FeaturedFormTest {
protected:
    void SetUp() override {
        FeaturedFormTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
    }

    std::string PathOf(const char* name) const { return QDir(folder_.path()).filePath(name).toStdString(); }

    static void Run(const char* total, const char* groups, const std::vector<std::string>& ids,
                    const std::vector<std::string>& weights) {
        TypeAndTab(Form1->Edit1, total);
        TypeAndTab(Form1->Edit2, groups);
        FillRoster(ids, weights);
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    }

    QTemporaryDir folder_;
};

TEST_F(Announcements, EachMessageIsAShowingNotificationThatKeepsItsTextUntilTheOneAfterAndDrawsNothing) {
    const QImage before = Form1->grab().toImage();
    Announce(*Form1, QStringLiteral("甲"));
    EXPECT_EQ(ShowingNotifications(), std::vector<QString>{QStringLiteral("甲")});
    Announce(*Form1, QStringLiteral("乙"));
    // A screen reader still reading the first finds it unchanged.
    EXPECT_EQ(ShowingNotifications(), (std::vector<QString>{QStringLiteral("乙"), QStringLiteral("甲")}));
    Announce(*Form1, QStringLiteral("丙"));
    EXPECT_EQ(ShowingNotifications(), (std::vector<QString>{QStringLiteral("丙"), QStringLiteral("乙")}));
    EXPECT_EQ(LastAnnouncement(*Form1), QStringLiteral("丙"));
    QApplication::processEvents();
    EXPECT_EQ(Form1->grab().toImage(), before);
    // Not a stop for the keyboard: Tab goes from box to box as before.
    QTest::keyClick(Form1->Edit1, Qt::Key_Tab);
    EXPECT_TRUE(WaitFor([] { return Form1->Edit2->hasFocus(); }));
}

TEST_F(Announcements, ARunThatEndsWithGroupsIsAnnouncedWithTheStatusTextAndTheGroupCountAndOneWithAMessageIsNot) {
    Run("6", "2", {"1", "2", "3", "4", "5", "6"}, {"180", "220", "200", "200", "210", "190"});
    ASSERT_EQ(Form1->StringGrid2->Cells(1, 1), "6");
    EXPECT_EQ(LastAnnouncement(*Form1), QString::fromStdString("分组完成：" + Status() + "，共2组"));
    EXPECT_EQ(LastAnnouncement(*Form1), QStringLiteral("分组完成：第1次分组，共2组"));

    BoxWatcher watcher;  // 6 subjects do not go into 4 groups: a message, read out as an alert
    TypeAndTab(Form1->Edit2, "4");
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(LastAnnouncement(*Form1), QStringLiteral("分组完成：第1次分组，共2组"));
}

TEST_F(Announcements, FilesOpenedSavedAndExportedAndAPasteAreAnnouncedAndAFailureIsNot) {
    SetRoster({{"A1", "25"}, {"A2", "26"}});
    ASSERT_TRUE(Files().SaveRoster(PathOf("名单.csv")));
    EXPECT_EQ(LastAnnouncement(*Form1), QStringLiteral("已保存名单：名单.csv"));
    ASSERT_TRUE(Files().OpenRoster(PathOf("名单.csv")));
    EXPECT_EQ(LastAnnouncement(*Form1), QStringLiteral("已打开名单：名单.csv"));

    {
        BoxWatcher watcher;
        EXPECT_FALSE(Files().SaveRoster(PathOf("没有的文件夹/名单.csv")));
        EXPECT_EQ(watcher.Boxes().size(), 1u);
        EXPECT_EQ(LastAnnouncement(*Form1), QStringLiteral("已打开名单：名单.csv"));
    }

    Run("4", "2", {"1", "2", "3", "4"}, {"150", "250", "150", "250"});
    ASSERT_TRUE(Files().ExportCsv(PathOf("分组结果.csv")));
    EXPECT_EQ(LastAnnouncement(*Form1), QStringLiteral("已导出分组：分组结果.csv"));
    ASSERT_TRUE(Files().ExportXlsx(PathOf("分组结果.xlsx")));
    EXPECT_EQ(LastAnnouncement(*Form1), QStringLiteral("已导出分组：分组结果.xlsx"));

    SetClipboardText(QStringLiteral("R1\t21\nR2\t22\nR3\t23\n"));
    QLineEdit* editor = EditRosterCell(0, 1);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Roster()->Cells(0, 3), "R3");
    EXPECT_EQ(LastAnnouncement(*Form1), QStringLiteral("已粘贴3行"));
}

}  // namespace
