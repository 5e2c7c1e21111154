/*
 * Asks for file paths with Qt's dialogs through one shared object. Both kinds of dialog start in
 * the same remembered folder, which begins as the home directory and follows each path the user
 * picks. It lasts only as long as the process.
 */
#include "ui/platform/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

class QtFileDialogs : public FileDialogs {
public:
    QString SavePath(QWidget* parent, const QString& caption, const QString& suggestedName, const QString& filter,
                     QString* chosenFilter) override {
        // filePath joins the name to the folder, but returns an absolute suggestedName unchanged.
        const QString path =
            QFileDialog::getSaveFileName(parent, caption, QDir(folder_).filePath(suggestedName), filter, chosenFilter);
        GiveKeyboardBack(parent);
        Remember(path);
        return path;
    }

    QString OpenPath(QWidget* parent, const QString& caption, const QString& filter) override {
        const QString path = QFileDialog::getOpenFileName(parent, caption, folder_, filter);
        GiveKeyboardBack(parent);
        Remember(path);
        return path;
    }

private:
    // The keyboard goes back to the window the dialog was opened from, also
    // where no window manager would send it there.
    static void GiveKeyboardBack(QWidget* parent) {
        if (parent != nullptr && parent->window()->isVisible()) parent->window()->activateWindow();
    }

    void Remember(const QString& path) {
        // A cancelled dialog gives an empty path and must leave the remembered folder as it was.
        if (!path.isEmpty()) folder_ = QFileInfo(path).absolutePath();
    }

    QString folder_ = QDir::homePath();
};

}  // namespace

FileDialogs& SystemFileDialogs() {
    static QtFileDialogs dialogs;
    return dialogs;
}
