#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "labels/record_labels.h"

class FileDialogs;
class QAction;
class TForm1;
struct WindowMenus;

// 文件 → 打印标签… (Ctrl+L): labels of the latest run's subjects or cages,
// printed through a preview or saved as PDF (LabelsDialog). Lives as long as
// the window, as its child; FindLabelsFeature finds it.
class LabelsFeature : public QObject {
public:
    LabelsFeature(TForm1& form, const WindowMenus& menus);

    // The command as its menu item runs it: the dialog, modal; a box when
    // there is no run with groups.
    void PrintLabels();

    // What a label calls a subject's group (the blinding's code when on);
    // "组别" and 1组, 2组, … unless set.
    void SetGroupNaming(std::function<labels::GroupNaming()> naming) { naming_ = std::move(naming); }
    // The study's name the dialog starts with; empty unless set.
    void SetStudySource(std::function<QString()> study) { study_ = std::move(study); }

    QAction* Action() const { return action_; }
    // Tests answer the file dialogs themselves.
    void SetFileDialogs(FileDialogs& dialogs) { fileDialogs_ = &dialogs; }

private:
    TForm1& form_;
    FileDialogs* fileDialogs_;
    QAction* action_;
    std::function<labels::GroupNaming()> naming_;
    std::function<QString()> study_;
};

void AttachLabelsFeature(TForm1& form, const WindowMenus& menus);

// The feature attached to `form`, or null.
LabelsFeature* FindLabelsFeature(const TForm1& form);
