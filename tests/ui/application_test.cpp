// The application object: its title, and the error box for errors that escape
// an event handler.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <new>
#include <string_view>

#include "box_watcher.h"
#include "core/run_error.h"
#include "form_fixture.h"
#include "ui/platform/application.h"
#include "ui/platform/application_title.h"
#include "ui/platform/button.h"
#include "ui/platform/form.h"
#include "ui/platform/message_boxes.h"

namespace {

using ui_testing::BoxWatcher;

TEST(ApplicationTitle, IsTheProgramNameWithoutDirectoryAndExtensionCapitalised) {
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"/work/build/default/ui/grouping", "Grouping"},
        {"grouping", "Grouping"},
        {"/opt/GROUPING.bin", "Grouping"},
        {"/x/my.app.exe", "My"},
        {"/x/ui_tests", "Ui_tests"},
        {"/x/分组.exe", "分组"},
        {"/x/.hidden", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DefaultApplicationTitle(QString::fromUtf8(c.path)).toStdString(), c.title) << c.path;
    }
    // The running application must have got its title by the same rule from its own path.
    EXPECT_EQ(Application->Title(), DefaultApplicationTitle(QCoreApplication::applicationFilePath()));
}

TEST(ApplicationIdentity, TheWindowIconIsThePackagedIconInEverySizeAndTheVersionIsTheProjects) {
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        // Drawn from the resources, not an empty placeholder.
        const QImage picture = QApplication::windowIcon().pixmap(QSize(size, size)).toImage();
        // An icon may hand out a smaller picture than the one asked for, so the size is checked as
        // well as the opaque centre.
        EXPECT_EQ(picture.size(), QSize(size, size));
        EXPECT_GT(qAlpha(picture.pixel(size / 2, size / 2)), 0) << size;
    }
    EXPECT_EQ(QApplication::applicationVersion(), QStringLiteral(PROJECT_VERSION));
}

// "Or below" means the character code: the blank and the exclamation mark sort below the full stop
// and stay as they are, while the slash, one above it, gets a stop added. An empty text stays
// empty.
TEST(ErrorBoxText, AppendsAFullStopUnlessTheTextEndsInOneOrBelow) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Floating point overflow", "Floating point overflow."},
        {"Out of memory", "Out of memory."},
        {"", ""},
        {"done.", "done."},
        {"stop!", "stop!"},
        {"trailing blank ", "trailing blank "},
        {"slash/", "slash/."},
        {"溢出", "溢出."},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

// A window whose one button throws what the test gives it.
class ThrowingWindow {
public:
    explicit ThrowingWindow(std::function<void()> thrower) {
        form.resize(200, 100);
        button = new TButton(&form);
        button->setGeometry(10, 10, 80, 25);
        // The click is counted before the throw, so `clicks` also includes the handler calls that
        // end in an exception. The handler holds `this`, so the window must stay where it was
        // built.
        button->OnClick = [thrower = std::move(thrower), this](TObject*) {
            ++clicks;
            thrower();
        };
        form.Show();
    }
    // The form is the button's parent and deletes it; `button` is just a pointer to it.
    TForm form;
    TButton* button;
    int clicks = 0;
};

TEST(DefaultErrorBox, ShowsEveryEscapingErrorWithAFullStopAndTheWindowStaysUsable) {
    const struct {
        std::function<void()> thrower;
        const char* shown;
    } cases[] = {
        {[] { throw core::RunError(core::kRangeCheckError); }, "Range check error."},
        {[] { throw std::bad_alloc(); }, "Out of memory."},
        {[] { throw core::RunError(core::kInvalidFloatOperation); }, "Invalid floating point operation."},
    };
    for (const auto& c : cases) {
        ThrowingWindow window(c.thrower);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.form));
        // The watcher must be in place before the click, because the box is expected to have come
        // and gone when mouseClick returns.
        BoxWatcher watcher;
        QTest::mouseClick(window.button, Qt::LeftButton);
        ASSERT_EQ(watcher.Boxes().size(), 1u);
        EXPECT_EQ(watcher.Boxes()[0].text, c.shown);
        EXPECT_EQ(watcher.Boxes()[0].icon, QMessageBox::Critical);
        EXPECT_EQ(watcher.Boxes()[0].title, Application->Title().toStdString());
        EXPECT_EQ(watcher.Boxes()[0].okText, "OK");
        // Still usable: the next click runs the handler again.
        ASSERT_TRUE(ui_testing::WaitFor([&] { return window.button->hasFocus(); }));
        // The second click comes from the keyboard, which needs the focus back on the button after
        // the box has closed. It throws again, hence two clicks and two boxes.
        QTest::keyClick(window.button, Qt::Key_Space);
        EXPECT_EQ(window.clicks, 2);
        EXPECT_EQ(watcher.Boxes().size(), 2u);
        EXPECT_TRUE(window.form.isVisible());
    }
}

// The error box names a failed allocation in the run's own words, whichever
// side of the window the allocation failed on.
static_assert(std::string_view(kOutOfMemoryText) == core::kOutOfMemory);

}  // namespace
