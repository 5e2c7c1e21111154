#pragma once

#include <QString>
#include <vector>

#include "labels/label_plan.h"
#include "labels/sheet_layout.h"
#include "labels/sheet_plan.h"

class QWidget;

// Label sheets laid out and painted: the layout (labels/) measured in the
// face they are painted in, faces cut to the labels' characters so that a
// PDF reader's search and copy give back the very characters shown, the
// pages painted full-size (the sheet's own margins are the layout's).
class LabelSheets {
public:
    LabelSheets(const std::vector<labels::LabelContent>& contents, const labels::SheetLayout& layout);
    ~LabelSheets();
    LabelSheets(const LabelSheets&) = delete;
    LabelSheets& operator=(const LabelSheets&) = delete;

    // Why the labels cannot be made (a sentence for the user), or empty.
    QString Fault() const;
    int PageCount() const;

    // Writes the sheets as a PDF. On failure returns false with the reason in *error.
    bool WritePdf(const QString& path, QString* error) const;
    // Shows them in the print preview, from which the user prints them.
    void PrintWithPreview(QWidget* parent) const;

private:
    struct Faces;
    void Paint(class QPagedPaintDevice& device) const;

    labels::SheetLayout layout_;
    labels::SheetPlan plan_;
    Faces* faces_;
};
