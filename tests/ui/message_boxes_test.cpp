// The simple message box: how it looks, every way to dismiss it, that it
// blocks the window and gives the focus back.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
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

TEST_F(FormTest, TheOkButtonIsCentredUnderTheTextAndTheCaptionFitsTheBox) {
    const char* texts[] = {"x", "误差不能＞1!",
                           "分组超过100000次，没有满足指定误差范围内的分组！请增大误差范围或调整体重值。!"};
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    // The caption itself and at least a close button's room beside it.
    const int captionRoom = QFontMetrics(titleFont).horizontalAdvance(Application->Title()) + 2 * 24;
    for (const char* text : texts) {
        BoxWatcher watcher;
        QRect okInBox, labelInBox, boxRect;
        bool textCentred = false;
        watcher.whileOpen = [&](QMessageBox* box) {
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            okInBox = QRect(ok->mapTo(box, QPoint(0, 0)), ok->size());
            labelInBox = QRect(label->mapTo(box, QPoint(0, 0)), label->size());
            boxRect = box->rect();
            textCentred = label->alignment().testFlag(Qt::AlignHCenter);
        };
        ShowMessage(text);
        ASSERT_EQ(watcher.Boxes().size(), 1u) << text;
        EXPECT_LE(std::abs(okInBox.center().x() - boxRect.center().x()), 1) << text;
        EXPECT_LE(std::abs(labelInBox.center().x() - okInBox.center().x()), 1) << text;
        EXPECT_GT(okInBox.top(), labelInBox.bottom()) << text;
        EXPECT_TRUE(textCentred) << text;
        EXPECT_GE(boxRect.width(), BoxWidthForCaption(Application->Title())) << text;
        EXPECT_GE(boxRect.width(), captionRoom) << text;
    }
}

TEST_F(FormTest, BoxesHaveNoMinimiseOrMaximiseButtonAndStayWithTheMainWindow) {
    for (bool error : {false, true}) {
        BoxWatcher watcher;
        Qt::WindowFlags flags;
        QWidget* owner = nullptr;
        bool ownerMinimised = true;
        bool boxStaysUp = false;
        watcher.whileOpen = [&](QMessageBox* box) {
            flags = box->windowFlags();
            owner = box->parentWidget();
            ownerMinimised = Form1->isMinimized();
            // Nor can a desktop shortcut minimise the box away.
            box->showMinimized();
            boxStaysUp = QTest::qWaitFor([box] { return !box->isMinimized() && box->isVisible(); }, 2000);
        };
        // Even a main window minimised before the box opens is brought back.
        Form1->showMinimized();
        if (error) {
            ShowErrorBox("Range check error");
        } else {
            ShowMessage("请输入分组数");
        }
        ASSERT_EQ(watcher.Boxes().size(), 1u);
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << error;
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << error;
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << error;
        EXPECT_EQ(owner, Form1) << error;
        EXPECT_FALSE(ownerMinimised) << error;
        EXPECT_TRUE(boxStaysUp) << error;
        Form1->showNormal();
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    }
}

}  // namespace

namespace {

// A box shown just after a dialog closed, before its window is active again:
// afterwards the keyboard is in the program's window, not nowhere.
TEST_F(FormTest, ABoxShownWhileNoWindowIsActiveGivesTheKeyboardToTheMainWindow) {
    {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    }
    ASSERT_TRUE(WaitFor([] { return QApplication::activeWindow() == nullptr; }));
    BoxWatcher watcher;
    ShowMessage("记录与重算结果一致");
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_TRUE(WaitFor([] { return Form1->isActiveWindow(); }));
}

}  // namespace
