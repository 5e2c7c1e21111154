#include "cli/group_command.h"

#include <algorithm>
#include <functional>
#include <istream>
#include <new>
#include <ostream>
#include <vector>

#include "balance/design_figure_text.h"
#include "balance/search_standing.h"
#include "cli/best_of_command.h"
#include "cli/blind_outputs.h"
#include "cli/exit_status.h"
#include "cli/figures_text.h"
#include "cli/label_options.h"
#include "cli/memory_tables.h"
#include "cli/roster_input.h"
#include "core/grouping_run.h"
#include "core/number_text.h"
#include "core/run_error.h"
#include "digest/sha256.h"
#include "limits/limits.h"
#include "roster_io/block_writers.h"
#include "roster_io/csv_writers.h"
#include "roster_io/errors.h"
#include "roster_io/file_io.h"
#include "roster_io/xlsx_writer.h"
#include "run_record/design_file.h"
#include "run_record/planned_record.h"
#include "run_record/record_file.h"
#include "run_record/record_search.h"
#include "run_record/record_sheet.h"

namespace grouping_cli {

namespace {

// The messages of the tolerance box when it is left.
constexpr const char* kMsgToleranceAboveOne = "误差不能＞1!";  // the tolerance must not be above 1
constexpr const char* kMsgNotANumber = "不是数字!";            // not a number
constexpr const char* kMsgNoResultYet = "还没有分组结果!";     // no groups yet
constexpr const char* kSaving = "无法保存文件";                // cannot save the file

std::string Sha256(std::string_view bytes) { return digest::Sha256(bytes); }

std::string Lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// Leaving the tolerance box: a warning only, the run reads the text itself.
// A tolerance beyond the double range is the run's own error.
void WarnAboutTolerance(const std::string& toleranceText, std::ostream& err) {
    try {
        const core::RealReading tolerance = core::ParseReal(toleranceText);
        if (tolerance.value > 1.0) {
            err << kMsgToleranceAboveOne << '\n';
        } else if (tolerance.errorPos != 0) {
            err << kMsgNotANumber << '\n';
        }
    } catch (const core::RunError&) {}
}

// The run-time error as the error box shows it: its text and a full stop.
std::string ErrorBoxText(const std::string& text) {
    if (text.empty() || static_cast<unsigned char>(text.back()) <= '.') return text;
    return text + ".";
}

// Names of the further columns for the long form's heading.
std::vector<std::string> LongFormHeadings(const std::vector<std::string>& otherHeadings) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < otherHeadings.size(); ++i) names.push_back(OtherColumnName(otherHeadings, i));
    return names;
}

// The further columns of each placement: those of the roster row whose ID
// and weight the member shows (the first row bearing its ID).
std::vector<std::vector<std::string>> OthersByPlacement(const core::GroupingOutcome& outcome,
                                                        const RosterInput& roster) {
    std::vector<std::vector<std::string>> placed;
    placed.reserve(outcome.picks.size());
    for (const std::uint32_t pick : outcome.picks) {
        const std::size_t shown = outcome.roster[pick - 1].countedRow - 1;
        placed.push_back(shown < roster.rows.size() ? roster.rows[shown].further : std::vector<std::string>());
    }
    return placed;
}

bool WriteGroups(OutputKind kind, const std::string& path, const std::vector<roster_io::LongFormRow>& rows,
                 const std::vector<std::string>& headings, const ResultGrid& grid,
                 const std::function<const run_record::RunRecord&()>& record, std::ostream& err) {
    try {
        switch (kind) {
            case OutputKind::kCsv: roster_io::WriteTextFile(path, roster_io::WriteLongFormCsv(rows, headings)); break;
            case OutputKind::kTsv: roster_io::WriteTextFile(path, roster_io::WriteLongFormTsv(rows, headings)); break;
            case OutputKind::kXlsx: {
                const roster_io::TextTable shown = grid.Shown();
                const roster_io::Sheet recordSheet = run_record::RecordSheet(record());
                roster_io::XlsxContent content{shown, rows, &recordSheet};
                content.longFormOtherHeadings = headings;
                roster_io::WriteXlsxFile(path, content);
                break;
            }
        }
    } catch (const roster_io::WriteError& error) {
        err << kSaving << "“" << path << "”：" << error.what() << '\n';
        return false;
    }
    return true;
}

// The coded long form to standard output (tab-separated) or to --out.
bool WriteCodedGroups(const std::optional<std::string>& outPath, const roster_io::TextTable& coded,
                      const CommandStreams& streams, std::ostream& err) {
    if (!outPath) {
        streams.out << roster_io::WriteTsv(coded);
        return true;
    }
    if (OutputKindOf(*outPath) == OutputKind::kTsv) {
        try {
            roster_io::WriteTextFile(*outPath, roster_io::WriteTsv(coded));
        } catch (const roster_io::WriteError& error) {
            err << kSaving << "“" << *outPath << "”：" << error.what() << '\n';
            return false;
        }
        return true;
    }
    roster_io::Sheet sheet;
    for (const roster_io::Row& row : coded) {
        roster_io::SheetRow& line = sheet.rows.emplace_back();
        line.heading = sheet.rows.size() == 1;
        for (const std::string& text : row)
            line.cells.push_back(
                {text, line.heading ? roster_io::SheetCell::Kind::kText : roster_io::SheetCell::Kind::kDecimal});
    }
    return WriteTableFile(*outPath, roster_io::kLongFormSheetName, sheet, err);
}

}  // namespace

