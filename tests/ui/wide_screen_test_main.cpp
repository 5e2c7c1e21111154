// Runs the wide-screen tests headless on a screen of 1920 x 1080 pixels,
// where windows have room beside the main window.

#include <gtest/gtest.h>

#include "ui/platform/application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" WIDE_SCREEN_CONFIG);
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    Application->Initialize();
    return RUN_ALL_TESTS();
}
