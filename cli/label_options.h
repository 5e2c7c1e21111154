#pragma once

// --labels FILE.pdf: the run's labels on sheets of A4, as the window's
// 打印标签 saves them, drawn without Qt.

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/treatment_plan.h"
#include "labels/record_labels.h"
#include "labels/sheet_layout.h"
#include "run_record/planned_record.h"

namespace CLI {
class App;
}

namespace grouping_cli {

struct LabelOptions {
    std::optional<std::string> path;    // --labels FILE.pdf
    std::optional<std::string> layout;  // --label-layout 3x8|4x10|COLUMNSxROWS
    std::optional<std::string> unit;    // --label-unit subject|cage
    bool noQrCodes = false;             // --no-label-qr
};

// A label option that cannot be used; what() is a Chinese sentence.
class LabelOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --labels, --label-layout, --label-unit and --no-label-qr on `group`, listed under `optionsGroup`.
void AddLabelOptions(CLI::App& group, LabelOptions& options, const std::string& optionsGroup);

// The sheet: "3x8" and "4x10" are the common A4 sheets (the window's
// choices, their margins included); any other COLUMNSxROWS (x, X or ×)
// cuts a whole A4 page without margins. Throws LabelOptionError for another
// text, for --label-layout, --label-unit or --no-label-qr without --labels, for a name not
// ending in .pdf, and (with labels::LayoutFault's sentence) for a layout
// whose labels do not fit the page.
labels::SheetLayout LabelLayoutOf(const LabelOptions& options);

// Throws LabelOptionError when --labels names the file of another output
// (--record, --out, --key, --coded-list): one would replace the other.
void RefuseSharedLabelsFile(const LabelOptions& options, const std::vector<std::optional<std::string>>& others);

// One label a subject (the default) or one a cage; a cage's needs a design
// column whose caption names cages (labels::GuessCageColumn). Throws LabelOptionError.
labels::LabelChoice LabelChoiceOf(const LabelOptions& options, const core::Design* design,
                                  const core::TreatmentPlan& plan);

// Writes the labels of `record` to --labels (replacing a file whole or not
// at all): each group by its code when the run is blinded, never by number
// or treatment. False after telling `err` (labels that do not fit, a file
// that cannot be written).
bool WriteLabelsFile(const LabelOptions& options, const labels::SheetLayout& layout, const labels::LabelChoice& choice,
                     const run_record::RunRecord& record, const run_record::PlanParts& parts, std::ostream& err);

}  // namespace grouping_cli
