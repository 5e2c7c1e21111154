// The window's grouping run end to end, next to the core's run alone on the
// same input, in one process, runs alternating:
//
//   - limit6: six subjects weighing 150, 250, 150, 250, 150, 250, two groups,
//     tolerance 0.05 (100001 attempts): from the click on the grouping button
//     until the limit message box opens (the program dismisses it);
//   - n600_g6: 600 subjects of 180 to 260 g, six groups, tolerance 0.005
//     (568 attempts, then a pass): from the click until the click handler returns.
//   - n10000_g1000: 10,000 subjects in 1,000 groups, tolerance 0.2, in the window
//     with its features attached (the figures, the run record, the workbook's
//     record sheet): from the click until the click handler returns, against
//     the core's run alone and the core's run followed by making the record
//     (what the click did while every run made its record at once). After each
//     click, untimed by the click, the record is asked for as a command asks
//     for it, timed, and compared byte for byte with the record made of the
//     core's own outcome.
//
// The inputs are typed into the real window with key and mouse events. Runs on
// Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
//   build/default/bench/window_bench [--repetitions=N] [--case=limit6|n600_g6|n10000_g1000]

#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/grid_tables.h"
#include "core/grouping_run.h"
#include "core/random_source.h"
#include "digest/sha256.h"
#include "run_record/record_file.h"
#include "run_record/run_record.h"
#include "ui/Unit1.h"
#include "ui/balance/balance_feature.h"
#include "ui/platform/application.h"
#include "ui/window_features.h"

namespace {

struct WindowCase {
    const char* name;
    std::vector<std::string> ids;
    std::vector<std::string> weights;
    const char* groups;
    const char* tolerance;
    bool endsWithMessage;
};

WindowCase LimitCase() {
    return {"limit6", {"1", "2", "3", "4", "5", "6"}, {"150", "250", "150", "250", "150", "250"}, "2", "0.05", true};
}

WindowCase Case600() {
    const core::MemoryRoster roster = bench::RealisticRoster(600);
    WindowCase c{"n600_g6", {}, {}, "6", "0.005", false};
    for (std::int32_t row = 1; row < roster.RowCount(); ++row) {
        c.ids.push_back(roster.Cell(0, row));
        c.weights.push_back(roster.Cell(1, row));
    }
    return c;
}

// Notes when a message box shows and has it dismissed as soon as its own event
// loop runs.
class BoxClock : public QObject {
public:
    explicit BoxClock(const QElapsedTimer& clock) : clock_(clock) { qApp->installEventFilter(this); }
    ~BoxClock() override { qApp->removeEventFilter(this); }
    qint64 shownAtNs = -1;
    int boxes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                if (boxes++ == 0) shownAtNs = clock_.nsecsElapsed();
                QTimer::singleShot(0, box, &QMessageBox::accept);
            }
        }
        return false;
    }

private:
    const QElapsedTimer& clock_;
};

bool WaitForFocus(QWidget* widget) {
    return QTest::qWaitFor([widget] { return widget->hasFocus(); }, 5000);
}

// Types into a box and leaves it with Tab, which runs its exit handler.
bool TypeAndTab(QWidget* box, const char* text) {
    box->setFocus(Qt::MouseFocusReason);
    if (!WaitForFocus(box)) return false;
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    return true;
}

// Clicks a roster cell and types its text, as a user fills the roster.
bool TypeIntoRoster(TForm1& form, std::int32_t col, std::int32_t row, const std::string& text) {
    TStringGrid* roster = form.StringGrid1;
    const QModelIndex cell = roster->model()->index(row - 1, col);
    roster->scrollTo(cell);
    QTest::mouseClick(roster->viewport(), Qt::LeftButton, {}, roster->visualRect(cell).center());
    if (roster->Row() != row || roster->Col() != col || roster->CellEditor() == nullptr) return false;
    QTest::keyClicks(roster->CellEditor(), QString::fromStdString(text));
    return roster->Cells(col, row) == text;
}

