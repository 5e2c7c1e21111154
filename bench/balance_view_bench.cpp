// The figures view after a run of 10,000 subjects in 1,000 groups, in the
// real window on Qt's offscreen platform: how long from the command until the
// view, its tables and its strip plot are painted, and what the parts cost
// beside it, in one process, repetitions alternating:
//
//   - record at run end: the figures and the record (SHA-256 included) that
//     every run with groups makes before the click handler returns;
//   - view, first time: the 分组统计 command when the view does not exist yet,
//     until its first paint is done;
//   - view, again: the command while the view is open (refilled, repainted);
//   - plot scrolled: the plot's repaint after a scroll to its far end;
//   - plot as PNG: the whole picture written to a file.
//
// The same for the six-subject worked example, for scale. With --grab DIR it
// also saves pictures of the view (worked example, 100/96/92, partly read
// weights, 1,000 groups) for a look at them.
//
//   build/default/bench/balance_view_bench [--repetitions=N] [--grab=DIR]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "balance/balance_figures.h"
#include "core/random_source.h"
#include "digest/sha256.h"
#include "run_record/run_record.h"
#include "ui/Unit1.h"
#include "ui/balance/balance_feature.h"
#include "ui/balance/balance_view.h"
#include "ui/balance/strip_plot.h"
#include "ui/platform/application.h"
#include "ui/window_features.h"

namespace {

struct Case {
    const char* name;
    std::vector<std::string> ids;
    std::vector<std::string> weights;
    const char* groups;
    const char* tolerance;
};

Case Large() {
    Case c{"n10000_g1000", {}, {}, "1000", "1"};
    for (int s = 1; s <= 10000; ++s) {
        c.ids.push_back(std::to_string(s));
        c.weights.push_back(std::to_string(180 + (s * 37) % 81));
    }
    return c;
}

Case Worked() {
    return {"worked6_g2", {"1", "2", "3", "4", "5", "6"}, {"180", "220", "200", "200", "210", "190"}, "2", "0.05"};
}

// Sixty mice weighed to a hundredth of a gram, as a lab pastes them.
Case Mice() {
    Case c{"mice60_g4", {}, {}, "4", "0.05"};
    std::uint32_t state = 2026;
    for (int s = 1; s <= 60; ++s) {
        state = state * 1664525u + 1013904223u;
        char id[8], weight[16];
        std::snprintf(id, sizeof id, "M%03d", s);
        const unsigned hundredths = 1800 + (state >> 12) % 500;
        std::snprintf(weight, sizeof weight, "%u.%02u", hundredths / 100, hundredths % 100);
        c.ids.push_back(id);
        c.weights.push_back(weight);
    }
    return c;
}

// A fresh window, the case entered into it and grouped by its button.
std::unique_ptr<TForm1> GroupedWindow(const Case& c) {
    core::ProcessRandom().SetSeed(0);
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    AttachWindowFeatures(*form);
    form->Show();
    (void)QTest::qWaitForWindowExposed(form.get());
    form->Edit1->SetText(std::to_string(c.ids.size()));
    form->Edit1Exit(nullptr);
    form->Edit2->SetText(c.groups);
    form->Edit2Exit(nullptr);
    form->Edit3->SetText(c.tolerance);
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
        form->StringGrid1->SetCells(0, static_cast<std::int32_t>(i + 1), c.ids[i]);
        form->StringGrid1->SetCells(1, static_cast<std::int32_t>(i + 1), c.weights[i]);
    }
    form->Button1->click();
    return form;
}

// Notes that a widget has been sent a paint event.
class PaintSeen : public QObject {
public:
    explicit PaintSeen(QWidget* widget) { widget->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) seen = true;
        return false;
    }
};

