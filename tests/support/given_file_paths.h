#pragma once

// File dialogs that answer with the paths a test or benchmark set, without
// showing anything, and count how often they were asked.

#include <QString>

#include "ui/platform/file_dialogs.h"

namespace testing_support {

class GivenFilePaths : public FileDialogs {
public:
    QString savePath;
    QString openPath;
    int asked = 0;

    QString SavePath(QWidget*, const QString&, const QString&, const QString&, QString*) override {
        ++asked;
        return savePath;
    }
    QString OpenPath(QWidget*, const QString&, const QString&) override {
        ++asked;
        return openPath;
    }
};

}  // namespace testing_support
