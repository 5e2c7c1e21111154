#pragma once

#include <functional>
#include <string>
#include <vector>

#include "roster_io/sheet.h"
#include "roster_io/text_table.h"
#include "ui/roster/roster_history.h"

class TForm1;

// Roster files in and out, and the export of the groups. Each command takes
// the path it works on (the menu commands ask for it in a file dialog), shows
// its own message when it fails and then changes nothing.

inline constexpr const char* kMsgNoResultYet = "还没有分组结果!";

// Reads a CSV or TSV roster (UTF-8 with or without mark, GB18030) or a
// worksheet of an XLSX or ODS workbook (asking which one when it has several)
// and makes it the roster, as one undoable step; the total box gets the
// number of subjects as if it had been typed and left. True when the roster
// was replaced; a cancelled choice of sheet changes nothing and says nothing.
bool OpenRosterFile(TForm1& form, RosterHistory& history, const std::string& path);

// Writes the roster's subject rows as UTF-8 CSV under the heading 编号,体重.
bool SaveRosterFile(const TForm1& form, const std::string& path);

// The groups in long form (组别, 编号, 体重) as UTF-8 CSV.
bool ExportGroupsCsv(const TForm1& form, const std::string& path);

// Where the workbook's run-record sheet comes from: the last run's record laid
// out as a sheet, no rows while no record is kept (the sheet is then left out).
using RunRecordSource = std::function<roster_io::Sheet()>;

// The groups as an XLSX workbook: the result grid as the screen shows it,
// the long form, and the run record when `record` gives one.
bool ExportGroupsXlsx(const TForm1& form, const std::string& path, const RunRecordSource& record = {});

// The message for a file that could not be read or written.
std::string FileMessage(const char* what, const std::string& path, const std::string& reason);
