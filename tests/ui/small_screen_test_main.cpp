// Runs the small-screen tests headless on a screen of 1800 x 1100 pixels
// scaled by 2, as QT_SCALE_FACTOR=2 scales a desktop.

#include <gtest/gtest.h>

#include "ui/platform/application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SMALL_SCREEN_CONFIG);
    qputenv("QT_SCALE_FACTOR", "2");
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    Application->Initialize();
    return RUN_ALL_TESTS();
}
