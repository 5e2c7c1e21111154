#pragma once

// Opens one of the window's modal dialogs by its shortcut and runs a test's
// script on it once it has the keyboard; the script must close it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "form_fixture.h"

namespace ui_testing {

template <class Dialog>
void WithModalDialog(int key, const std::function<void(Dialog&)>& script) {
    bool ran = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        if (ran || dialog == nullptr || !dialog->isActiveWindow()) return;
        ran = true;
        script(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the script left the dialog open";
            dialog->reject();
        }
    });
    poll.start();
    // The shortcut reaches the window once it has the keyboard back from the last dialog.
    ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow(); }));
    QTest::keyClick(Form1, key, Qt::ControlModifier);
    EXPECT_TRUE(ran);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace ui_testing