bool TypeCase(TForm1& form, const WindowCase& c) {
    const std::string total = std::to_string(c.ids.size());
    if (!TypeAndTab(form.Edit1, total.c_str()) || !TypeAndTab(form.Edit2, c.groups) ||
        !TypeAndTab(form.Edit3, c.tolerance)) {
        return false;
    }
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
        const auto row = static_cast<std::int32_t>(i + 1);
        if (!TypeIntoRoster(form, 0, row, c.ids[i]) || !TypeIntoRoster(form, 1, row, c.weights[i])) return false;
    }
    return true;
}

struct Timing {
    double ms = -1;
    std::uint32_t seedAfter = 0;
};

// The grouping button pressed with the mouse, as the user does.
Timing WindowRun(TForm1& form, bool endsWithMessage) {
    core::ProcessRandom().SetSeed(0);
    QElapsedTimer clock;
    BoxClock box(clock);
    clock.start();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    const qint64 returnedAt = clock.nsecsElapsed();
    Timing t;
    const qint64 end = endsWithMessage ? box.shownAtNs : (box.boxes == 0 ? returnedAt : -1);
    t.ms = end < 0 ? -1 : static_cast<double>(end) / 1e6;
    t.seedAfter = core::ProcessRandom().Seed();
    return t;
}

// The core's run alone: the roster's texts in memory, a status text that is
// only assigned, a message that only stops the clock.
struct CoreAlone {
    core::MemoryRoster roster;
    bench::GridTable table{0};
    std::string status;
    std::string tolerance, total, groups;

    Timing Run(bool endsWithMessage) {
        status.reserve(64);
        QElapsedTimer clock;
        qint64 messageAt = -1;
        core::RunSinks sinks;
        sinks.message = [&](const std::string&) { messageAt = clock.nsecsElapsed(); };
        sinks.selectRosterRow = [](std::int32_t) {};
        sinks.progress = [&](const std::string& text) { status = text; };
        core::RandomSource random(0);
        clock.start();
        core::GroupingRun(tolerance, total, groups, roster, table, sinks, random);
        const qint64 returnedAt = clock.nsecsElapsed();
        Timing t;
        const qint64 end = endsWithMessage ? messageAt : (messageAt < 0 ? returnedAt : -1);
        t.ms = end < 0 ? -1 : static_cast<double>(end) / 1e6;
        t.seedAfter = random.Seed();
        return t;
    }
};

CoreAlone CoreOn(const TForm1& form) {
    CoreAlone core;
    for (std::int32_t row = 1; row < form.StringGrid1->RowCount(); ++row) {
        core.roster.Add({form.StringGrid1->Cells(0, row), form.StringGrid1->Cells(1, row)});
    }
    core.tolerance = form.Edit3->Text();
    core.total = form.Edit1->Text();
    core.groups = form.Edit2->Text();
    return core;
}

