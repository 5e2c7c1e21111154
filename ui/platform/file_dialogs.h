#pragma once

#include <QString>

class QWidget;

// Where the commands ask the user for a file. The program asks with Qt's file
// dialogs; tests answer with paths of their own.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // An empty answer means the user cancelled. `filter` is a Qt name filter
    // list ("PNG 图片 (*.png);;SVG 图形 (*.svg)"); the chosen filter, if any,
    // is written to *chosenFilter.
    virtual QString SavePath(QWidget* parent, const QString& caption, const QString& suggestedName,
                             const QString& filter, QString* chosenFilter = nullptr) = 0;
    virtual QString OpenPath(QWidget* parent, const QString& caption, const QString& filter) = 0;
};

// The file dialogs of Qt; the folder last used is suggested next time.
FileDialogs& SystemFileDialogs();