// From the call until the plot has been painted: the paint runs inside the
// processEvents call in which its event is seen, after the filter.
double UntilPainted(const std::function<void()>& command, const std::function<QWidget*()>& plotViewport) {
    QElapsedTimer clock;
    clock.start();
    command();
    PaintSeen paint(plotViewport());
    while (!paint.seen && clock.elapsed() < 5000) QApplication::processEvents();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The window's digest.
std::string Sha256(std::string_view bytes) { return digest::Sha256(bytes); }

struct Figures {
    double record = 0, firstView = 0, againView = 0, scrolled = 0, png = 0, pdf = 0;
    int pdfPages = 0;
};

Figures Measure(const Case& c, int repetitions) {
    std::vector<double> record, first, again, scrolled, png;
    const std::unique_ptr<TForm1> form = GroupedWindow(c);
    BalanceFeature* feature = FindBalanceFeature(*form);
    if (feature == nullptr || feature->LatestRun() == nullptr) {
        std::fprintf(stderr, "%s: the run ended without groups\n", c.name);
        return {};
    }
    QTemporaryDir folder;
    const QString pngPath = QDir(folder.path()).filePath(QStringLiteral("plot.png"));
    auto viewport = [feature] { return feature->View()->Plot().viewport(); };
    for (int r = 0; r < repetitions; ++r) {
        QElapsedTimer clock;
        clock.start();
        const run_record::RunRecord made =
            run_record::MakeRecord(feature->LatestRun()->outcome, run_record::RecordContext{}, &Sha256);
        record.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        if (made.groups.size() != feature->LatestRecord()->groups.size()) std::fprintf(stderr, "record differs\n");

        delete feature->View();
        QApplication::processEvents();
        // The view does not exist before the first call: the viewport is asked for afterwards.
        first.push_back(UntilPainted([feature] { feature->ShowFigures(); }, viewport));
        again.push_back(UntilPainted([feature] { feature->ShowFigures(); }, viewport));
        QScrollBar* bar = feature->View()->Plot().horizontalScrollBar();
        // A plot whose groups all fit does not scroll.
        if (bar->maximum() > 0) {
            scrolled.push_back(
                UntilPainted([bar] { bar->setValue(bar->value() == 0 ? bar->maximum() : 0); }, viewport));
        }
        clock.restart();
        feature->View()->Plot().SavePng(pngPath);
        png.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    // Once: the record as PDF, for scale (not a figure the view waits for).
    const QString pdfPath = QDir(folder.path()).filePath(QStringLiteral("record.pdf"));
    QElapsedTimer clock;
    clock.start();
    QString error;
    const bool written = feature->WritePdf(pdfPath, &error);
    const double pdf = written ? static_cast<double>(clock.nsecsElapsed()) / 1e6 : -1;
    QFile file(pdfPath);
    int pages = 0;
    if (file.open(QIODevice::ReadOnly)) pages = static_cast<int>(file.readAll().count("/Type /Page\n"));
    return {Median(record), Median(first), Median(again), Median(scrolled), Median(png), pdf, pages};
}

// The record of the worked example as PDF, and the menus with their new items.
void GrabRecordAndMenus(const QString& folder) {
    const std::unique_ptr<TForm1> form = GroupedWindow(Worked());
    BalanceFeature* feature = FindBalanceFeature(*form);
    if (feature == nullptr) return;
    QString error;
    const QString pdf = QDir(folder).filePath(QStringLiteral("record-worked.pdf"));
    if (feature->WritePdf(pdf, &error)) std::printf("saved %s\n", pdf.toLocal8Bit().constData());
    for (QAction* action : form->MenuBar()->actions()) {
        QMenu* menu = action->menu();
        if (menu == nullptr || menu->isEmpty()) continue;
        menu->popup(form->mapToGlobal(QPoint(0, 0)));
        (void)QTest::qWaitForWindowExposed(menu);
        const QString path = QDir(folder).filePath(QStringLiteral("menu-%1.png").arg(menu->title().left(2)));
        menu->grab().save(path);
        menu->hide();
        std::printf("saved %s\n", path.toLocal8Bit().constData());
    }
}

void Grab(const Case& c, const QString& folder, const QString& name, int tab = 0) {
    const std::unique_ptr<TForm1> form = GroupedWindow(c);
    BalanceFeature* feature = FindBalanceFeature(*form);
    if (feature == nullptr || feature->LatestRun() == nullptr) return;
    feature->ShowFigures();
    BalanceView* view = feature->View();
    view->Tabs().setCurrentIndex(tab);
    (void)QTest::qWaitForWindowExposed(view);
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name);
    view->grab().save(path);
    std::printf("saved %s\n", path.toLocal8Bit().constData());
    const QString picture = QDir(folder).filePath(QStringLiteral("plot-") + name);
    if (view->Plot().SavePng(picture)) std::printf("saved %s\n", picture.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int repetitions = 15;
    QString grabFolder;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--repetitions=", 14) == 0) repetitions = std::max(1, std::atoi(argv[i] + 14));
        if (std::strncmp(argv[i], "--grab=", 7) == 0) grabFolder = QString::fromLocal8Bit(argv[i] + 7);
    }
    int noArguments = 1;
    TApplication application(noArguments, argv);
    Application->Initialize();

    if (!grabFolder.isEmpty()) {
        QDir().mkpath(grabFolder);
        Grab(Worked(), grabFolder, QStringLiteral("view-worked.png"));
        Grab({"three", {"1", "2", "3"}, {"100", "96", "92"}, "3", "0.05"}, grabFolder,
             QStringLiteral("view-100-96-92.png"), 1);
        Grab({"partly", {"a", "b", "c", "d", "b"}, {"25kg", "2,5", "3O", "30", "1"}, "1", "0.05"}, grabFolder,
             QStringLiteral("view-partly-read.png"), 2);
        Grab(Large(), grabFolder, QStringLiteral("view-1000-groups.png"));
        Grab(Mice(), grabFolder, QStringLiteral("view-mice.png"));
        Grab(Mice(), grabFolder, QStringLiteral("view-mice-readings.png"), 2);
        GrabRecordAndMenus(grabFolder);
        return 0;
    }

    std::printf("%-14s %12s %12s %12s %12s %12s   (median of %d, ms)\n", "case", "record", "view first", "view again",
                "plot scroll", "plot PNG", repetitions);
    for (const Case& c : {Worked(), Large()}) {
        const Figures f = Measure(c, repetitions);
        std::printf("%-14s %12.2f %12.2f %12.2f %12.2f %12.2f   record PDF %.0f ms, %d pages\n", c.name, f.record,
                    f.firstView, f.againView, f.scrolled, f.png, f.pdf, f.pdfPages);
    }
    return 0;
}
