#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "ui/roster/roster_files.h"

class QAction;
class RosterHistory;
class TForm1;
struct WindowMenus;

// The commands that take the roster in and the groups out: opening and
// saving a roster file, exporting the groups as CSV or as a workbook, and
// copying them in long form. A success is told to a screen reader; a
// failure shows its message and changes nothing.
class FileCommands : public QObject {
public:
    // Puts the file items into the file menu and the long-form copy after
    // `copyAnchor` in the edit menu. Opening a roster is a step of `history`.
    FileCommands(TForm1& form, const WindowMenus& menus, QAction* copyAnchor, RosterHistory& history);

    // The file commands on a given path (the menu items ask for it first).
    bool OpenRoster(const std::string& path);
    bool SaveRoster(const std::string& path);
    bool ExportCsv(const std::string& path);
    bool ExportXlsx(const std::string& path);
    // The groups in long form on the clipboard; a message while there are none.
    void CopyLongForm();

    // The run record that the workbook's third sheet shows, once one is kept.
    void SetRunRecordSource(RunRecordSource source) { runRecord_ = std::move(source); }
    const RunRecordSource& RunRecordSourceOfWorkbook() const { return runRecord_; }

    QAction* OpenAction() const { return open_; }
    QAction* SaveAction() const { return save_; }
    QAction* ExportCsvAction() const { return exportCsv_; }
    QAction* ExportXlsxAction() const { return exportXlsx_; }
    QAction* CopyLongFormAction() const { return copyLongForm_; }

private:
    bool AnnouncedIfDone(bool done, const char* what, const std::string& path);
    // The file dialog, proposing `fileName` when saving; empty when the user cancels.
    std::string AskPath(bool saving, const QString& title, const QString& filter, const QString& fileName);

    TForm1& form_;
    RosterHistory& history_;
    RunRecordSource runRecord_;
    QString lastDirectory_;
    QAction* open_ = nullptr;
    QAction* save_ = nullptr;
    QAction* exportCsv_ = nullptr;
    QAction* exportXlsx_ = nullptr;
    QAction* copyLongForm_ = nullptr;
};
