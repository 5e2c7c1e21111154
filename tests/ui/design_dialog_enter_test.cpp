// Enter in the design dialog accepts the design wherever the keyboard has
// been before, as long as it does not stand on 取消: a button that held the
// keyboard for a moment must not stay the dialog's default.

#include <gtest/gtest.h>

#include <ostream>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "form_fixture.h"
#include "ui/design/design_dialog.h"

namespace {

using ui_testing::FormTest;
using ui_testing::WaitFor;

struct EnterCase {
    const char* name;
    std::vector<const char*> passedOver;  // controls the keyboard visits before Enter
    const char* enterOn;
    QDialog::DialogCode result;
};
// Named in test lists by the case, not its bytes.
void PrintTo(const EnterCase& c, std::ostream* out) { *out << c.name; }

class DesignDialogEnter : public FormTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(DesignDialogEnter, AcceptsUnlessTheKeyboardStandsOnCancel) {
    const EnterCase& c = GetParam();
    core::Design design;
    design.columns = {{"笼号", core::ColumnRole::kNote, "", core::WeightReading::kDecimal}};
    DesignDialog dialog(Form1, design, {});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const auto control = [&dialog](const char* name) {
        auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    };
    for (const char* name : c.passedOver) {
        QWidget* widget = control(name);
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitFor([widget] { return widget->hasFocus(); })) << name;
    }
    QWidget* last = control(c.enterOn);
    last->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([last] { return last->hasFocus(); }));
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&dialog] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), c.result);
    if (dialog.isVisible()) dialog.reject();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesignDialogEnter,
    ::testing::Values(
        EnterCase{"OnTheList", {}, "design.column-list", QDialog::Accepted},
        EnterCase{"AfterPassingOverCancel", {"design.ok", "design.cancel"}, "design.column-list", QDialog::Accepted},
        EnterCase{"OnTheCaptionAfterCancel", {"design.cancel"}, "design.caption", QDialog::Accepted},
        EnterCase{"OnCancel", {"design.column-list"}, "design.cancel", QDialog::Rejected}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
