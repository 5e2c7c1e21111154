// How long the window's thread is held while a record is verified, and how
// soon a cancel takes effect: the forged record of 10,000 subjects that claims
// 100001 attempts at tolerance 0 (about 1 MB; its recomputation makes every
// attempt), through the real window on Qt's offscreen platform.
//
//   build/default/bench/verify_hold_bench [--cancel-after-ms=N]
//
// Cases:
//   on the window's thread  the verification called inside one event, as the
//                           command did before it had a thread of its own
//   command, to its verdict 文件 → 核对运行记录 as the user runs it, to its end
//   command, cancelled      the same, 取消 clicked N ms (default 2000) after the start
// A timer ticks every 5 ms on the window's thread: the longest gap between
// two ticks is the longest the thread was held.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "run_record/record_file.h"
#include "tests/support/given_file_paths.h"
#include "tests/support/made_records.h"
#include "tests/support/qt_sha256.h"
#include "ui/Unit1.h"
#include "ui/balance/balance_feature.h"
#include "ui/platform/application.h"
#include "ui/platform/file_dialogs.h"
#include "ui/window_features.h"

namespace {

// The longest gap between two ticks of a 5 ms timer.
class HoldMeter {
public:
    HoldMeter() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (sinceTick_.isValid()) longestMs_ = std::max(longestMs_, sinceTick_.nsecsElapsed() / 1e6);
            sinceTick_.start();
        });
        timer_.start();
    }
    double LongestMs() const { return longestMs_; }

private:
    QTimer timer_;
    QElapsedTimer sinceTick_;
    double longestMs_ = 0;
};

// Dismisses the verdict's box as soon as it shows, noting when and what it said.
class VerdictClock : public QObject {
public:
    explicit VerdictClock(const QElapsedTimer& clock) : clock_(clock) { qApp->installEventFilter(this); }
    ~VerdictClock() override { qApp->removeEventFilter(this); }
    double shownAtMs = -1;
    QString text;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                shownAtMs = clock_.nsecsElapsed() / 1e6;
                text = box->text();
                QTimer::singleShot(0, box, &QMessageBox::accept);
            }
        }
        return false;
    }

private:
    const QElapsedTimer& clock_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int cancelAfterMs = 2000;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--cancel-after-ms=", 18) == 0) cancelAfterMs = std::atoi(argv[i] + 18);
    }
    TApplication application(argc, argv);
    Application->Initialize();
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    AttachWindowFeatures(*Form1);
    Form1->Show();
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1)) return 1;
    BalanceFeature* feature = FindBalanceFeature(*Form1);
    testing_support::GivenFilePaths paths;
    feature->SetFileDialogs(paths);
    QAction* command = feature->findChild<QAction*>(QStringLiteral("核对运行记录(&V)..."));
    if (command == nullptr) return 1;

    QTemporaryDir folder;
    testing_support::MadeRecordShape shape;
    shape.subjects = 10000;
    shape.groups = 2;
    const auto forged = testing_support::LongestRunForgery(
        testing_support::MadeRecord(shape, &testing_support::QtSha256), &testing_support::QtSha256);
    paths.openPath = folder.filePath(QStringLiteral("longest.json"));
    run_record::SaveRecordFile(QFile::encodeName(paths.openPath).toStdString(), forged);
    std::printf("record: %.2f MB, %d subjects, %d attempts claimed; platform %s\n\n",
                static_cast<double>(QFile(paths.openPath).size()) / 1e6, shape.subjects, forged.parameters.attempts,
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-26s %14s %22s %22s\n", "case", "whole (ms)", "longest hold (ms)", "cancel to verdict (ms)");

    {  // On the window's thread, inside one event.
        HoldMeter meter;
        QTest::qWait(50);
        QElapsedTimer whole;
        bool ended = false;
        QTimer::singleShot(0, [&] {
            whole.start();
            (void)feature->VerifyFile(paths.openPath);
            ended = true;
        });
        if (!QTest::qWaitFor([&] { return ended; }, 600000)) return 1;
        QTest::qWait(20);
        std::printf("%-26s %14.0f %22.1f %22s\n", "on the window's thread", whole.nsecsElapsed() / 1e6,
                    meter.LongestMs(), "-");
    }
    for (bool cancel : {false, true}) {
        HoldMeter meter;
        QTest::qWait(50);
        QElapsedTimer whole;
        whole.start();
        VerdictClock verdict(whole);
        double cancelledAtMs = -1;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QProgressDialog*>(feature->Verifier().ProgressDialog());
            if (!cancel || dialog == nullptr || cancelledAtMs >= 0 || whole.elapsed() < cancelAfterMs) return;
            if (auto* button = dialog->findChild<QPushButton*>()) {
                cancelledAtMs = whole.nsecsElapsed() / 1e6;
                QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        poll.start();
        QTimer::singleShot(0, command, &QAction::trigger);
        if (!QTest::qWaitFor([&] { return verdict.shownAtMs >= 0; }, 600000)) return 1;
        QTest::qWait(20);
        char cancelText[32] = "-";
        if (cancelledAtMs >= 0) std::snprintf(cancelText, sizeof cancelText, "%.1f", verdict.shownAtMs - cancelledAtMs);
        std::printf("%-26s %14.0f %22.1f %22s\n", cancel ? "command, cancelled" : "command, to its verdict",
                    verdict.shownAtMs, meter.LongestMs(), cancelText);
        std::printf("  %s\n", qPrintable(verdict.text));
    }
    form.reset();
    Form1 = nullptr;
    return 0;
}
