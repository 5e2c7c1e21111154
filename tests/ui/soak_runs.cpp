// Not a test: long use of one window. Makes many grouping runs in one process
// through the offscreen window, as a user makes them: rosters pasted as blocks
// with Ctrl+V, cells emptied in the cell editor, totals and group counts typed
// and left with Tab, the grouping button clicked, every box dismissed with
// Enter. The rosters (2 to 200 subjects) and the group counts vary, and so do
// the endings: a passing run, the empty-ID and empty-weight messages, a total
// that is no multiple, a missing group count, the error box (weights of zero,
// a negative group count) and, three times, the limit message after 100001
// attempts. Prints the process's memory (VmRSS) at the start, along the way
// and at the end, beside what the grids hold, and how many runs ended how.
//
//   QT_QPA_PLATFORM=offscreen build/default/tests/ui/soak_runs [runs]
//   xvfb-run -a build/default/tests/ui/soak_runs [runs]   (xcb, no window manager)
//   valgrind --leak-check=full build/default/tests/ui/soak_runs 300

#include <malloc.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "box_watcher.h"
#include "core/grouping_run.h"
#include "core/random_source.h"
#include "process_memory.h"
#include "text_input.h"
#include "ui/Unit1.h"
#include "ui/platform/application.h"
#include "ui/qt_translations.h"
#include "ui/window_features.h"

