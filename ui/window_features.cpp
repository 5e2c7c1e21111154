#include "ui/window_features.h"

#include "run_record/record_sheet.h"
#include "ui/Unit1.h"
#include "ui/about_command.h"
#include "ui/balance/balance_feature.h"
#include "ui/best_of/best_of_feature.h"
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
    AttachBestOfFeature(form, menus);  // after the figures feature: its item follows the test options
    AttachLabelsFeature(form, menus);
    // After a designed run that gave up, the figures command names its closest attempt.
    FindBalanceFeature(form)->SetLimitNoteSource([&form] { return FindDesignFeature(form)->ClosestAttemptNote(); });
    AttachRunAnnouncements(form);  // after the run listeners attached so far
    // The exported workbook's run-record sheet shows the latest run's record.
    BalanceFeature* balance = FindBalanceFeature(form);
    rosters.Files().SetRunRecordSource([balance] {
        const run_record::RunRecord* record = balance->LatestRecord();
        return record != nullptr ? RecordSheet(*record) : roster_io::Sheet();
    });
    AddAboutCommand(form, menus);
    // Last, so that it stays the file menu's last item.
    AddExitCommand(form, menus);
}
