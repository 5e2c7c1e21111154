// An XLSX roster with design columns (a stratum, a decimal measure, a note),
// written by openpyxl as a lab's own workbook is, grouped twice: opened in the
// window with the design chosen and dealt by the grouping button, and given
// to `grouping-cli group` with the same design. Both are the first run after
// a start, so both give the same groups, member for member, with the same
// further columns in the long form.

#include <gtest/gtest.h>

#include <ostream>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <string>

#include "box_watcher.h"
#include "featured_form_fixture.h"
#include "ui/design/design_feature.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FeaturedFormTest;

// 24 rats: sex alternating, a tumour volume with one decimal (a number in
// the sheet), a cage number as a note; headings as the lab writes them.
constexpr const char* kWriteWorkbook = R"(
import sys
import openpyxl

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "第一批"
sheet.append(["编号", "体重", "笼号", "性别", "肿瘤体积"])
for i in range(1, 25):
    sheet.append(["R%02d" % i, 180 + (i * 37) % 41, "C%d" % ((i - 1) // 4 + 1), "雌" if i % 2 else "雄",
                  round(90 + (i * 53) % 70 + (i % 10) / 10, 1)])
book.save(sys.argv[1])
)";

struct DesignedWorkbookCase {
    const char* name;
    bool withinStrata;
    const char* groups;
    const char* tolerance;  // the weight's, typed into the box and given to the command line
};
// Named in test lists by the case, not its bytes.
void PrintTo(const DesignedWorkbookCase& c, std::ostream* out) { *out << c.name; }

class DesignedWorkbook : public FeaturedFormTest, public ::testing::WithParamInterface<DesignedWorkbookCase> {
protected:
    QString WriteWorkbook() {
        const QString script = dir_.filePath(QStringLiteral("write.py"));
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kWriteWorkbook);
        file.close();
        const QString path = dir_.filePath(QStringLiteral("名单.xlsx"));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {script, path});
        EXPECT_TRUE(python.waitForFinished(60000)) << "openpyxl did not finish";
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return path;
    }

    static core::Design LabDesign(bool withinStrata) {
        core::Design design;
        design.columns = {{"笼号", core::ColumnRole::kNote, "", core::WeightReading::kDecimal},
                          {"性别", core::ColumnRole::kStratum, "", core::WeightReading::kDecimal},
                          {"肿瘤体积", core::ColumnRole::kMeasure, "0.1", core::WeightReading::kDecimal}};
        design.balanceWithinStrata = withinStrata;
        return design;
    }

    QTemporaryDir dir_;
};

TEST_P(DesignedWorkbook, GivesTheWindowsGroupsOnTheCommandLine) {
    const DesignedWorkbookCase& c = GetParam();
    const QString workbook = WriteWorkbook();

    FindDesignFeature(*Form1)->SetDesign(LabDesign(c.withinStrata));
    {
        BoxWatcher boxes;
        ASSERT_TRUE(Files().OpenRoster(workbook.toStdString()));
        ASSERT_TRUE(boxes.Texts().empty());
    }
    ASSERT_EQ(Form1->Edit1->Text(), "24");
    ASSERT_EQ(Roster()->Cells(4, 0), "肿瘤体积");
    TypeAndTab(Form1->Edit2, QString::fromUtf8(c.groups));
    TypeAndTab(Form1->Edit3, QString::fromUtf8(c.tolerance));
    {
        BoxWatcher boxes;
        QTest::keyClick(Form1->Button1, Qt::Key_Space);
        ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
    }
    ActionNamed("action.edit.copy-long-form")->trigger();
    const std::string windowGroups = ClipboardText();

    QStringList arguments = {QStringLiteral("group"),       workbook,
                             QStringLiteral("--groups"),    QString::fromUtf8(c.groups),
                             QStringLiteral("--tolerance"), QString::fromUtf8(c.tolerance),
                             QStringLiteral("--stratify"),  QStringLiteral("性别"),
                             QStringLiteral("--measure"),   QStringLiteral("肿瘤体积=0.1")};
    if (c.withinStrata) arguments << QStringLiteral("--within-strata");
    QProcess cli;
    cli.start(QStringLiteral(GROUPING_CLI), arguments);
    ASSERT_TRUE(cli.waitForFinished(60000)) << "grouping-cli did not end";
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const std::string cliGroups = cli.readAllStandardOutput().toStdString();

    // The long form: heading, then group by group; the note and the measure come along.
    EXPECT_EQ(cliGroups.substr(0, cliGroups.find('\r')), "组别\t编号\t体重\t笼号\t性别\t肿瘤体积");
    EXPECT_EQ(cliGroups, windowGroups);
    // Every group received as many 雌 as 雄: the stratum was dealt, not ignored.
    std::map<std::string, std::pair<int, int>> sexes;  // group: females, males
    const QStringList lines = QString::fromStdString(cliGroups).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 6) << lines[i].toStdString();
        auto& [females, males] = sexes[cells[0].toStdString()];
        (cells[4] == QStringLiteral("雌") ? females : males) += 1;
    }
    ASSERT_EQ(sexes.size(), std::stoul(c.groups));
    for (const auto& [group, counted] : sexes) EXPECT_EQ(counted.first, counted.second) << "group " << group;
}

INSTANTIATE_TEST_SUITE_P(Cases, DesignedWorkbook,
                         ::testing::Values(DesignedWorkbookCase{"ThreeGroups", false, "3", "0.05"},
                                           DesignedWorkbookCase{"FourGroupsWithinStrata", true, "4", "0.2"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
