/*
 * Builds the menu items that read a roster, save it and export the groups, and carries them out. A
 * file item first gets a path from AskPath, where an empty string means that the user cancelled,
 * and then calls the public method that also takes a path directly. That method hands the work to
 * a function outside this class and passes the result through AnnouncedIfDone back to the caller.
 * The long-form copy needs no path and reads the form's two grids at the moment it is called. The
 * dialogs share lastDirectory_, so a folder chosen in one is where the next one starts.
 */
#include "ui/roster/file_commands.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "ui/Unit1.h"
#include "ui/platform/message_boxes.h"
#include "ui/platform/text_conversion.h"
#include "ui/roster/grid_clipboard.h"
#include "ui/roster/roster_history.h"
#include "ui/screen_reader/announcements.h"
#include "ui/window_menus.h"

// The form becomes the QObject parent and deletes this object with itself. The history is held by
// reference, so it has to outlive the commands.
FileCommands::FileCommands(TForm1& form, const WindowMenus& menus, QAction* copyAnchor, RosterHistory& history)
    : QObject(&form), form_(form), history_(history) {
    // The dialogs start in the documents folder until a file has been chosen; AskPath then moves
    // this on.
    lastDirectory_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QMenu& file = *menus.file;
    open_ = AddMenuCommand(
        file, "action.file.open-roster", QStringLiteral("打开名单(&O)..."), QKeySequence::Open, this, [this] {
            const std::string path = AskPath(
                false, QStringLiteral("打开名单"),
                QStringLiteral("名单文件 (*.csv *.tsv *.txt *.xlsx *.xlsm *.ods);;CSV或TSV文本 (*.csv *.tsv *.txt);;"
                               "Excel工作簿 (*.xlsx *.xlsm);;OpenDocument电子表格 (*.ods);;所有文件 (*)"),
                {});
            if (!path.empty()) OpenRoster(path);
        });
    save_ = AddMenuCommand(
        file, "action.file.save-roster", QStringLiteral("保存名单(&S)..."), QKeySequence::Save, this, [this] {
            const std::string path = AskPath(true, QStringLiteral("保存名单"), QStringLiteral("CSV文件 (*.csv)"),
                                             QStringLiteral("名单.csv"));
            if (!path.empty()) SaveRoster(path);
        });
    file.addSeparator();
    exportCsv_ = AddMenuCommand(file, "action.file.export-groups-csv", QStringLiteral("导出分组为CSV(&C)..."),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), this, [this] {
                                    const std::string path =
                                        AskPath(true, QStringLiteral("导出分组为CSV"),
                                                QStringLiteral("CSV文件 (*.csv)"), QStringLiteral("分组结果.csv"));
                                    if (!path.empty()) ExportCsv(path);
                                });
    exportXlsx_ = AddMenuCommand(file, "action.file.export-groups-xlsx", QStringLiteral("导出分组为Excel(&E)..."),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X), this, [this] {
                                     const std::string path = AskPath(true, QStringLiteral("导出分组为Excel"),
                                                                      QStringLiteral("Excel工作簿 (*.xlsx)"),
                                                                      QStringLiteral("分组结果.xlsx"));
                                     if (!path.empty()) ExportXlsx(path);
                                 });
    // Beside the grid's copy in the edit menu, where it is looked for.
    QMenu& edit = *menus.edit;
    // The action after copyAnchor is looked up when this runs, so the copy action has to be in the
    // edit menu already.
    copyLongForm_ = AddMenuCommand(
        edit, "action.edit.copy-long-form", QStringLiteral("复制分组(长格式)(&L)"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this, [this] { CopyLongForm(); },
        ActionAfter(edit, copyAnchor));
}

// StringGrid2 holds the groups and StringGrid1 the roster. An empty result ends here with a
// message, so the clipboard keeps what it had.
void FileCommands::CopyLongForm() {
    const std::vector<roster_io::LongFormRow> rows = ResultLongForm(*form_.StringGrid2, *form_.StringGrid1);
    if (rows.empty()) {
        ShowMessage(kMsgNoResultYet);
        return;
    }
    // Headings and row texts both start at roster column 2, so they line up: a roster of 5 columns
    // gives 3 headings and 3 further texts a row.
    PutLongFormOnClipboard(rows, FurtherColumnHeadings(*form_.StringGrid1));
}

// A failure shows a box, which a screen reader reads; success shows nothing
// but is told to it as well.
bool FileCommands::AnnouncedIfDone(bool done, const char* what, const std::string& path) {
    // The path is told as well as the deed. The result goes back unchanged, so callers can still
    // tell failure from success.
    if (done) Announce(form_, FileDoneAnnouncement(QString::fromUtf8(what), QStringFromText(path)));
    return done;
}

// The file is read while the argument is evaluated, so the announcement follows the finished work.
bool FileCommands::OpenRoster(const std::string& path) {
    return AnnouncedIfDone(OpenRosterFile(form_, history_, path), "已打开名单", path);
}

bool FileCommands::SaveRoster(const std::string& path) {
    // Pending typing has to be committed before the file is written; the other way round the file
    // could lack the last cell typed.
    history_.CommitTyping();
    return AnnouncedIfDone(SaveRosterFile(form_, path), "已保存名单", path);
}

bool FileCommands::ExportCsv(const std::string& path) {
    return AnnouncedIfDone(ExportGroupsCsv(form_, path), "已导出分组", path);
}

// runRecord_ is passed on as it stands, which is an empty source until SetRunRecordSource has been
// called.
bool FileCommands::ExportXlsx(const std::string& path) {
    return AnnouncedIfDone(ExportGroupsXlsx(form_, path, runRecord_), "已导出分组", path);
}

std::string FileCommands::AskPath(bool saving, const QString& title, const QString& filter, const QString& fileName) {
    QFileDialog dialog(&form_, title, lastDirectory_, filter);
    dialog.setObjectName(QStringLiteral("dialog.roster-file"));
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (saving) {
        // The suffix comes from the proposed name: 名单.csv gives "csv", so a typed "a" is returned
        // as "a.csv".
        dialog.setDefaultSuffix(QFileInfo(fileName).suffix());
        dialog.selectFile(fileName);
    }
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The keyboard goes back to the window, also where no window manager would send it there.
    form_.activateWindow();
    if (!chosen) return {};
    const QString path = dialog.selectedFiles().front();
    // Remembered as soon as a file is chosen, even if reading or writing it then fails. A
    // cancelled dialog has returned above and leaves the folder as it was.
    lastDirectory_ = QFileInfo(path).absolutePath();
    // toStdString yields UTF-8, so Chinese file names survive in the std::string.
    return path.toStdString();
}
