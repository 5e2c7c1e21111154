/*
 * Creates the application and Form1, attaches the window's features once the form exists, and then
 * runs the message loop until it ends.
 */
#include "ui/Unit1.h"
#include "ui/platform/application.h"
#include "ui/platform/first_paint_probe.h"
#include "ui/qt_translations.h"
#include "ui/window_features.h"

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    Application->Initialize();
    InstallQtChineseTranslations();
    Application->CreateForm(Form1);
    AttachWindowFeatures(*Form1);
    ReportFirstPaintWhenAsked(Form1);
    Application->Run();
    return 0;
}
