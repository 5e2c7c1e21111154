/*
 * Turns the main window's events into work on its grids and boxes. Leaving the first two boxes
 * sizes the roster and the result grid, leaving the third checks the tolerance, and the grouping
 * button hands the three texts to core::GroupingRun. The run reads the roster and writes its
 * groups through the grid adapters, and reports through callbacks. RunFollowers gives it options
 * beforehand and hears afterwards how it ended.
 */
#include "ui/Unit1.h"

#include <QScopeGuard>
#include <string>

#include "core/grouping_run.h"
#include "core/number_text.h"
#include "limits/limits.h"
#include "ui/frame_paced_repaint.h"
#include "ui/grid_adapters.h"
#include "ui/platform/message_boxes.h"

TForm1* Form1 = nullptr;

namespace {
constexpr const char* kMsgToleranceAboveOne = "误差不能＞1!";
constexpr const char* kMsgNotANumber = "不是数字!";
}  // namespace

void TForm1::FormShow(TObject*) {
    StringGrid1->SetCells(0, 0, "编号");
    StringGrid1->SetCells(1, 0, "体重");
    Edit1->SetText("");
    Edit2->SetText("");
    Edit3->SetText("0.05");
    StringGrid2->SetDefaultColWidth(40);
}

// Sizes the roster: a heading row plus one row per subject.
void TForm1::Edit1Exit(TObject*) {
    const std::int32_t total = core::ParseInteger(Edit1->Text()).value;
    if (total > limits::kMaxSubjects) {
        ShowMessage(limits::kMsgTotalTooLarge);
        return;
    }
    // A total of 10 gives 11 rows; a reading of 1 or less leaves the grid as it is.
    if (total > 1) StringGrid1->SetRowCount(total + 1);
}

// Prepares the result grid: three labelled rows per group, everything shown wiped.
void TForm1::Edit2Exit(TObject*) {
    const std::int32_t groups = core::ParseInteger(Edit2->Text()).value;
    if (groups > limits::kMaxGroups) {
        ShowMessage(limits::kMsgGroupCountTooLarge);
        return;
    }
    // No count of groups below 1 gives a positive product: one row.
    StringGrid2->SetRowCount(groups > 0 ? 3 * groups : 1);
    StringGrid2->ClearShownCells();
    std::int32_t group = 1;
    // Group n starts at row 3 * (n - 1): three groups give nine rows, and the second group has
    // rows 3 to 5.
    for (std::int32_t row = 0; row < StringGrid2->RowCount(); row += 3, ++group) {
        StringGrid2->SetCells(0, row, core::FormatInteger(group) + "组:");
        StringGrid2->SetCells(0, row + 1, "编号");
        StringGrid2->SetCells(0, row + 2, "体重");
    }
}

void TForm1::Edit3Exit(TObject*) {
    const core::RealReading tolerance = core::ParseReal(Edit3->Text());
    // The range comes first, so a text gets one box at most, even when it reads above 1 and has an
    // error too. An error position of 0 means that the text was read without one.
    if (tolerance.value > 1.0) {
        ShowMessage(kMsgToleranceAboveOne);
    } else if (tolerance.errorPos != 0) {
        ShowMessage(kMsgNotANumber);
    }
}

void TForm1::Button1Click(TObject*) {
    // A failed check ends the click before RanInstead is asked. In both cases no run starts here
    // and TellRunEnded is not called from here.
    if (!RunFollowers.ChecksPass() || RunFollowers.RanInstead()) return;
    GridRoster roster(*StringGrid1);
    GridResultTable result(*StringGrid2);
    FramePacedRepaint statusRepaint(StatusBar1);
    // The last progress text reaches the screen however the run ends, before
    // any box of the run or the error box opens.
    const auto paintLastProgress = qScopeGuard([&] {
        result.TellCellsWritten();
        statusRepaint.Flush();
    });

    core::RunSinks sinks;
    sinks.message = [&](const std::string& text) {
        result.TellCellsWritten();
        statusRepaint.Flush();
        ShowMessage(text);
    };
    sinks.selectRosterRow = [&](std::int32_t row) { StringGrid1->SetRow(row); };
    sinks.progress = [&](const std::string& text) {
        if (StatusBar1->Panel(1)->SetText(text)) statusRepaint.Request();
    };
    std::optional<core::GroupingOutcome> outcome;
    core::RunOptions options = RunFollowers.Options();
    // The run writes through this pointer, so `outcome` is declared outside the try block and
    // outlives the run. Without listeners the outcome is not asked for.
    if (RunFollowers.HasListeners()) options.outcome = &outcome;
    try {
        core::GroupingRun(Edit3->Text(), Edit1->Text(), Edit2->Text(), roster, result, sinks, core::ProcessRandom(),
                          options);
    } catch (...) {
        // Listeners hear of a failed run as one without an outcome, so they can drop what they
        // kept of the run before. The exception then goes on, and the guard above paints the last
        // progress on the way out.
        RunFollowers.TellRunEnded(std::nullopt);
        throw;
    }
    RunFollowers.TellRunEnded(outcome);
}

void TForm1::Button2Click(TObject*) { Close(); }
