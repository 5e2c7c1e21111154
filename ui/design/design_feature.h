#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "core/design.h"
#include "core/run_outcome.h"

class FileDialogs;
class QAction;
class TForm1;
struct WindowMenus;

// The design of the next runs, beside the main window: 分组 → 分组设计…
// opens the dialog that defines it; the roster grid shows its columns and
// every run is given it. None at every start: the window, the run and the
// record are then those without a design. Lives as long as the window, as
// its child; FindDesignFeature finds it.
class DesignFeature : public QObject {
public:
    DesignFeature(TForm1& form, const WindowMenus& menus);

    // The command as its menu item runs it: the dialog, modal.
    void EditDesign();

    // Makes `design` the window's design: the roster's columns follow it.
    void SetDesign(const core::Design& design);
    const core::Design& Design() const { return design_; }

    // What the next run is given: null while the design changes nothing of a run.
    const core::Design* RunDesign() const;

    // What the latest run left when it ended at the limit with a design.
    const std::optional<core::ClosestAttempt>& ClosestAttempt() const { return closest_; }

    // After a run with a design that ended at the limit: which attempt came
    // closest and each quantity's largest deviation against its tolerance.
    QString ClosestAttemptNote() const;

    QAction* DesignAction() const { return action_; }
    // Tests answer the file dialogs themselves.
    void SetFileDialogs(FileDialogs& dialogs) { fileDialogs_ = &dialogs; }

private:
    std::optional<core::Design> OpenDesignFile(QWidget* parent, QString* error);
    bool SaveDesignFile(QWidget* parent, const core::Design& design, QString* error);

    TForm1& form_;
    FileDialogs* fileDialogs_;
    QAction* action_;
    core::Design design_;
    std::optional<core::ClosestAttempt> closest_;
    std::string toleranceText_;  // the tolerance box's text at the latest run
};

void AttachDesignFeature(TForm1& form, const WindowMenus& menus);

// The feature attached to `form`, or null.
DesignFeature* FindDesignFeature(const TForm1& form);
