#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "core/design.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TreatmentPlanBox;

// Where the dialog's file buttons read and write a design. Each returns false
// and sets *error (a sentence for the user) when it cannot.
struct DesignFileAccess {
    // Asks for a file and reads it; nullopt with an empty error when the user cancelled.
    std::function<std::optional<core::Design>(QWidget* parent, QString* error)> open;
    // Asks for a file and writes `design` to it; false with an empty error when the user cancelled.
    std::function<bool(QWidget* parent, const core::Design& design, QString* error)> save;
};

// "分组设计": the roster's columns after 编号 and 体重 with their roles (分层,
// 均衡指标 with its tolerance and reading, 备注), balance within each stratum,
// the weight's reading and where the random source starts. Works by keyboard
// alone: Tab through the controls, Enter accepts, Escape cancels; every
// control carries its name for a screen reader. The design is only handed
// back when the dialog is accepted, after its checks.
class DesignDialog : public QDialog {
public:
    DesignDialog(QWidget* parent, const core::Design& design, DesignFileAccess files);

    // The design as the controls show it (valid after Accepted).
    const core::Design& Design() const { return design_; }

    // The checks OK runs: the first fault as a sentence, or empty.
    QString Fault() const;

    void accept() override;

    // The controls, for tests and the screen reader's tree.
    QListWidget& ColumnList() const { return *columnList_; }

private:
    void Tell(const QString& text);
    void BuildColumnsBox();
    void BuildSeedBox();
    void ShowDesign(const core::Design& design);
    void ShowColumn(int index);
    void StoreColumn();
    void RefreshItem(int index);
    void EnableControls();
    void AddColumn();
    void RemoveColumn();
    void MoveColumn(int by);
    void ClearDesign();
    void OpenFile();
    void SaveFile();
    // The seed part of the controls; nullopt when the typed seed is not a number.
    std::optional<core::SeedChoice> SeedFromControls() const;
    void StoreOptions();

    DesignFileAccess files_;
    core::Design design_;
    bool showing_ = false;  // controls being filled: their signals change nothing

    QListWidget* columnList_ = nullptr;
    QPushButton* addColumn_ = nullptr;
    QPushButton* removeColumn_ = nullptr;
    QPushButton* moveUp_ = nullptr;
    QPushButton* moveDown_ = nullptr;
    QLineEdit* caption_ = nullptr;
    QComboBox* role_ = nullptr;
    QLineEdit* tolerance_ = nullptr;
    QComboBox* reading_ = nullptr;
    QCheckBox* withinStrata_ = nullptr;
    QComboBox* weightReading_ = nullptr;
    QRadioButton* processSeed_ = nullptr;
    QRadioButton* typedSeed_ = nullptr;
    QRadioButton* systemSeed_ = nullptr;
    QButtonGroup* seedChoice_ = nullptr;
    QLineEdit* seedNumber_ = nullptr;
    TreatmentPlanBox* plan_ = nullptr;  // 处理与盲法
};

// The captions of the dialog's choices, shared with the figures and the tests.
QString RoleCaption(core::ColumnRole role);
QString ReadingCaption(core::WeightReading reading);