namespace {

using ui_testing::PasteText;
using ui_testing::Q;
using ui_testing::TypeText;

enum class Ending { Pass, EmptyId, EmptyWeight, NotMultiple, NoGroupCount, ZeroWeights, NegativeGroups, Limit };

const char* Name(Ending ending) {
    switch (ending) {
        case Ending::Pass: return "result";
        case Ending::EmptyId: return "empty-ID message";
        case Ending::EmptyWeight: return "empty-weight message";
        case Ending::NotMultiple: return "not-a-multiple message";
        case Ending::NoGroupCount: return "missing-group-count message";
        case Ending::ZeroWeights: return "error box (zero sums)";
        case Ending::NegativeGroups: return "error box (negative count)";
        case Ending::Limit: return "limit message";
    }
    return "?";
}

// The one box a run of this ending shows, or nothing.
std::string ExpectedBox(Ending ending) {
    switch (ending) {
        case Ending::Pass: return {};
        case Ending::EmptyId: return core::kMsgEmptyId;
        case Ending::EmptyWeight: return core::kMsgEmptyWeight;
        case Ending::NotMultiple: return core::kMsgTotalNotMultiple;
        case Ending::NoGroupCount: return core::kMsgEnterGroupCount;
        case Ending::ZeroWeights: return "Invalid floating point operation.";
        case Ending::NegativeGroups: return "Range check error.";
        case Ending::Limit: return core::kMsgTooManyAttempts;
    }
    return {};
}

// Asks for the keyboard rather than waiting for it: on offscreen a shown
// window gets it, on X without a window manager nobody hands it over.
void WaitActive() {
    if (Form1->isActiveWindow()) return;
    Form1->activateWindow();
    (void)QTest::qWaitForWindowActive(Form1, 2000);
}

void TypeIntoBox(TEdit* box, const std::string& text) {
    WaitActive();
    QTest::mouseClick(box, Qt::LeftButton);
    (void)QTest::qWaitFor([box] { return box->hasFocus(); }, 2000);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    TypeText(box, Q(text));
    QTest::keyClick(box, Qt::Key_Tab);
}

QLineEdit* ClickRosterCell(std::int32_t col, std::int32_t row) {
    WaitActive();
    TStringGrid* roster = Form1->StringGrid1;
    const QModelIndex index = roster->model()->index(row - 1, col);
    roster->scrollTo(index);
    QTest::mouseClick(roster->viewport(), Qt::LeftButton, {}, roster->visualRect(index).center());
    QLineEdit* editor = roster->CellEditor();
    (void)QTest::qWaitFor([editor] { return editor != nullptr && editor->hasFocus(); }, 2000);
    return editor;
}

// The bytes the grids hold in the area a run can reach.
std::size_t GridBytes() {
    std::size_t bytes = 0;
    for (std::int32_t row = 0; row <= 201; ++row) {
        for (std::int32_t col = 0; col < 2; ++col) bytes += Form1->StringGrid1->Cells(col, row).size();
    }
    for (std::int32_t row = 0; row < 3 * 10; ++row) {
        for (std::int32_t col = 0; col <= 201; ++col) bytes += Form1->StringGrid2->Cells(col, row).size();
    }
    return bytes;
}

// VmRSS also counts freed memory that the allocator keeps for reuse; the
// bytes in allocated blocks (mallinfo2) show what the program still holds.
void PrintMemory(const char* when, int runs) {
    std::printf("%-8s after %5d runs: VmRSS %7.1f MB, VmHWM %7.1f MB, heap in use %7.2f MB, grids hold %zu bytes\n",
                when, runs, static_cast<double>(ui_testing::StatusKilobytes("VmRSS")) / 1024.0,
                static_cast<double>(ui_testing::StatusKilobytes("VmHWM")) / 1024.0,
                static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0), GridBytes());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    TApplication application(argc, argv);
    Application->Initialize();
    InstallQtChineseTranslations();

    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    AttachWindowFeatures(*Form1);
    Form1->Show();
    if (!QTest::qWaitForWindowExposed(Form1)) return 1;
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1)) {
        std::fprintf(stderr, "the window did not get the keyboard\n");
        return 1;
    }
    // A box the run opens asks for the keyboard too (the box watcher answers
    // only a box that has it).
    QTimer activateBoxes;
    activateBoxes.setInterval(5);
    QObject::connect(&activateBoxes, &QTimer::timeout, [] {
        QWidget* box = QApplication::activeModalWidget();
        if (box != nullptr && box->isVisible() && !box->isActiveWindow()) box->activateWindow();
    });
    activateBoxes.start();
    std::mt19937 pick(20261222);
    std::size_t boxesSeen = 0;
    std::map<Ending, int> ended;
    int unexpected = 0;
    // Three limit runs, spread over the soak (each makes 100001 attempts).
    const int limitRuns[] = {runs / 4, runs / 2, 3 * runs / 4};

    PrintMemory("start", 0);
    for (int run = 1; run <= runs; ++run) {
        Ending ending = Ending::Pass;
        const int draw = static_cast<int>(pick() % 100);
        if (draw >= 60) ending = static_cast<Ending>(1 + draw % 6);  // the messages and errors
        if (run == limitRuns[0] || run == limitRuns[1] || run == limitRuns[2]) ending = Ending::Limit;

        int groups = ending == Ending::Limit ? 2 : 1 + static_cast<int>(pick() % 10);
        if (ending == Ending::ZeroWeights && groups == 1) groups = 2;  // one group is never compared
        int subjects = ending == Ending::Limit ? 6 : groups * (1 + static_cast<int>(pick() % (200 / groups)));
        if (subjects < 2) subjects = 2 * groups;

        // The roster, pasted as one block at its first cell.
        std::string block;
        for (int i = 1; i <= subjects; ++i) {
            const unsigned drawn = 90 + pick() % 21;
            const unsigned weight = ending == Ending::ZeroWeights ? 0
                                    : ending == Ending::Limit     ? (i % 2 == 1 ? 150 : 250)
                                                                  : drawn;
            block += 'R';
            block += std::to_string(run % 97);
            block += '-';
            block += std::to_string(i);
            block += '\t';
            block += std::to_string(weight);
            block += '\n';
        }
        PasteText(ClickRosterCell(0, 1), Q(block));

        TypeIntoBox(Form1->Edit1, std::to_string(ending == Ending::NotMultiple ? subjects + 1 : subjects));
        std::string groupText = std::to_string(groups);
        if (ending == Ending::NoGroupCount) groupText.clear();
        if (ending == Ending::NegativeGroups) groupText.insert(0, 1, '-');
        if (ending == Ending::NotMultiple && groups == 1)
            groupText = std::to_string(subjects);  // 1 does not divide into nothing
        TypeIntoBox(Form1->Edit2, groupText);
        TypeIntoBox(Form1->Edit3, ending == Ending::Limit ? "0.05" : "0.5");
        if (ending == Ending::EmptyId || ending == Ending::EmptyWeight) {
            const std::int32_t row = 1 + static_cast<std::int32_t>(pick() % static_cast<unsigned>(subjects));
            QLineEdit* editor = ClickRosterCell(ending == Ending::EmptyId ? 0 : 1, row);
            // A cell that was already current takes the click itself, which
            // places the cursor: mark its text as a double click would.
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Delete);
        }

        // A watcher of its own for each run, so that its record of the boxes
        // does not add to the memory measured.
        ui_testing::BoxWatcher watcher;
        const std::size_t before = 0;
        core::ProcessRandom().SetSeed(static_cast<std::uint32_t>(run));
        WaitActive();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QApplication::processEvents();
        const std::string expected = ExpectedBox(ending);
        const bool asExpected = expected.empty()
                                    ? watcher.Boxes().size() == before
                                    : watcher.Boxes().size() == before + 1 && watcher.Boxes().back().text == expected;
        if (!asExpected) {
            ++unexpected;
            if (unexpected <= 5) {
                std::printf("run %d (%s): %s\n", run, Name(ending),
                            watcher.Boxes().size() > before ? watcher.Boxes().back().text.c_str() : "no box");
            }
        }
        ++ended[ending];
        boxesSeen += watcher.Boxes().size();
        if (run == 100 || run % 1000 == 0) PrintMemory(run == runs ? "end" : "along", run);
    }
    if (runs % 1000 != 0) PrintMemory("end", runs);
    // What of VmRSS is freed memory the allocator kept rather than memory in use.
    malloc_trim(0);
    PrintMemory("trimmed", runs);
    for (const auto& [ending, count] : ended) std::printf("%6d runs: %s\n", count, Name(ending));
    std::printf("%d runs did not end as chosen; %zu boxes dismissed\n", unexpected, boxesSeen);
    form.reset();
    Form1 = nullptr;
    return unexpected == 0 ? 0 : 1;
}
