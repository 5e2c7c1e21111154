// Runs the window tests headless on Qt's offscreen platform, inside the
// program's own application object.

#include <gtest/gtest.h>

#include "ui/platform/application.h"
#include "ui/qt_translations.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    Application->Initialize();
    InstallQtChineseTranslations();
    return RUN_ALL_TESTS();
}