std::optional<OutputKind> OutputKindOf(const std::string& path) {
    const std::string lower = Lowercase(path);
    for (const auto& [ending, kind] : {std::pair{".csv", OutputKind::kCsv}, std::pair{".tsv", OutputKind::kTsv},
                                       std::pair{".xlsx", OutputKind::kXlsx}}) {
        const std::string_view suffix(ending);
        if (lower.size() > suffix.size() && lower.ends_with(suffix)) return kind;
    }
    return std::nullopt;
}

int RunGroupCommand(const GroupRequest& request, const CommandStreams& streams, core::RandomSource& random) {
    std::ostream& err = streams.err;
    if (request.outPath && !OutputKindOf(*request.outPath)) {
        // the name after --out must end in .csv, .tsv or .xlsx
        err << "--out 的文件名须以 .csv、.tsv 或 .xlsx 结尾：“" << *request.outPath << "”" << '\n';
        return kExitUsage;
    }
    RosterInput roster;
    try {
        roster = ReadRosterInput(request.rosterPath, streams.in, request.sheet);
    } catch (const RosterInputError& refused) {
        err << refused.what() << '\n';
        return kExitUsage;
    }

    // Opening the roster typed its subject count into the total box; a total
    // given as well is typed over it. Leaving the box sizes the roster to a
    // total above 1: rows beyond it are not read, rows added are empty.
    const std::string totalText =
        request.totalText ? *request.totalText : core::FormatInteger(static_cast<std::int32_t>(roster.rows.size()));
    const std::int32_t total = core::ParseInteger(totalText).value;
    if (total > limits::kMaxSubjects) {
        err << limits::kMsgTotalTooLarge << '\n';
        return kExitUsage;
    }
    if (total > 1) roster.rows.resize(static_cast<std::size_t>(total));

    const DesignOptions& chosen = request.design;
    std::optional<core::Design> design;
    core::TreatmentPlan designPlan;  // the design file's treatments, blinding and study
    if (chosen.designPath || !chosen.strata.empty() || !chosen.measures.empty() || chosen.seed) {
        try {
            std::optional<core::Design> designFile;
            if (chosen.designPath) designFile = run_record::LoadDesignFile(*chosen.designPath);
            if (designFile) designPlan = designFile->plan;
            design = DesignFromOptions(chosen, roster.otherHeadings, designFile ? &*designFile : nullptr);
        } catch (const run_record::DesignFileError& refused) {
            // A fault in the file's text does not name the file; a failed open does.
            const std::string message = refused.what();
            if (message.find(*chosen.designPath) == std::string::npos)
                err << "设计文件“" << *chosen.designPath << "”：";
            err << message << '\n';
            return kExitUsage;
        } catch (const DesignOptionError& refused) {
            err << refused.what() << '\n';
            return kExitUsage;
        }
    }

    // Leaving the group-count box lays out three labelled rows per group.
    const std::int32_t groupCount = core::ParseInteger(request.groupCountText).value;
    if (groupCount > limits::kMaxGroups) {
        err << limits::kMsgGroupCountTooLarge << '\n';
        return kExitUsage;
    }
    core::TreatmentPlan plan;
    std::optional<run_record::MethodsLanguage> methods;
    try {
        plan = PlanFromOptions(request.blinding, designPlan);
        methods = MethodsLanguageOf(request.blinding);
        CodedListOrderOf(request.blinding);
    } catch (const BlindOptionError& refused) {
        err << refused.what() << '\n';
        return kExitUsage;
    }
    if (const std::string refusal = core::TreatmentPlanRefusal(plan, groupCount); !refusal.empty()) {
        err << refusal << '\n';
        return kExitUsage;
    }
    labels::SheetLayout labelLayout;
    labels::LabelChoice labelChoice;
    try {
        // Refused before the run: nothing is written for a sheet that cannot be cut.
        labelLayout = LabelLayoutOf(request.labels);
        RefuseSharedLabelsFile(request.labels, {request.recordPath, request.outPath, request.blinding.keyPath,
                                                request.blinding.codedListPath});
        if (request.labels.path) labelChoice = LabelChoiceOf(request.labels, design ? &*design : nullptr, plan);
    } catch (const LabelOptionError& refused) {
        err << refused.what() << '\n';
        return kExitUsage;
    }
    if (plan.IsBlinded() && request.figures) {
        // The figures list the groups by number beside their weights: they would tie codes to groups.
        err << "--figures 不能与盲法编码同用：分组统计按组号列出，会透露编码对应的组别" << '\n';
        return kExitUsage;
    }
    ResultGrid result(groupCount);
    WarnAboutTolerance(request.toleranceText, err);

    const core::MemoryRoster rosterRows = core::MemoryRoster::Reading(roster.rows);
    core::RunSinks sinks;
    sinks.message = [&err](const std::string& text) { err << text << '\n'; };
    // The window selects the row; here it is named, with its line in the file.
    sinks.selectRosterRow = [&](std::int32_t row) {
        const std::size_t index = static_cast<std::size_t>(row - 1);
        err << "名单第" << row << "行";  // roster row N
        if (index < roster.fileLines.size())
            err << "（" << ShownRosterName(request.rosterPath) << "第" << roster.fileLines[index] << "行）";
        err << '\n';
    };
    sinks.progress = [](const std::string&) {};
    std::optional<core::GroupingOutcome> outcome;
    std::optional<core::ClosestAttempt> closest;
    core::RunOptions options;
    options.closestAtLimit = &closest;
    options.rule = request.rule;
    options.weights = chosen.decimalWeights ? core::WeightReading::kDecimal : core::WeightReading::kWholeNumber;
    options.design = design ? &*design : nullptr;
    options.outcome = &outcome;
    std::optional<core::BestOfResult> searched;
    try {
        if (request.bestOf) {
            SearchGroups(request, design ? &*design : nullptr, totalText, rosterRows, result, sinks, random, searched);
            if (searched) outcome = searched->outcome;
        } else {
            core::GroupingRun(request.toleranceText, totalText, request.groupCountText, rosterRows, result, sinks,
                              random, options);
        }
    } catch (const core::RunError& error) {
        err << ErrorBoxText(error.what()) << '\n';
        return kExitRunTimeError;
    } catch (const std::bad_alloc&) {
        err << ErrorBoxText(core::kOutOfMemory) << '\n';
        return kExitRunTimeError;
    }
    if (!outcome) {
        // A designed run that gave up: how close it came, so that a reachable tolerance can be chosen.
        if (closest && design) {
            err << balance::ClosestAttemptText(*closest, *design, core::ParseReal(request.toleranceText).value) << '\n';
        }
        return kExitRunMessage;
    }

    // Made only when something shows it: the figures and the digests cost
    // more than the run of a roster that passes at once.
    std::optional<run_record::RunRecord> madeRecord;
    run_record::PlanParts planParts;
    const auto record = [&]() -> const run_record::RunRecord& {
        if (madeRecord) return *madeRecord;
        madeRecord = searched ? run_record::MakeSearchRecord(*searched, request.context, &Sha256)
                              : run_record::MakeRecord(*outcome, request.context, &Sha256);
        if (!plan.IsEmpty()) {
            planParts = run_record::AddTreatmentPlan(*madeRecord, plan, &Sha256,
                                                     plan.IsBlinded() ? run_record::FreshKeySalt() : std::string());
        }
        return *madeRecord;
    };
    if (plan.IsBlinded()) {
        // The key first: a record whose key could not be saved would keep a blinding nobody can lift.
        try {
            record();
        } catch (const std::runtime_error& failed) {
            err << failed.what() << '\n';
            return kExitRunTimeError;
        }
        if (!WriteBlindFiles(request.blinding, record(), planParts, err)) return kExitUsage;
    }
    if (searched) err << balance::SearchStandingText(balance::StandingOf(searched->summary));
    bool filesWritten = true;
    if (request.recordPath) {
        try {
            run_record::SaveRecordFile(*request.recordPath, record());
        } catch (const run_record::RecordError& failed) {
            err << failed.what() << '\n';
            filesWritten = false;
        }
    }
    if (request.labels.path) {
        filesWritten =
            WriteLabelsFile(request.labels, labelLayout, labelChoice, record(), planParts, err) && filesWritten;
    }
    result.SetMemberOthers(OthersByPlacement(*outcome, roster));
    const std::vector<roster_io::LongFormRow> rows = roster_io::ResultLongForm(result);
    const std::vector<std::string> headings = LongFormHeadings(roster.otherHeadings);
    if (rows.empty()) {
        // A total below the group count leaves the result grid no member
        // column, so no group is shown: the window's copy says so too.
        err << kMsgNoResultYet << '\n';
        return kExitRunMessage;
    }
    if (planParts.codes) {
        filesWritten =
            WriteCodedGroups(request.outPath, CodedLongForm(rows, headings, *planParts.codes), streams, err) &&
            filesWritten;
    } else if (request.outPath) {
        filesWritten =
            WriteGroups(*OutputKindOf(*request.outPath), *request.outPath, rows, headings, result, record, err) &&
            filesWritten;
    } else {
        streams.out << roster_io::WriteLongFormTsv(rows, headings);
    }
    if (request.figures) {
        if (!request.outPath) streams.out << "\r\n";
        streams.out << FiguresText(record());
    }
    if (methods) {
        if (!request.outPath) streams.out << "\r\n";
        streams.out << run_record::MethodsParagraph(record(), *methods) << '\n';
    }
    streams.out.flush();
    if (!streams.out) {
        // A full disk or a closed pipe behind standard output: the groups did not arrive.
        err << "无法写入标准输出" << '\n';  // cannot write to standard output
        return kExitUsage;
    }
    return filesWritten ? kExitGroups : kExitUsage;
}

}  // namespace grouping_cli
