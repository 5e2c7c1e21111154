// Measures the run that ends with the limit message (six subjects weighing
// 150, 250, 150, 250, 150, 250, two groups, tolerance 0.05: 100001 attempts)
// from the click on the grouping button to the opening of the message box.
// Side by side in one process: the window's command, whose status bar is
// repainted at most once per frame; the same run with a repaint after every
// attempt; and the run with no repaint at all.
//
//   xvfb-run -a build/default/tests/ui/limit_run_timing [repetitions]

#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/grouping_run.h"
#include "core/random_source.h"
#include "ui/Unit1.h"
#include "ui/grid_adapters.h"
#include "ui/platform/application.h"

namespace {

// Notes when a message box shows and closes it right away.
class BoxClock : public QObject {
public:
    explicit BoxClock(QElapsedTimer& clock) : clock_(clock) { qApp->installEventFilter(this); }
    ~BoxClock() override { qApp->removeEventFilter(this); }
    qint64 shownAtNs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                if (shownAtNs < 0) shownAtNs = clock_.nsecsElapsed();
                QTimer::singleShot(0, box, &QMessageBox::accept);
            }
        }
        return false;
    }

private:
    QElapsedTimer& clock_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ClickToMessageMs(TForm1& form) {
    core::ProcessRandom().SetSeed(0);
    QElapsedTimer clock;
    BoxClock box(clock);
    clock.start();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    return static_cast<double>(box.shownAtNs) / 1e6;
}

double DirectRunMs(TForm1& form, bool repaintEveryAttempt, int& repaints) {
    core::ProcessRandom().SetSeed(0);
    GridRoster roster(*form.StringGrid1);
    GridResultTable result(*form.StringGrid2);
    QElapsedTimer clock;
    qint64 messageAt = -1;
    repaints = 0;
    core::RunSinks sinks;
    sinks.message = [&](const std::string&) { messageAt = clock.nsecsElapsed(); };
    sinks.selectRosterRow = [](std::int32_t) {};
    sinks.progress = [&](const std::string& text) {
        form.StatusBar1->Panel(1)->SetText(text);
        if (repaintEveryAttempt) {
            form.StatusBar1->Repaint();
            ++repaints;
        }
    };
    clock.start();
    core::GroupingRun(form.Edit3->Text(), form.Edit1->Text(), form.Edit2->Text(), roster, result, sinks);
    return static_cast<double>(messageAt) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    Application->Initialize();
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    TForm1 form;
    Form1 = &form;
    form.Show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    form.Edit1->SetText("6");
    form.Edit1Exit(nullptr);
    form.Edit2->SetText("2");
    form.Edit2Exit(nullptr);
    const char* weights[] = {"150", "250", "150", "250", "150", "250"};
    for (int r = 1; r <= 6; ++r) {
        form.StringGrid1->SetCells(0, r, std::to_string(r));
        form.StringGrid1->SetCells(1, r, weights[r - 1]);
    }
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));

    std::vector<double> paced, bare;
    const int paintsBefore = form.StatusBar1->PaintCount();
    for (int i = 0; i < repetitions; ++i) paced.push_back(ClickToMessageMs(form));
    const int pacedPaints = (form.StatusBar1->PaintCount() - paintsBefore) / repetitions;
    int repaints = 0;
    for (int i = 0; i < repetitions; ++i) bare.push_back(DirectRunMs(form, false, repaints));
    const double unpaced = DirectRunMs(form, true, repaints);

    std::printf("window command, paced repaint:  median %8.1f ms over %d runs, about %d paints per run\n",
                Median(paced), repetitions, pacedPaints);
    std::printf("run without any repaint:        median %8.1f ms over %d runs\n", Median(bare), repetitions);
    std::printf("run with a repaint per attempt:        %8.1f ms, %d repaints (%.3f ms each)\n", unpaced, repaints,
                (unpaced - Median(bare)) / repaints);
    std::printf("result row 1: %s %s %s\n", form.StringGrid2->Cells(1, 1).c_str(),
                form.StringGrid2->Cells(2, 1).c_str(), form.StringGrid2->Cells(3, 1).c_str());
    return 0;
}
