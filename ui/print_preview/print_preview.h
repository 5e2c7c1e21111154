#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QWidget;

// Qt's print preview of pages painted on demand, from which the user prints
// them. The preview and Qt's print support live in a module of their own
// (kPrintPreviewModuleFile), which the program opens the first time a preview
// is asked for: the window starts without them.
struct PrintPreviewRequest {
    QPageLayout pageLayout;
    bool fullPage = false;  // the page layout's margins are the pages' own
    QString documentName;   // what the printer's queue shows
    QString objectName;
    QString title;
    QString accessibleName;  // empty: the window's title is read
    std::function<void(QPagedPaintDevice&)> paint;
};

// Shows the preview (modal) until the user closes it. Throws
// std::runtime_error saying so when the print module cannot be opened.
void ShowPrintPreview(const PrintPreviewRequest& request, QWidget* parent);

// The module's file and the function it offers; the module sits beside the
// program, or where the package installs it (GROUPING_MODULE_DIR_FROM_PROGRAM).
inline constexpr const char* kPrintPreviewModuleFile = "grouping_print_preview.so";
inline constexpr const char* kPrintPreviewEntry = "grouping_show_print_preview";
