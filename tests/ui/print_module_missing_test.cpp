// The program's preview where the print module is missing (this test program
// lies in a folder without it): an error that names the module, and nothing
// painted.
#include <gtest/gtest.h>

#include <QApplication>
#include <stdexcept>
#include <string>

#include "ui/print_preview/print_preview.h"

namespace {

TEST(PrintModule, AMissingModuleIsNamedInTheErrorEveryTime) {
    int argc = 1;
    char name[] = "print_module_missing_tests";
    char* argv[] = {name, nullptr};
    const QApplication application(argc, argv);
    PrintPreviewRequest request;
    request.paint = [](QPagedPaintDevice&) { ADD_FAILURE() << "painted without a preview"; };
    for (int attempt = 0; attempt < 2; ++attempt) {  // nothing of a failure is kept
        try {
            ShowPrintPreview(request, nullptr);
            ADD_FAILURE() << "a preview without its module";
        } catch (const std::runtime_error& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find("无法载入打印模块grouping_print_preview.so"), std::string::npos) << text;
            EXPECT_NE(text.find("请重新安装本程序"), std::string::npos) << text;
        }
    }
}

}  // namespace
