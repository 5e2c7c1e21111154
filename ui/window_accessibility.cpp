/*
 * Gives the main window's boxes, grids and status bar the names a screen reader speaks.
 */
#include "ui/window_accessibility.h"

#include "ui/Unit1.h"

void DescribeWindowForScreenReaders(TForm1& form) {
    form.Label3->SetFocusControl(form.Edit1);
    form.Label4->SetFocusControl(form.Edit2);
    form.Label5->SetFocusControl(form.Edit3);
    form.Label1->SetFocusControl(form.StringGrid1);
    form.Label2->SetFocusControl(form.StringGrid2);
    // Named directly, since no label is paired with it here.
    form.StatusBar1->setAccessibleName(QStringLiteral("状态栏"));
}
