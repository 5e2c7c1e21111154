/*
 * Carries the label options from the command line to a PDF. AddLabelOptions binds them to the
 * parser; LabelLayoutOf, RefuseSharedLabelsFile and LabelChoiceOf check them and throw
 * LabelOptionError; WriteLabelsFile then plans and draws the sheets of a finished record, telling
 * `err` and returning false when that fails. WriteLabelsFile dereferences options.path, so it may
 * be called only when --labels was given.
 */
#include "cli/label_options.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <ostream>

#include "labels/pango_measure.h"
#include "labels/pdf_sheets.h"
#include "labels/sheet_plan.h"
#include "safe_files/safe_file_writer.h"

namespace grouping_cli {

namespace {

std::string Help(const char* chinese, const char* english) { return std::string(chinese) + "\n" + english; }

// Changes ASCII letters only, whatever the locale, so the bytes of a Chinese file name pass
// through unaltered.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// "12" as a count of rows or columns; nullopt for anything else.
std::optional<int> Count(const std::string& text) {
    // Four digits at most keep the value at 9999 or below, so the sum cannot overflow. Zero passes
    // here.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Columns come first in the text, but rows come first in SheetLayout: "2x5" becomes rows 5,
// columns 2 on a page of 210 by 297.
std::optional<labels::SheetLayout> FreeLayout(const std::string& text) {
    for (const std::string_view times : {"x", "X", "×"}) {
        const std::size_t at = text.find(times);
        if (at == std::string::npos) continue;
        const auto columns = Count(text.substr(0, at));
        // The sign's own length is skipped because × takes more than one byte in UTF-8. A second
        // sign stays in the rows' text, so "2x5x3" leaves "5x3", which Count refuses.
        const auto rows = Count(text.substr(at + times.size()));
        if (!columns || !rows) return std::nullopt;
        labels::SheetLayout layout{210, 297, *rows, *columns, 0, 0, 0, 0, 0, 0};
        return layout;
    }
    return std::nullopt;
}

}  // namespace

// The parser keeps references to the fields of `options`, which must therefore outlive the
// parsing. The texts are stored as typed and checked later.
void AddLabelOptions(CLI::App& group, LabelOptions& options, const std::string& optionsGroup) {
    group
        .add_option("--labels", options.path,
                    Help("把标签（编号、组别或编码、体重、课题、日期和编号的二维码）保存为 PDF 文件",
                         "save the labels (ID, group or code, weight, study, date, QR code of the ID) as a PDF"))
        ->type_name("FILE.pdf")
        ->group(optionsGroup);
    group
        .add_option("--label-layout", options.layout,
                    Help("标签纸：3x8（A4 70×36毫米，默认）、4x10（A4 48.5×25.4毫米），或 列数x行数 铺满无页边距的A4",
                         "the sheet: 3x8 (A4 70×36 mm, default), 4x10 (A4 48.5×25.4 mm), or COLUMNSxROWS on a "
                         "whole A4 page"))
        ->type_name("3x8|4x10|CxR")
        ->group(optionsGroup);
    group
        .add_option("--label-unit", options.unit,
                    Help("subject 每只动物一张（默认），cage 每笼一张（名单须有标题含“笼”或cage的列）",
                         "subject: one label a subject (default); cage: one a cage (needs a column named 笼… or cage)"))
        ->type_name("subject|cage")
        ->group(optionsGroup);
    // Without the override ban, --no-label-qr=false would be accepted and turn the flag off again.
    group
        .add_flag("--no-label-qr", options.noQrCodes,
                  Help("标签上不印二维码（给文字留出地方）", "print no QR code on the labels (more room for the text)"))
        ->disable_flag_override()
        ->group(optionsGroup);
}

labels::SheetLayout LabelLayoutOf(const LabelOptions& options) {
    if (!options.path) {
        // A dependent option without --labels would have no effect, so it is refused instead of
        // being silently dropped.
        if (options.layout || options.unit || options.noQrCodes)
            throw LabelOptionError("--label-layout、--label-unit 和 --no-label-qr 只用于 --labels");
        // This default layout only means that no labels were asked for; test options.path before
        // using it.
        return {};
    }
    if (!Lower(*options.path).ends_with(".pdf"))
        throw LabelOptionError("--labels 的文件名须以 .pdf 结尾：“" + *options.path + "”");
    const std::string name = options.layout.value_or("3x8");
    std::optional<labels::SheetLayout> layout;
    const auto& common = labels::CommonLayouts();
    // Only these exact spellings choose a common sheet. "3X8" or "3×8" goes on to FreeLayout and
    // yields 3 columns by 8 rows on the whole page. The indexes rely on the order of
    // CommonLayouts.
    if (name == "3x8")
        layout = common.at(0).layout;
    else if (name == "4x10")
        layout = common.at(1).layout;
    else
        layout = FreeLayout(name);
    if (!layout) throw LabelOptionError("--label-layout 的值须为 3x8、4x10 或 列数x行数（如 2x5）：“" + name + "”");
    // FreeLayout accepts counts such as 0 or 9999, so its result must pass this check before it is
    // used.
    if (const std::string fault = labels::LayoutFault(*layout); !fault.empty()) throw LabelOptionError(fault);
    return *layout;
}

void RefuseSharedLabelsFile(const LabelOptions& options, const std::vector<std::optional<std::string>>& others) {
    if (!options.path) return;
    std::error_code ignored;
    // Absolute first: a relative name without a folder that exists is not made absolute.
    const auto resolved = [&ignored](const std::string& path) {
        // weakly_canonical follows the part of the path that exists and normalizes the rest, so
        // outputs not yet created can be compared too: "a.pdf" and "./a.pdf" come out equal. The
        // error code keeps file system errors from throwing.
        return std::filesystem::weakly_canonical(std::filesystem::absolute(path, ignored), ignored);
    };
    const std::filesystem::path labels = resolved(*options.path);
    for (const std::optional<std::string>& other : others) {
        // The typed texts are compared first, so identical names are caught even when resolving
        // them fails.
        if (other && (*other == *options.path || resolved(*other) == labels))
            throw LabelOptionError("标签须保存为单独的文件：“" + *options.path + "”已用于另一项输出");
    }
}

labels::LabelChoice LabelChoiceOf(const LabelOptions& options, const core::Design* design,
                                  const core::TreatmentPlan& plan) {
    labels::LabelChoice choice;
    const std::string unit = options.unit.value_or("subject");
    if (unit == "cage")
        choice.unit = labels::LabelUnit::kCage;
    else if (unit != "subject")
        throw LabelOptionError("--label-unit 的值须为 subject（每只动物一张）或 cage（每笼一张）：“" + unit + "”");
    // A run without a design passes null; cageColumn then stays unset, and the check below refuses
    // labels by cage.
    if (design != nullptr) choice.cageColumn = labels::GuessCageColumn(*design);
    if (choice.unit == labels::LabelUnit::kCage && !choice.cageColumn)
        throw LabelOptionError(
            "每笼一张标签须有写笼号的列：名单中须有标题含“笼”或cage的列，且须给出 --design、--stratify、--measure 或 "
            "--seed（名单的各列才随记录保存）");
    choice.study = plan.study.name;
    choice.qrCodes = !options.noQrCodes;
    return choice;
}

bool WriteLabelsFile(const LabelOptions& options, const labels::SheetLayout& layout, const labels::LabelChoice& choice,
                     const run_record::RunRecord& record, const run_record::PlanParts& parts, std::ostream& err) {
    labels::GroupNaming naming;
    if (parts.codes) {
        // A blinded run's labels name the code only: a group number would tie it to its treatment.
        const std::vector<std::string> codes = parts.codes->codeOfGroup;
        // Groups count from 1 and codes from 0, so group 1 reads codes[0]. The function holds its
        // own copy of the codes.
        naming = {"编码", [codes](std::size_t group) { return codes.at(group - 1); }};
    }
    const labels::PangoMeasure measure;
    const labels::SheetPlan plan =
        labels::PlanSheets(labels::RecordLabels(record, choice, naming), layout, labels::LabelStyle{}, measure);
    // A plan with a fault ends here, before anything touches a file already at the path.
    if (!plan.fault.empty()) {
        err << "无法保存标签“" << *options.path << "”：" << plan.fault << '\n';  // cannot save the labels
        return false;
    }
    try {
        // The PDF is built in full before WriteWholeFile is entered, so a failure in drawing also
        // leaves an existing file as it was.
        safe_files::WriteWholeFile(*options.path, labels::SheetsPdf(plan, layout));
    } catch (const std::runtime_error& failed) {
        err << "无法保存标签“" << *options.path << "”：" << failed.what() << '\n';
        return false;
    }
    return true;
}

}  // namespace grouping_cli
