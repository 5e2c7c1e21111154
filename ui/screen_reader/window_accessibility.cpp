#include "ui/screen_reader/window_accessibility.h"

#include <QLocale>

#include "ui/Unit1.h"
#include "ui/platform/grid_accessible.h"
#include "ui/platform/text_conversion.h"

namespace {

// The result grid holds three rows per group: the label row ("1组:"), the
// members' IDs ("编号") and their weights ("体重"); column 0 holds those
// labels, the members stand in columns 1, 2, ... A cell is heard with its
// group, its row's meaning and its member: "1组 编号 第2个".
GridHeadings ResultGridHeadings(TStringGrid& grid) {
    GridHeadings headings;
    headings.row = [&grid](std::int32_t row) {
        QString group = QStringFromText(grid.Cells(0, row - row % 3));
        if (group.endsWith(QLatin1Char(':'))) group.chop(1);
        const QString meaning = row % 3 != 0 ? QStringFromText(grid.Cells(0, row)) : QString();
        if (group.isEmpty() || meaning.isEmpty()) return group + meaning;
        return group + QLatin1Char(' ') + meaning;
    };
    headings.column = [](std::int32_t col) { return col >= 1 ? QStringLiteral("第%1个").arg(col) : QString(); };
    return headings;
}

}  // namespace

void DescribeWindowForScreenReaders(TForm1& form) {
    form.Label3->SetFocusControl(form.Edit1);
    form.Label4->SetFocusControl(form.Edit2);
    form.Label5->SetFocusControl(form.Edit3);
    form.Label1->SetFocusControl(form.StringGrid1);
    form.Label2->SetFocusControl(form.StringGrid2);
    SetGridHeadings(*form.StringGrid2, ResultGridHeadings(*form.StringGrid2));
    // The window speaks Simplified Chinese: told to screen readers as the
    // application's locale, so that they can choose a Chinese voice.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
}
