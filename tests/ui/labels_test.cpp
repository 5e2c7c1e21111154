// Labels of a run saved as PDF and read back as their users' tools read
// them: pdftotext finds every ID as shown, zbarimg reads every QR code back
// to its ID; and the labels dialog driven by keys alone, refusing a sheet
// that does not fit its page with a box the test dismisses.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <set>

#include "box_watcher.h"
#include "featured_form_fixture.h"
#include "labels/record_labels.h"
#include "modal_dialog_script.h"
#include "run_record/record_text.h"
#include "tests/run_record/record_fixture.h"
#include "tests/support/given_file_paths.h"
#include "tool_output.h"
#include "ui/balance/balance_feature.h"
#include "ui/labels/label_sheets_print.h"
#include "ui/labels/labels_dialog.h"
#include "ui/labels/labels_feature.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FeaturedFormTest;
using ui_testing::WaitFor;

using ui_testing::PdfText;
using ui_testing::ToolOutput;

// Lab IDs with Chinese characters that share a glyph with a radical (行, 日),
// an ID longer than a label line, and plain ones.
std::vector<core::RosterRow> LabRoster(std::size_t count) {
    const std::vector<std::string> stems = {"大鼠", "行", "日", "M-", "雌性SD大鼠编号很长的一只动物第"};
    std::vector<core::RosterRow> rows;
    for (std::size_t i = 0; i < count; ++i) rows.push_back({stems[i % stems.size()] + std::to_string(100 + i), "20.5"});
    return rows;
}

TEST(LabelsPdf, PdftotextFindsEveryIdAndZbarimgReadsEveryCodeBackToItsId) {
    const core::MemoryRoster roster(LabRoster(30));  // a sheet and a quarter of 3 × 8
    const run_record::RunRecord record = record_testing::RecordOfRun({"0.5", "30", "3"}, roster);
    ASSERT_EQ(record.groups.size(), 3u);
    labels::LabelChoice choice;
    choice.study = "课题 S-2026-07";
    const LabelSheets sheets(labels::RecordLabels(record, choice, {}), labels::CommonLayouts().at(0).layout);
    ASSERT_EQ(sheets.Fault(), QString());
    EXPECT_EQ(sheets.PageCount(), 2);
    QTemporaryDir folder;
    folder.setAutoRemove(!qEnvironmentVariableIsSet("KEEP_LABELS_PDF"));
    const QString path = folder.filePath(QStringLiteral("标签.pdf"));
    QString error;
    ASSERT_TRUE(sheets.WritePdf(path, &error)) << error.toStdString();

    const QString flat = PdfText(path).remove(QLatin1Char('\n'));
    for (const core::RosterRow& row : roster.Rows())
        EXPECT_TRUE(flat.contains(QString::fromStdString(row.id))) << row.id;
    for (const char* text : {"课题：课题 S-2026-07", "日期：2026-12-22", "组别：1组", "组别：3组", "体重：20.5"})
        EXPECT_TRUE(flat.contains(QString::fromUtf8(text))) << text;

    // The codes as a scanner reads them off the printed sheet (300 dpi).
    const QString pages = folder.filePath(QStringLiteral("page"));
    ToolOutput(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), path, pages});
    std::multiset<std::string> read;
    for (const QString& page : QDir(folder.path()).entryList({QStringLiteral("page*.png")})) {
        const QString codes = ToolOutput(QStringLiteral("zbarimg"),
                                         {QStringLiteral("-q"), QStringLiteral("--raw"), folder.filePath(page)});
        for (const QString& code : codes.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) read.insert(code.toStdString());
    }
    std::multiset<std::string> ids;
    for (const core::RosterRow& row : roster.Rows()) ids.insert(row.id);
    EXPECT_EQ(read, ids);
}

class LabelsDialogTest : public FeaturedFormTest {
protected:
    void BeforeShow() override {
        FeaturedFormTest::BeforeShow();
        FindLabelsFeature(*Form1)->SetFileDialogs(paths_);
    }

    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(WaitFor([] { return QApplication::focusWidget() != nullptr; }));
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static std::string FocusName() {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus->objectName().toStdString() : std::string();
    }

    // Opens the dialog with its key and runs `script` once it has the keyboard.
    static void WithDialog(const std::function<void(LabelsDialog&)>& script) {
        ui_testing::WithModalDialog<LabelsDialog>(Qt::Key_L, script);
    }

    testing_support::GivenFilePaths paths_;
};

TEST_F(LabelsDialogTest, WithoutARunTheCommandSaysSoInABox) {
    BoxWatcher boxes;
    ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow(); }));
    QTest::keyClick(Form1, Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&boxes] { return !boxes.Boxes().empty(); }));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"还没有分组，没有可印的标签。"});
}

TEST_F(LabelsDialogTest, AFreeSheetThatDoesNotFitIsRefusedAndOneThatFitsIsSavedByKeysAlone) {
    TypeAndTab(Form1->Edit1, QStringLiteral("6"));
    TypeAndTab(Form1->Edit2, QStringLiteral("2"));
    FillRoster({"A1", "A2", "A3", "A4", "A5", "A6"}, {"180", "220", "200", "200", "210", "190"});
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return FindBalanceFeature(*Form1)->LatestRecord() != nullptr; }));
    QTemporaryDir folder;
    paths_.savePath = folder.filePath(QStringLiteral("labels"));  // typed without its suffix

    WithDialog([this](LabelsDialog& dialog) {
        // Every control is named for a screen reader.
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            // (A spin box's own edit line hands its focus to the box.)
            if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(&dialog) ||
                control->focusProxy() != nullptr)
                continue;
            const QString name = QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
            EXPECT_FALSE(name.isEmpty()) << control->objectName().toStdString();
        }
        ASSERT_EQ(FocusName(), "labels.unit");
        Key(Qt::Key_L, Qt::AltModifier);
        ASSERT_EQ(FocusName(), "labels.layout");
        Key(Qt::Key_End);  // 自定义版式: the figures open for editing
        Key(Qt::Key_O, Qt::AltModifier);
        ASSERT_EQ(FocusName(), "labels.columns");
        Key(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("25"));  // 8.4 mm a label
        Key(Qt::Key_Tab);
        EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("labels.summary"))
                        ->text()
                        .startsWith(QStringLiteral("此版式放不下")));
        {
            BoxWatcher boxes;
            Key(Qt::Key_D, Qt::AltModifier);
            ASSERT_TRUE(WaitFor([&boxes] { return !boxes.Boxes().empty(); }));
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Texts()[0].rfind("此版式放不下：页宽210.0毫米", 0), 0u) << boxes.Texts()[0];
        }
        EXPECT_EQ(paths_.asked, 0);  // refused before a file was asked for
        EXPECT_FALSE(QFile::exists(paths_.savePath + QStringLiteral(".pdf")));
        Key(Qt::Key_O, Qt::AltModifier);
        Key(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
        Key(Qt::Key_D, Qt::AltModifier);
        ASSERT_TRUE(WaitFor([this] { return QFile::exists(paths_.savePath + QStringLiteral(".pdf")); }));
        Key(Qt::Key_Escape);
        ASSERT_TRUE(WaitFor([&dialog] { return !dialog.isVisible(); }));
    });
    const QString text = PdfText(paths_.savePath + QStringLiteral(".pdf"));
    for (const char* id : {"A1", "A2", "A3", "A4", "A5", "A6"}) EXPECT_TRUE(text.contains(QLatin1String(id))) << id;
}

}  // namespace
