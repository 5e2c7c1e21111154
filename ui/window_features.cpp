#include "ui/window_features.h"

#include "run_record/record_sheet.h"
#include "ui/Unit1.h"
#include "ui/about_command.h"
#include "ui/balance/balance_feature.h"
#include "ui/best_of/best_of_feature.h"
#include "ui/blinding/blinding_feature.h"
#include "ui/blinding/methods_dialog.h"
#include "ui/design/design_feature.h"
#include "ui/labels/labels_feature.h"
#include "ui/roster/column_width_command.h"
#include "ui/roster/file_commands.h"
#include "ui/roster/roster_commands.h"
#include "ui/screen_reader/run_announcements.h"
#include "ui/screen_reader/window_accessibility.h"
#include "ui/window_menus.h"

void AttachWindowFeatures(TForm1& form) {
    DescribeWindowForScreenReaders(form);
    const WindowMenus menus = AddWindowMenus(form);
    // Each feature module adds its commands here, one call a module.
    AddRosterCommands(form, menus);
    RosterCommands& rosters = *RosterCommandsOf(form);
    AddColumnWidthCommand(form, menus, rosters.ResultGridMenu());
    AttachBalanceFeature(form, menus, rosters.ResultGridMenu());
    AttachDesignFeature(form, menus);
    AttachBestOfFeature(form, menus);    // after the figures feature: its item follows the test options
    AttachBlindingFeature(form, menus);  // after the figures: it makes their record
    AttachLabelsFeature(form, menus);
    BlindingFeature* blinding = FindBlindingFeature(form);
    FindLabelsFeature(form)->SetGroupNaming([blinding] { return blinding->LabelNaming(); });
    FindLabelsFeature(form)->SetStudySource([&form] {
        const run_record::RunRecord* record = FindBalanceFeature(form)->LatestRecord();
        return record != nullptr && record->plan ? QString::fromStdString(record->plan->study.name) : QString();
    });
    // After a designed run that gave up, the figures command names its closest attempt.
    FindBalanceFeature(form)->SetLimitNoteSource([&form] { return FindDesignFeature(form)->ClosestAttemptNote(); });
    AttachRunAnnouncements(form);  // after the run listeners attached so far
    // The exported workbook's run-record sheet shows the latest run's record.
    BalanceFeature* balance = FindBalanceFeature(form);
    rosters.Files().SetRunRecordSource([balance, blinding] {
        const run_record::RunRecord* record = balance->LatestRecord();
        // A blinded run's record ties each code to its group number: the
        // workbook of the coded groups goes without it (the record is saved
        // on its own for the one who keeps the key).
        if (record == nullptr || blinding->LatestCodes() != nullptr) return roster_io::Sheet();
        roster_io::Sheet sheet = RecordSheet(*record);
        if (record->plan) {  // a run with treatments or study details: the paper's methods paragraph too
            sheet.rows.push_back({});
            sheet.rows.push_back({{{"方法段落"}}, true});
            for (const auto language : {run_record::MethodsLanguage::kChinese, run_record::MethodsLanguage::kEnglish})
                sheet.rows.push_back({{{MethodsOf(*record, language)}}});
        }
        return sheet;
    });
    AddAboutCommand(form, menus);
    // Last, so that it stays the file menu's last item.
    AddExitCommand(form, menus);
}
