// A verification that takes long runs beside the window: its progress dialog
// opens, is cancelled by key or click, says so, and leaves the window usable;
// the program told to end meanwhile ends without waiting for it.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "balance_feature_fixture.h"
#include "box_watcher.h"
#include "run_record/record_file.h"
#include "tests/support/made_records.h"
#include "tests/support/qt_sha256.h"
#include "ui/balance/balance_feature.h"
#include "ui/platform/file_dialogs.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::WaitFor;
using ui_testing::WithBalanceFeature;

class RecordVerificationTest : public WithBalanceFeature {
protected:
    // A record of 10,000 subjects claiming 100001 attempts at tolerance 0:
    // its recomputation takes seconds.
    QString WriteLongRecord() {
        testing_support::MadeRecordShape shape;
        shape.subjects = 10000;
        shape.groups = 2;
        const auto forged = testing_support::LongestRunForgery(
            testing_support::MadeRecord(shape, &testing_support::QtSha256), &testing_support::QtSha256);
        const QString path = folder_.filePath(QStringLiteral("longest.json"));
        run_record::SaveRecordFile(QFile::encodeName(path).toStdString(), forged);
        return path;
    }

    // Starts the verification by its key and returns once the command has ended.
    void VerifyByKey(const QString& path) {
        paths_.openPath = path;
        QTest::keyClick(Form1, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    }
};

enum class CancelBy { EscapeKey, ClickOnCancel };

TEST_F(RecordVerificationTest, ALongVerificationShowsItsProgressAndIsCancelledByKeyOrClick) {
    const QString path = WriteLongRecord();
    for (CancelBy how : {CancelBy::ClickOnCancel, CancelBy::EscapeKey}) {
        SCOPED_TRACE(how == CancelBy::EscapeKey ? "Escape" : "click");
        BoxWatcher watcher;
        QString title, accessibleName, cancelText;
        bool modal = false;
        int progressSeen = -1;
        int barValue = -1;
        QElapsedTimer sinceCancel;
        // Ticks of the window's own thread: the longest gap between two is
        // the longest the verification held it.
        QElapsedTimer sinceTick;
        qint64 longestHoldMs = 0;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (sinceTick.isValid())
                longestHoldMs = std::max(longestHoldMs, sinceTick.restart());
            else
                sinceTick.start();
            auto* dialog = qobject_cast<QProgressDialog*>(feature_->Verifier().ProgressDialog());
            if (dialog == nullptr || !dialog->isVisible() || sinceCancel.isValid()) return;
            if (!dialog->isActiveWindow() || dialog->value() < 1) return;  // until the attempts show
            title = dialog->windowTitle();
            // As a screen reader hears it: the dialog's name, the bar's value, the button.
            if (QAccessibleInterface* read = QAccessible::queryAccessibleInterface(dialog)) {
                accessibleName = read->text(QAccessible::Name);
            }
            if (auto* bar = dialog->findChild<QProgressBar*>()) {
                QAccessibleInterface* read = QAccessible::queryAccessibleInterface(bar);
                if (read != nullptr && read->valueInterface() != nullptr) {
                    barValue = read->valueInterface()->currentValue().toInt();
                }
            }
            modal = dialog->isModal() || dialog->windowModality() != Qt::NonModal;
            progressSeen = dialog->value();
            auto* cancel = dialog->findChild<QPushButton*>();
            if (cancel != nullptr) cancelText = QAccessible::queryAccessibleInterface(cancel)->text(QAccessible::Name);
            sinceCancel.start();
            // Keys go where the keyboard focus is, as a real key press does.
            if (how == CancelBy::EscapeKey)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        poll.start();
        QElapsedTimer whole;
        whole.start();
        VerifyByKey(path);
        const qint64 cancelToEndMs = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
        poll.stop();

        ASSERT_TRUE(sinceCancel.isValid()) << "no progress dialog within " << whole.elapsed() << " ms";
        EXPECT_EQ(title, QStringLiteral("核对运行记录"));
        EXPECT_EQ(accessibleName, QStringLiteral("核对运行记录"));
        EXPECT_EQ(cancelText, QStringLiteral("取消"));
        EXPECT_TRUE(modal);
        EXPECT_GT(progressSeen, 0);
        EXPECT_GT(barValue, 0);
        EXPECT_EQ(watcher.Texts(), std::vector<std::string>{"核对已取消，没有得出结论。"});
        std::printf(
            "[ figures  ] %s: longest hold of the window's thread %lld ms; from the cancel to the end of "
            "the command (its message box included) %lld ms\n",
            how == CancelBy::EscapeKey ? "Escape" : "click", static_cast<long long>(longestHoldMs),
            static_cast<long long>(cancelToEndMs));

        // The window takes keys again.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(feature_->Verifier().ProgressDialog(), nullptr);
        TypeAndTab(Form1->Edit1, "5");
        EXPECT_EQ(Form1->StringGrid1->RowCount(), 6);
    }
}

TEST_F(RecordVerificationTest, AShortVerificationOpensNoDialog) {
    testing_support::MadeRecordShape shape;
    const auto record = testing_support::MadeRecord(shape, &testing_support::QtSha256);
    const QString path = folder_.filePath(QStringLiteral("short.json"));
    run_record::SaveRecordFile(QFile::encodeName(path).toStdString(), record);
    BoxWatcher watcher;
    bool dialogSeen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout,
                     [&] { dialogSeen = dialogSeen || feature_->Verifier().ProgressDialog(); });
    poll.start();
    VerifyByKey(path);
    EXPECT_FALSE(dialogSeen);
    EXPECT_EQ(watcher.Texts(), std::vector<std::string>{"记录与重算结果一致"});
}

// The program's loops told to quit while the dialog is open, as closing the
// program does: the command ends at once, without a message, the
// verification's thread stopped.
TEST_F(RecordVerificationTest, TheProgramEndingDuringAVerificationStopsIt) {
    const QString path = WriteLongRecord();
    BoxWatcher watcher;
    bool told = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = feature_->Verifier().ProgressDialog();
        if (dialog == nullptr || !dialog->isVisible() || told) return;
        told = true;
        QCoreApplication::exit(0);
    });
    poll.start();
    QElapsedTimer whole;
    whole.start();
    VerifyByKey(path);
    poll.stop();
    EXPECT_TRUE(told);
    EXPECT_LT(whole.elapsed(), 5000);  // far less than the recomputation would take
    // The application's loop runs once, which clears the request to quit
    // that the remaining tests would otherwise inherit.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_TRUE(watcher.Texts().empty());
}

}  // namespace
