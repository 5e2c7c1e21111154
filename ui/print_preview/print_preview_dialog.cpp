// The preview itself, on Qt's print support: linked into the print module
// (and into the tests, which show it directly).
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "ui/print_preview/print_preview.h"
#include "ui/record/print_preview_toolbar.h"

void ShowPrintPreview(const PrintPreviewRequest& request, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    if (request.fullPage) printer.setFullPage(true);
    printer.setPageLayout(request.pageLayout);
    printer.setDocName(request.documentName);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(request.objectName);
    preview.setWindowTitle(request.title);
    if (!request.accessibleName.isEmpty()) preview.setAccessibleName(request.accessibleName);
    KeepPrintButtonInView(preview);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&request](QPrinter* target) { request.paint(*target); });
    preview.exec();
}

// What the program calls once it has opened the module.
extern "C" void grouping_show_print_preview(const PrintPreviewRequest& request, QWidget* parent) {
    ShowPrintPreview(request, parent);
}