// The window shows what the core alone computed: every member cell and the status text.
bool SameResult(const TForm1& form, const CoreAlone& core, std::int32_t groups, std::int32_t members) {
    for (std::int32_t g = 0; g < groups; ++g) {
        for (std::int32_t col = 1; col <= members; ++col) {
            for (std::int32_t row : {3 * g + 1, 3 * g + 2}) {
                if (form.StringGrid2->Cells(col, row) != core.table.Cell(col, row)) return false;
            }
        }
    }
    return form.StatusBar1->Panel(1)->Text() == core.status;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Summary {
    const char* name;
    double window, core;
    bool sameResult;
};

bool Measure(const WindowCase& c, int repetitions, Summary& summary) {
    TForm1 form;
    Form1 = &form;
    form.Show();
    if (!QTest::qWaitForWindowActive(&form) || !TypeCase(form, c)) {
        std::fprintf(stderr, "%s: could not type the input into the window\n", c.name);
        return false;
    }
    CoreAlone core = CoreOn(form);
    std::vector<double> windowMs, coreMs;
    bool same = true;
    for (int i = 0; i < repetitions; ++i) {
        const Timing w = WindowRun(form, c.endsWithMessage);
        const Timing k = core.Run(c.endsWithMessage);
        if (w.ms < 0 || k.ms < 0 || w.seedAfter != k.seedAfter) {
            std::fprintf(stderr, "%s: the window's run did not end as the core's run did\n", c.name);
            return false;
        }
        windowMs.push_back(w.ms);
        coreMs.push_back(k.ms);
        const auto groups = static_cast<std::int32_t>(std::atoi(c.groups));
        same = same && SameResult(form, core, groups, static_cast<std::int32_t>(c.ids.size()) / groups);
    }
    std::printf("%-8s window:", c.name);
    for (double ms : windowMs) std::printf(" %.1f", ms);
    std::printf(" ms\n%-8s core:  ", c.name);
    for (double ms : coreMs) std::printf(" %.1f", ms);
    std::printf(" ms\n");
    summary = {c.name, Median(windowMs), Median(coreMs), same};
    form.close();
    Form1 = nullptr;
    return true;
}

// ---- The click at 10,000 subjects in 1,000 groups, the window's features attached ----

std::string Sha256(std::string_view bytes) { return digest::Sha256(bytes); }

struct ClickSummary {
    double click = 0, core = 0, coreAndRecord = 0, recordAsked = 0;
    bool sameRecord = true;
};

// The core's run on the window's input with its outcome, as the window runs it.
double CoreRunWithOutcome(CoreAlone& core, std::optional<core::GroupingOutcome>& outcome) {
    core::RunSinks sinks;
    sinks.message = [](const std::string&) {};
    sinks.selectRosterRow = [](std::int32_t) {};
    sinks.progress = [&](const std::string& text) { core.status = text; };
    core::RandomSource random(0);
    QElapsedTimer clock;
    clock.start();
    core::GroupingRun(core.tolerance, core.total, core.groups, core.roster, core.table, sinks, random,
                      core::RunOptions{core::BalanceRule::kNeighbouringGroups, &outcome});
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

bool MeasureClickWithRecord(int repetitions, ClickSummary& summary) {
    constexpr int kSubjects = 10000, kGroups = 1000;
    const core::MemoryRoster roster = bench::RealisticRoster(kSubjects);
    TForm1 form;
    Form1 = &form;
    AttachWindowFeatures(form);
    form.Show();
    if (!QTest::qWaitForWindowActive(&form) || !TypeAndTab(form.Edit1, std::to_string(kSubjects).c_str()) ||
        !TypeAndTab(form.Edit2, std::to_string(kGroups).c_str()) || !TypeAndTab(form.Edit3, "0.2")) {
        std::fprintf(stderr, "n10000_g1000: could not type the input into the window\n");
        return false;
    }
    // 20,000 cells typed key by key would take minutes: set as a paste sets them.
    for (std::int32_t row = 1; row < roster.RowCount(); ++row) {
        form.StringGrid1->SetCells(0, row, roster.Cell(0, row));
        form.StringGrid1->SetCells(1, row, roster.Cell(1, row));
    }
    BalanceFeature* balance = FindBalanceFeature(form);
    CoreAlone core = CoreOn(form);
    std::vector<double> clickMs, coreMs, coreAndRecordMs, askedMs;
    bool same = true;
    for (int i = 0; i < repetitions; ++i) {
        const Timing w = WindowRun(form, false);
        QElapsedTimer clock;
        clock.start();
        const run_record::RunRecord* kept = balance != nullptr ? balance->LatestRecord() : nullptr;
        const double asked = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        std::optional<core::GroupingOutcome> outcome;
        const double coreRun = CoreRunWithOutcome(core, outcome);
        if (w.ms < 0 || kept == nullptr || !outcome) {
            std::fprintf(stderr, "n10000_g1000: the window's run did not end with groups and a record\n");
            return false;
        }
        clock.restart();
        std::optional<core::GroupingOutcome> again;
        CoreRunWithOutcome(core, again);
        const run_record::RunRecord made =
            run_record::MakeRecord(*again, {kept->dateTime, kept->programVersion, kept->runNumber}, &Sha256);
        const double coreAndRecord = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        same = same && run_record::SaveRecord(made) == run_record::SaveRecord(*kept) &&
               SameResult(form, core, kGroups, kSubjects / kGroups);
        clickMs.push_back(w.ms);
        coreMs.push_back(coreRun);
        coreAndRecordMs.push_back(coreAndRecord);
        askedMs.push_back(asked);
    }
    std::printf("n10000_g1000 click:            ");
    for (double ms : clickMs) std::printf(" %.2f", ms);
    std::printf(" ms\nn10000_g1000 core alone:       ");
    for (double ms : coreMs) std::printf(" %.2f", ms);
    std::printf(" ms\nn10000_g1000 core + record:    ");
    for (double ms : coreAndRecordMs) std::printf(" %.2f", ms);
    std::printf(" ms\nn10000_g1000 record when asked:");
    for (double ms : askedMs) std::printf(" %.2f", ms);
    std::printf(" ms\n");
    summary = {Median(clickMs), Median(coreMs), Median(coreAndRecordMs), Median(askedMs), same};
    form.close();
    Form1 = nullptr;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int repetitions = 9;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--repetitions=", 14) == 0) repetitions = std::max(1, std::atoi(argv[i] + 14));
        if (std::strncmp(argv[i], "--case=", 7) == 0) only = argv[i] + 7;
    }
    TApplication application(argc, argv);
    Application->Initialize();
    std::printf("platform: %s, %d runs of each, window and core alternating\n",
                qPrintable(QGuiApplication::platformName()), repetitions);

    std::vector<Summary> summaries;
    for (const WindowCase& c : {LimitCase(), Case600()}) {
        if (!only.empty() && only != c.name) continue;
        Summary s{};
        if (!Measure(c, repetitions, s)) return 1;
        summaries.push_back(s);
    }

    std::optional<ClickSummary> click;
    if (only.empty() || only == "n10000_g1000") {
        ClickSummary c;
        if (!MeasureClickWithRecord(repetitions, c)) return 1;
        click = c;
    }

    std::printf("\nMedians of this run; targets in brackets\n");
    std::printf("%-8s %12s %16s %22s %22s %12s\n", "case", "window (ms)", "core alone (ms)", "window/core [<=2]",
                "window [<50 ms]", "same result");
    bool ok = true;
    for (const Summary& s : summaries) {
        const double ratio = s.window / s.core;
        char ratioText[32], windowText[32];
        std::snprintf(ratioText, sizeof ratioText, "%.2fx %s", ratio, ratio <= 2 ? "met" : "MISSED");
        std::snprintf(windowText, sizeof windowText, "%.1f ms %s", s.window, s.window < 50 ? "met" : "MISSED");
        std::printf("%-8s %12.2f %16.2f %22s %22s %12s\n", s.name, s.window, s.core, ratioText, windowText,
                    s.sameResult ? "yes" : "NO");
        ok = ok && s.sameResult;
    }
    if (click) {
        const double ratio = click->click / click->core;
        std::printf("\n%-13s %10s %16s %18s %20s %22s %12s\n", "case", "click (ms)", "core alone (ms)",
                    "core + record (ms)", "record asked (ms)", "click/core [<=3]", "same record");
        char ratioText[32];
        std::snprintf(ratioText, sizeof ratioText, "%.2fx %s", ratio, ratio <= 3 ? "met" : "MISSED");
        std::printf("%-13s %10.2f %16.3f %18.2f %20.2f %22s %12s\n", "n10000_g1000", click->click, click->core,
                    click->coreAndRecord, click->recordAsked, ratioText, click->sameRecord ? "yes" : "NO");
        ok = ok && click->sameRecord;
    }
    return ok ? 0 : 1;
}
