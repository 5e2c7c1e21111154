// The program's preview: the print module opened on the first preview.
// Linked into the program ahead of the window's library, so that the linker
// takes this definition and leaves Qt's print support out of the start.
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>
#include <stdexcept>
#include <string>

#include "ui/print_preview/print_preview.h"

namespace {

using ShowFunction = void (*)(const PrintPreviewRequest&, QWidget*);

ShowFunction OpenPrintModule() {
    static ShowFunction show = nullptr;  // the window's thread only
    if (show != nullptr) return show;
    const QDir programDir(QCoreApplication::applicationDirPath());
    QStringList reasons;
    for (const QString& dir :
         {programDir.path(), programDir.filePath(QStringLiteral(GROUPING_MODULE_DIR_FROM_PROGRAM))}) {
        // Kept open for the rest of the run: QLibrary's destructor does not close it.
        QLibrary module(QDir(dir).filePath(QLatin1String(kPrintPreviewModuleFile)));
        show = reinterpret_cast<ShowFunction>(module.resolve(kPrintPreviewEntry));
        if (show != nullptr) return show;
        reasons << module.errorString();
    }
    throw std::runtime_error("无法载入打印模块" + std::string(kPrintPreviewModuleFile) + "（" +
                             reasons.join(QStringLiteral("；")).toStdString() + "），请重新安装本程序");
}

}  // namespace

void ShowPrintPreview(const PrintPreviewRequest& request, QWidget* parent) { OpenPrintModule()(request, parent); }
