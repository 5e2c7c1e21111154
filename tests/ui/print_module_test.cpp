// The window as the program links it: the print preview comes from the print
// module, opened at the first preview, and the exported workbook from a
// library opened on first use. This test program sits beside the module in
// the build tree, as the program does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "balance_feature_fixture.h"
#include "tests/support/given_file_paths.h"
#include "ui/balance/balance_feature.h"

namespace {

using ui_testing::WaitFor;

bool Mapped(const char* soname) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(soname) != std::string::npos;
}

class ProgramLinkedWindowTest : public ui_testing::WithBalanceFeature {
protected:
    static void RunWorkedExample() {
        TypeAndTab(Form1->Edit1, "6");
        TypeAndTab(Form1->Edit2, "2");
        TypeAndTab(Form1->Edit3, "0.05");
        FillRoster({"1", "2", "3", "4", "5", "6"}, {"180", "220", "200", "200", "210", "190"});
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    }
};

// Ctrl+P after a run: the record's preview opens with its pages, from the
// module, and Qt's print support comes in only then.
TEST_F(ProgramLinkedWindowTest, TheFirstPrintPreviewOpensThePrintModule) {
    ASSERT_FALSE(Mapped("libQt6PrintSupport.so"));
    RunWorkedExample();
    ASSERT_EQ(Form1->StringGrid2->Cells(1, 1), "6");
    // Found by class name: this program does not link Qt's print support itself.
    QString title;
    bool previewWidget = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* preview = QApplication::activeModalWidget();
        if (preview == nullptr || !preview->inherits("QPrintPreviewDialog") || !preview->isVisible()) return;
        EXPECT_EQ(preview->objectName(), QStringLiteral("dialog.print-preview"));
        title = preview->windowTitle();
        for (const QWidget* child : preview->findChildren<QWidget*>())
            previewWidget |= child->inherits("QPrintPreviewWidget");
        QMetaObject::invokeMethod(preview, "reject");
    });
    poll.start();
    QTest::keyClick(Form1->Button1, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(title, QStringLiteral("打印运行记录"));
    EXPECT_TRUE(previewWidget);
    EXPECT_TRUE(Mapped("libQt6PrintSupport.so"));
    EXPECT_TRUE(Mapped("grouping_print_preview.so"));
}

// 导出分组为Excel after a run: libxlsxwriter comes in and the workbook is written.
TEST_F(ProgramLinkedWindowTest, TheFirstExportWritesTheWorkbook) {
    RunWorkedExample();
    const QString path = InFolder(QStringLiteral("分组.xlsx"));
    ASSERT_FALSE(Mapped("libxlsxwriter.so"));
    ASSERT_TRUE(Files().ExportXlsx(path.toStdString()));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(Mapped("libxlsxwriter.so"));
}

}  // namespace
