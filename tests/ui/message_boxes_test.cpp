// The simple message box: how it looks, every way to dismiss it, that it
// blocks the window and gives the focus back.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "box_watcher.h"
#include "form_fixture.h"
#include "ui/platform/application.h"
#include "ui/platform/message_boxes.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::Dismiss;
using ui_testing::FormTest;
using ui_testing::WaitFor;

TEST_F(FormTest, TheMessageBoxIsDismissedByEnterSpaceEscapeItsButtonAndTheCloseButton) {
    for (Dismiss how : {Dismiss::Enter, Dismiss::Space, Dismiss::Escape, Dismiss::ClickOk, Dismiss::CloseButton}) {
        Form1->Edit2->setFocus();
        ASSERT_TRUE(WaitFor([] { return Form1->Edit2->hasFocus(); }));
        BoxWatcher watcher(how);
        bool windowBlocked = false;
        watcher.whileOpen = [&](QMessageBox*) {
            windowBlocked = QApplication::activeModalWidget() != Form1 && !Form1->isActiveWindow();
        };
        ShowMessage("请输入分组数");
        ASSERT_EQ(watcher.Boxes().size(), 1u) << static_cast<int>(how);
        const auto& box = watcher.Boxes()[0];
        EXPECT_EQ(box.text, "请输入分组数");
        EXPECT_EQ(box.title, Application->Title().toStdString());
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
        EXPECT_EQ(box.buttonCount, 1);
        EXPECT_EQ(box.okText, "OK");
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_LE((box.frame.center() - screen.center()).manhattanLength(), 2);
        EXPECT_TRUE(windowBlocked);
        // Back in the window, on the control that had the focus.
        EXPECT_TRUE(WaitFor([] { return Form1->Edit2->hasFocus(); })) << static_cast<int>(how);
        EXPECT_EQ(Form1->StringGrid2->RowCount(), 2);  // returning the focus ran no exit handler
    }
}

TEST_F(FormTest, WhileABoxIsOpenClicksOnTheWindowHaveNoEffect) {
    BoxWatcher watcher;
    int clicksWhileOpen = 0;
    Form1->Button1->OnClick = [&](TObject*) { ++clicksWhileOpen; };
    // Through the window system, as a real click arrives, so the box can block it.
    watcher.whileOpen = [](QMessageBox*) {
        const QPoint centre = Form1->Button1->mapTo(Form1, Form1->Button1->rect().center());
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, centre);
    };
    ShowMessage("x");
    EXPECT_EQ(clicksWhileOpen, 0);
    EXPECT_FALSE(Form1->Button1->hasFocus());
}

}  // namespace
