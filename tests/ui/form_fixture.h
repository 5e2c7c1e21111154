#pragma once

// A freshly started main window for each test: created, shown and active,
// the focus in the total box, the random source at its start. Afterwards no
// top-level window is left.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>

#include "core/random_source.h"
#include "ui/Unit1.h"

namespace ui_testing {

// Generous: it returns as soon as the condition holds, and a loaded two-core machine can take
// seconds to deliver a popup or a focus change.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::ProcessRandom().SetSeed(0);
        form_ = std::make_unique<TForm1>();
        Form1 = form_.get();
        BeforeShow();
        Form1->Show();
        Form1->activateWindow();  // as the program does; also where no window manager would
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
        ASSERT_TRUE(WaitFor([] { return Form1->Edit1->hasFocus(); }));
    }

    void TearDown() override {
        form_.reset();
        Form1 = nullptr;
        QApplication::processEvents();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(window->isVisible()) << "left open: " << window->metaObject()->className();
        }
    }

    // Types into a box and leaves it with Tab, which runs its exit handler.
    static void TypeAndTab(QWidget* box, const QString& text) {
        box->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(WaitFor([box] { return box->hasFocus(); }));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }

    // Fills the roster: row r gets ids[r-1] and weights[r-1].
    static void FillRoster(const std::vector<std::string>& ids, const std::vector<std::string>& weights) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Form1->StringGrid1->SetCells(0, static_cast<std::int32_t>(i + 1), ids[i]);
            Form1->StringGrid1->SetCells(1, static_cast<std::int32_t>(i + 1), weights[i]);
        }
    }

    static std::string Status() { return Form1->StatusBar1->Panel(1)->Text(); }

    // Runs after the window is created and before it is shown, as the main
    // routine attaches the added features.
    virtual void BeforeShow() {}

    std::unique_ptr<TForm1> form_;
};

}  // namespace ui_testing
