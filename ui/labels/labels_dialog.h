#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "labels/record_labels.h"
#include "labels/sheet_layout.h"
#include "run_record/recorded_run.h"

class FileDialogs;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "打印标签": one label a subject or a cage of the latest run, on a common A4
// sheet or a sheet laid out freely (rows, columns, margins and gaps in mm),
// with the study's name and QR codes; 打印预览 shows the sheets to print,
// 另存为PDF saves them. A layout or a label whose text does not fit is
// refused with a message, and the dialog stays. Keyboard alone: Tab through
// the controls, Escape closes; every control carries its name for a screen
// reader.
class LabelsDialog : public QDialog {
public:
    LabelsDialog(QWidget* parent, const run_record::RunRecord& record, labels::GroupNaming naming, const QString& study,
                 FileDialogs& files);

    // The sheet and the labels as the controls show them.
    labels::SheetLayout Layout() const;
    labels::LabelChoice Choice() const;
    std::vector<labels::LabelContent> Contents() const;

    // The commands behind the buttons; each tells in a box why it made nothing.
    void Preview();
    void SavePdf();
    // Writes the labels to `path`; false with the reason in *error.
    bool WritePdf(const QString& path, QString* error) const;

private:
    void ShowLayout(int index);
    void Refresh();

    const run_record::RunRecord& record_;
    labels::GroupNaming naming_;
    FileDialogs& files_;
    bool showing_ = false;

    QComboBox* unit_ = nullptr;
    QComboBox* cageColumn_ = nullptr;
    QComboBox* layout_ = nullptr;
    QSpinBox* rows_ = nullptr;
    QSpinBox* columns_ = nullptr;
    QDoubleSpinBox* marginTop_ = nullptr;
    QDoubleSpinBox* marginBottom_ = nullptr;
    QDoubleSpinBox* marginLeft_ = nullptr;
    QDoubleSpinBox* marginRight_ = nullptr;
    QDoubleSpinBox* columnGap_ = nullptr;
    QDoubleSpinBox* rowGap_ = nullptr;
    QLineEdit* study_ = nullptr;
    QCheckBox* qrCodes_ = nullptr;
    QLabel* summary_ = nullptr;
};
