// The design dialog driven by the keyboard alone, its file buttons, and runs
// with the design it defines: the roster shows the design's columns, and a
// stratified run gives every group the same number of each stratum.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include "box_watcher.h"
#include "core/grouping_run.h"
#include "featured_form_fixture.h"
#include "modal_dialog_script.h"
#include "text_input.h"
#include "ui/balance/balance_feature.h"
#include "ui/balance/balance_view.h"
#include "ui/balance/design_figures_tab.h"
#include "ui/balance/text_table_model.h"
#include "ui/design/design_dialog.h"
#include "ui/design/design_feature.h"
#include "ui/platform/file_dialogs.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FeaturedFormTest;
using ui_testing::WaitFor;

class GivenPaths : public FileDialogs {
public:
    QString savePath;
    QString openPath;
    QString SavePath(QWidget*, const QString&, const QString&, const QString&, QString*) override { return savePath; }
    QString OpenPath(QWidget*, const QString&, const QString&) override { return openPath; }
};

// Keys go where the keyboard focus is, as a user's keys do.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // After a message box the dialog takes the keyboard back a moment later.
    ASSERT_TRUE(WaitFor([] { return QApplication::focusWidget() != nullptr; }));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
}
// A button's Alt key clicks it a moment later, as its press is shown first.
void Press(Qt::Key key, const std::function<bool()>& done) {
    Key(key, Qt::AltModifier);
    EXPECT_TRUE(WaitFor(done));
}
void Type(const QString& text) { ui_testing::TypeText(QApplication::focusWidget(), text); }
std::string FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus->objectName().toStdString() : std::string();
}

class DesignDialogTest : public FeaturedFormTest {
protected:
    void BeforeShow() override {
        FeaturedFormTest::BeforeShow();
        Design().SetFileDialogs(paths_);
    }

    static DesignFeature& Design() { return *FindDesignFeature(*Form1); }

    // Opens the dialog with its key and runs `script` once it has the
    // keyboard; the script must close it.
    static void WithDialog(const std::function<void(DesignDialog&)>& script) {
        ui_testing::WithModalDialog<DesignDialog>(Qt::Key_D, [&script](DesignDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), "dialog.design");
            script(dialog);
        });
    }

    // The keys that define the lab's design: sex as stratum, tumour volume as
    // a decimal measure within 10%, balanced within each sex, a seed from the system.
    static void TypeRatDesign() {
        Press(Qt::Key_A, [] { return FocusName() == "design.caption"; });  // 添加列: the caption box takes the keyboard
        Type(QStringLiteral("性别"));
        Key(Qt::Key_Tab);
        ASSERT_EQ(FocusName(), "design.role");
        Key(Qt::Key_Down);                // 备注 → 分层
        Key(Qt::Key_I, Qt::AltModifier);  // back to the list: 添加列 is next
        Press(Qt::Key_A, [] { return FocusName() == "design.caption"; });
        Type(QStringLiteral("肿瘤体积"));
        Key(Qt::Key_R, Qt::AltModifier);
        ASSERT_EQ(FocusName(), "design.role");
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);  // → 均衡指标: its tolerance and reading open up
        Key(Qt::Key_Tab);
        ASSERT_EQ(FocusName(), "design.tolerance");
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("0.1"));
        Key(Qt::Key_Tab);
        ASSERT_EQ(FocusName(), "design.reading");
        Key(Qt::Key_Tab);
        ASSERT_EQ(FocusName(), "design.within-strata");
        Key(Qt::Key_Space);
        Press(Qt::Key_O, [] {  // 操作系统随机数
            QWidget* focus = QApplication::focusWidget();
            auto* radio = qobject_cast<QAbstractButton*>(focus);
            return focus->objectName() == "design.seed-system" && radio != nullptr && radio->isChecked();
        });
    }

    // A file of the test's own folder.
    QString PathOf(const QString& name) const { return dir_.filePath(name); }

    GivenPaths paths_;
    QTemporaryDir dir_;
};

TEST_F(DesignDialogTest, TheKeyboardAloneDefinesADesignAndTheRosterShowsItsColumns) {
    EXPECT_EQ(Design().DesignAction()->objectName(), "action.grouping.design");
    EXPECT_EQ(Roster()->ColCount(), 2);
    WithDialog([](DesignDialog&) {
        ASSERT_EQ(FocusName(), "design.column-list");
        TypeRatDesign();
        Key(Qt::Key_Return);  // Enter accepts from anywhere in the dialog
    });
    const core::Design& design = Design().Design();
    ASSERT_EQ(design.columns.size(), 2u);
    EXPECT_EQ(design.columns[0].caption, "性别");
    EXPECT_EQ(design.columns[0].role, core::ColumnRole::kStratum);
    EXPECT_EQ(design.columns[1].caption, "肿瘤体积");
    EXPECT_EQ(design.columns[1].role, core::ColumnRole::kMeasure);
    EXPECT_EQ(design.columns[1].toleranceText, "0.1");
    EXPECT_EQ(design.columns[1].reading, core::WeightReading::kDecimal);
    EXPECT_TRUE(design.balanceWithinStrata);
    EXPECT_EQ(design.weights, core::WeightReading::kWholeNumber);
    EXPECT_EQ(design.seed.source, core::SeedSource::kOperatingSystem);
    ASSERT_EQ(Roster()->ColCount(), 4);
    EXPECT_EQ(Roster()->Cells(0, 0), "编号");
    EXPECT_EQ(Roster()->Cells(1, 0), "体重");
    EXPECT_EQ(Roster()->Cells(2, 0), "性别");
    EXPECT_EQ(Roster()->Cells(3, 0), "肿瘤体积");
    EXPECT_GT(Form1->Panel2->width(), 161);

    // Escape leaves the design as it was; 清除设计 and Enter give back the designed window.
    WithDialog([](DesignDialog& dialog) {
        EXPECT_EQ(dialog.ColumnList().count(), 2);
        Press(Qt::Key_D, [&] { return dialog.ColumnList().count() == 1; });  // 删除列
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(Design().Design().columns.size(), 2u);
    WithDialog([](DesignDialog& dialog) {
        Press(Qt::Key_L, [&] { return dialog.ColumnList().count() == 0; });
        Key(Qt::Key_Return);
    });
    EXPECT_TRUE(Design().Design().columns.empty());
    EXPECT_EQ(Design().RunDesign(), nullptr);
    EXPECT_EQ(Roster()->ColCount(), 2);
    EXPECT_EQ(Form1->Panel2->width(), 161);
    EXPECT_EQ(Form1->StringGrid1->geometry(), QRect(1, 14, 159, 371));
}

TEST_F(DesignDialogTest, TabVisitsEveryControlInReadingOrderAndEachHasAName) {
    WithDialog([](DesignDialog& dialog) {
        Press(Qt::Key_A, [] { return FocusName() == "design.caption"; });
        Key(Qt::Key_R, Qt::AltModifier);
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);  // a measure: every control of the column is in use
        Press(Qt::Key_S, [&] {
            return dialog.findChild<QLineEdit*>("design.seed-number")->isEnabled();
        });  // 指定种子: its number box too
        Key(Qt::Key_I, Qt::AltModifier);
        ASSERT_EQ(FocusName(), "design.column-list");
        std::vector<std::string> visited;
        for (int i = 0; i < 30 && (visited.empty() || FocusName() != "design.column-list"); ++i) {
            QWidget* focus = QApplication::focusWidget();
            visited.push_back(focus->objectName().toStdString());
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(focus);
            ASSERT_NE(accessible, nullptr);
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << focus->objectName().toStdString();
            Key(Qt::Key_Tab);
        }
        // The list's first column sits on top, so 上移 is not in use; the radio
        // buttons are one stop, the chosen one.
        const std::vector<std::string> expected = {
            "design.column-list",    "design.add-column", "design.remove-column", "design.caption",
            "design.role",           "design.tolerance",  "design.reading",       "design.within-strata",
            "design.weight-reading", "design.seed-typed", "design.seed-number",   "design.treatments",
            "design.blinding",       "design.study",      "design.operator",      "design.remarks",
            "design.open",           "design.save",       "design.clear",         "design.ok",
            "design.cancel"};
        EXPECT_EQ(visited, expected);
        Key(Qt::Key_Escape);
    });
}

TEST_F(DesignDialogTest, WhatOkRefusesIsSaidAndTheDialogStaysOpen) {
    const struct {
        const char* caption;
        const char* tolerance;
        const char* seed;
        const char* message;
    } cases[] = {
        {"", "0.05", "", "第3列的标题不能为空!"},
        {"体重", "0.05", "", "列标题“体重”已是名单的前两列之一，请换一个标题!"},
        {"体积", "abc", "", "均衡指标“体积”的误差不是数字!"},
        {"体积", "1e400", "", "均衡指标“体积”的误差不能＞1!"},
        {"体积", "0.1", "4294967296", "种子须是0到4294967295之间的整数!"},
        {"体积", "0.1", "12345678901", "种子须是0到4294967295之间的整数!"},  // not cut to ten digits
        {"体积", "0.1", "12x", "种子须是0到4294967295之间的整数!"},
    };
    for (const auto& c : cases) {
        BoxWatcher boxes;
        WithDialog([&](DesignDialog& dialog) {
            Press(Qt::Key_A, [] { return FocusName() == "design.caption"; });
            Type(QString::fromUtf8(c.caption));
            Key(Qt::Key_R, Qt::AltModifier);
            Key(Qt::Key_Down);
            Key(Qt::Key_Down);
            Key(Qt::Key_T, Qt::AltModifier);
            Key(Qt::Key_A, Qt::ControlModifier);
            Type(QString::fromUtf8(c.tolerance));
            if (*c.seed != '\0') {
                Press(Qt::Key_S,
                      [] { return qobject_cast<QAbstractButton*>(QApplication::focusWidget())->isChecked(); });
                Key(Qt::Key_Tab);
                Type(QString::fromUtf8(c.seed));
            }
            Key(Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible());
            Key(Qt::Key_Escape);
        });
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message}) << c.message;
        EXPECT_TRUE(Design().Design().columns.empty());
    }
}

TEST_F(DesignDialogTest, ADesignSurvivesSaveAndOpenAndAFailedOpenChangesNothing) {
    paths_.savePath = PathOf("rats");  // the suffix is added
    const QString savedPath = PathOf("rats.json");
    WithDialog([&](DesignDialog&) {
        TypeRatDesign();
        Press(Qt::Key_V, [&] { return QFile::exists(savedPath); });  // 保存设计文件
        Key(Qt::Key_Return);
    });
    const core::Design saved = Design().Design();
    ASSERT_TRUE(QFile::exists(PathOf("rats.json")));

    // Garbage, a file of another kind, a missing file: the box names the
    // fault, the dialog and the window stay as they were.
    QFile other(PathOf("other.json"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(R"({"format": "something-else", "version": 1})");
    other.close();
    for (const QString& bad : {PathOf("other.json"), PathOf("missing.json")}) {
        paths_.openPath = bad;
        BoxWatcher boxes;
        WithDialog([&](DesignDialog& dialog) {
            Press(Qt::Key_F, [&] { return !boxes.Texts().empty() && QApplication::activeModalWidget() == &dialog; });
            EXPECT_EQ(dialog.ColumnList().count(), 2);
            Key(Qt::Key_Return);
        });
        ASSERT_EQ(boxes.Texts().size(), 1u) << bad.toStdString();
        EXPECT_FALSE(boxes.Texts()[0].empty());
        EXPECT_EQ(Design().Design().columns.size(), 2u);
        EXPECT_EQ(Roster()->ColCount(), 4);
    }

    // Cleared, then opened from the file: the same design as saved.
    paths_.openPath = PathOf("rats.json");
    WithDialog([](DesignDialog& dialog) {
        Press(Qt::Key_L, [&] { return dialog.ColumnList().count() == 0; });
        Press(Qt::Key_F, [&] { return dialog.ColumnList().count() == 2; });
        Key(Qt::Key_Return);
    });
    const core::Design& opened = Design().Design();
    ASSERT_EQ(opened.columns.size(), saved.columns.size());
    for (std::size_t i = 0; i < saved.columns.size(); ++i) {
        EXPECT_EQ(opened.columns[i].caption, saved.columns[i].caption);
        EXPECT_EQ(opened.columns[i].role, saved.columns[i].role);
        EXPECT_EQ(opened.columns[i].toleranceText, saved.columns[i].toleranceText);
        EXPECT_EQ(opened.columns[i].reading, saved.columns[i].reading);
    }
    EXPECT_EQ(opened.balanceWithinStrata, saved.balanceWithinStrata);
    EXPECT_EQ(opened.weights, saved.weights);
    EXPECT_EQ(opened.seed.source, saved.seed.source);
}

// Changing the design keeps each column's cells under its caption, as one undoable step.
TEST_F(DesignDialogTest, ColumnsKeepTheirCellsWhenTheDesignMovesOrRenamesThem) {
    core::Design design;
    design.columns = {{"性别", core::ColumnRole::kStratum, "", core::WeightReading::kDecimal},
                      {"笼位", core::ColumnRole::kNote, "", core::WeightReading::kDecimal}};
    Design().SetDesign(design);
    SetRoster({{"1", "20"}, {"2", "21"}});
    Roster()->SetCells(2, 1, "雌");
    Roster()->SetCells(3, 1, "A1");
    std::swap(design.columns[0], design.columns[1]);
    design.columns[1].caption = "性别";
    design.columns[0].caption = "笼号";  // 笼位 dropped, 笼号 new
    Design().SetDesign(design);
    EXPECT_EQ(Roster()->Cells(2, 0), "笼号");
    EXPECT_EQ(Roster()->Cells(3, 0), "性别");
    EXPECT_EQ(Roster()->Cells(3, 1), "雌");  // moved with its caption
    EXPECT_EQ(Roster()->Cells(2, 1), "");    // a new caption starts empty
    design.columns[0].caption = "笼位号";    // renamed in place: it keeps its cells
    Roster()->SetCells(2, 1, "B2");
    Design().SetDesign(design);
    EXPECT_EQ(Roster()->Cells(2, 1), "B2");
    EXPECT_EQ(Roster()->Cells(3, 1), "雌");
    Design().SetDesign(core::Design{});
    EXPECT_EQ(Roster()->ColCount(), 2);
    Commands().Edits().History().Undo();  // the cells the cleared design emptied come back
    EXPECT_EQ(Roster()->Cells(2, 1), "B2");
    EXPECT_EQ(Roster()->Cells(3, 1), "雌");
}

// A roster file carries the design's columns under their captions; opened
// again they are found by their headings, in whatever order the file has them.
TEST_F(DesignDialogTest, RosterFilesCarryTheDesignsColumnsMatchedByHeading) {
    core::Design design;
    design.columns = {{"性别", core::ColumnRole::kStratum, "", core::WeightReading::kDecimal},
                      {"肿瘤体积", core::ColumnRole::kMeasure, "0.1", core::WeightReading::kDecimal}};
    Design().SetDesign(design);
    SetRoster({{"1", "20"}, {"2", "21"}});
    Roster()->SetCells(2, 1, "雌");
    Roster()->SetCells(3, 1, "101.5");
    Roster()->SetCells(2, 2, "雄");
    Roster()->SetCells(3, 2, "99,5");  // a comma in a cell is quoted
    const std::string saved = PathOf("roster.csv").toStdString();
    ASSERT_TRUE(Commands().Files().SaveRoster(saved));

    // The file's columns in another order: each lands under its caption.
    QFile swapped(PathOf("swapped.csv"));
    ASSERT_TRUE(swapped.open(QIODevice::WriteOnly));
    swapped.write("编号,体重,肿瘤体积,性别\n7,30,88.5,雄\n8,31,90,雌\n");
    swapped.close();
    ASSERT_TRUE(Commands().Files().OpenRoster(PathOf("swapped.csv").toStdString()));
    EXPECT_EQ(RosterRows(), (std::vector<std::pair<std::string, std::string>>{{"7", "30"}, {"8", "31"}}));
    EXPECT_EQ(Roster()->Cells(2, 1), "雄");
    EXPECT_EQ(Roster()->Cells(3, 1), "88.5");
    EXPECT_EQ(Roster()->Cells(2, 2), "雌");

    ASSERT_TRUE(Commands().Files().OpenRoster(saved));
    EXPECT_EQ(RosterRows(), (std::vector<std::pair<std::string, std::string>>{{"1", "20"}, {"2", "21"}}));
    EXPECT_EQ(Roster()->Cells(2, 1), "雌");
    EXPECT_EQ(Roster()->Cells(3, 1), "101.5");
    EXPECT_EQ(Roster()->Cells(2, 2), "雄");
    EXPECT_EQ(Roster()->Cells(3, 2), "99,5");

    // A file whose heading lacks a design column: the message names it, nothing changes.
    QFile lacking(PathOf("lacking.csv"));
    ASSERT_TRUE(lacking.open(QIODevice::WriteOnly));
    lacking.write("编号,体重,性别\n9,40,雌\n");
    lacking.close();
    BoxWatcher boxes;
    EXPECT_FALSE(Commands().Files().OpenRoster(PathOf("lacking.csv").toStdString()));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("没有“肿瘤体积”列"), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(RosterRows(), (std::vector<std::pair<std::string, std::string>>{{"1", "20"}, {"2", "21"}}));
    EXPECT_EQ(Roster()->Cells(3, 2), "99,5");
}

// A block pasted over the first column finds the design's columns by its
// heading; without one, or with 编号 and 体重 alone, it lands as it is.
TEST_F(DesignDialogTest, PastedBlocksFindTheDesignsColumnsByHeading) {
    core::Design design;
    design.columns = {{"性别", core::ColumnRole::kStratum, "", core::WeightReading::kDecimal},
                      {"笼位", core::ColumnRole::kNote, "", core::WeightReading::kDecimal}};
    Design().SetDesign(design);
    SetRoster({{"", ""}, {"", ""}});
    const struct {
        const char* clipboard;
        std::vector<std::vector<std::string>> rows;  // the roster's rows afterwards, all four columns
        const char* message;
    } cases[] = {
        {"编号\t体重\t笼位\t性别\n1\t20\tA1\t雌\n2\t21\tA2\t雄\n",
         {{"1", "20", "雌", "A1"}, {"2", "21", "雄", "A2"}},
         nullptr},
        {"编号\t体重\n3\t30\n4\t31\n", {{"3", "30", "雌", "A1"}, {"4", "31", "雄", "A2"}}, nullptr},
        {"5\t50\t雄\n", {{"5", "50", "雄", "A1"}, {"4", "31", "雄", "A2"}}, nullptr},
        {"编号\t体重\t性别\n6\t60\t雌\n",
         {{"5", "50", "雄", "A1"}, {"4", "31", "雄", "A2"}},
         "无法粘贴，名单未改动：标题行中没有“笼位”列"},
    };
    for (const auto& c : cases) {
        SetClipboardText(QString::fromUtf8(c.clipboard));
        Roster()->SetSelection({0, 1, 0, 1});
        BoxWatcher boxes;
        Commands().Edits().Paste(Commands().Edits().ForKeyIn(*Roster()));
        EXPECT_EQ(boxes.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.clipboard;
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            for (std::size_t col = 0; col < 4; ++col) {
                EXPECT_EQ(Roster()->Cells(static_cast<std::int32_t>(col), static_cast<std::int32_t>(r + 1)),
                          c.rows[r][col])
                    << c.clipboard << " row " << r + 1 << " column " << col;
            }
        }
    }
}

// 40 rats, 20 of each sex, into 4 groups: each group 5 females and 5 males,
// balanced on the weight and on the tumour volume, from a seed the system chose.
TEST_F(DesignDialogTest, FortyRatsGoFiveFemalesAndFiveMalesToEachOfFourGroups) {
    WithDialog([](DesignDialog&) {
        TypeRatDesign();
        Key(Qt::Key_Return);
    });
    std::vector<std::pair<std::string, std::string>> rats;
    for (int i = 0; i < 40; ++i)
        rats.emplace_back(QStringLiteral("R%1").arg(i + 1).toStdString(), std::to_string(180 + (i * 7) % 41));
    SetRoster(rats);
    std::map<std::string, std::string> sexOf;
    for (int i = 0; i < 40; ++i) {
        const std::string sex = i % 2 == 0 ? "雌" : "雄";
        sexOf[rats[static_cast<std::size_t>(i)].first] = sex;
        Roster()->SetCells(2, i + 1, sex);
        Roster()->SetCells(3, i + 1, std::to_string(100 + (i * 13) % 57) + ".5");
    }
    TypeAndTab(Form1->Edit1, "40");
    TypeAndTab(Form1->Edit2, "4");
    TypeAndTab(Form1->Edit3, "0.05");
    BoxWatcher boxes;
    QTest::keyClick(Form1->Button1, Qt::Key_Space);
    EXPECT_TRUE(boxes.Texts().empty()) << (boxes.Texts().empty() ? "" : boxes.Texts()[0]);
    for (int group = 0; group < 4; ++group) {
        int females = 0;
        int males = 0;
        for (int col = 1; col <= 10; ++col) {
            const std::string id = Result()->Cells(col, 3 * group + 1);
            ASSERT_TRUE(sexOf.count(id)) << "group " << group + 1 << " column " << col << ": " << id;
            (sexOf[id] == "雌" ? females : males) += 1;
            // Stratum by stratum: the females first, as the roster has them first.
            EXPECT_EQ(sexOf[id], col <= 5 ? "雌" : "雄");
        }
        EXPECT_EQ(females, 5);
        EXPECT_EQ(males, 5);
    }

    // The long form carries the design's columns after 体重, each member's own.
    Commands().Files().CopyLongForm();
    const QStringList lines = QString::fromStdString(ClipboardText()).split(QStringLiteral("\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 41);
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("组别\t编号\t体重\t性别\t肿瘤体积"));
    for (int i = 1; i <= 40; ++i) {
        const QStringList fields = lines[i].trimmed().split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 5) << lines[i].toStdString();
        EXPECT_EQ(fields[3].toStdString(), sexOf[fields[1].toStdString()]) << lines[i].toStdString();
    }

    // The figures view's design page: 5 of each sex per group, the measure's figures.
    QTest::keyClick(Form1, Qt::Key_T, Qt::ControlModifier);
    BalanceView* view = FindBalanceFeature(*Form1)->View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([view] { return view->isVisible(); }));
    const int page = view->Tabs().indexOf(&view->DesignPage());
    ASSERT_GE(page, 0);
    EXPECT_EQ(view->Tabs().tabText(page), QStringLiteral("分组设计"));
    const TextTableModel& strata = view->DesignPage().StrataTable();
    ASSERT_EQ(strata.rowCount(), 4);
    ASSERT_EQ(strata.columnCount(), 4);  // 组别, 雌, 雄, 合计
    EXPECT_EQ(strata.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("雌"));
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(strata.Text(row, 1), "5");
        EXPECT_EQ(strata.Text(row, 2), "5");
        EXPECT_EQ(strata.Text(row, 3), "10");
    }
    EXPECT_EQ(view->DesignPage().MeasureTable().rowCount(), 4);
    EXPECT_EQ(view->DesignPage().MeasureTable().Text(0, 0), QStringLiteral("肿瘤体积"));
    EXPECT_TRUE(view->DesignPage().Standardised().contains(QStringLiteral("肿瘤体积任意两组最大标准化均数差为")))
        << view->DesignPage().Standardised().toStdString();
    view->close();

    // The record keeps the design and the seed the system gave: recomputed, it agrees.
    BalanceFeature& balance = *FindBalanceFeature(*Form1);
    ASSERT_NE(balance.LatestRecord(), nullptr);
    ASSERT_TRUE(balance.LatestRun()->outcome.design.has_value());
    EXPECT_EQ(balance.LatestRun()->outcome.design->seedSource, core::SeedSource::kOperatingSystem);
    const QString record = PathOf("rats-record.json");
    QString error;
    ASSERT_TRUE(balance.WriteRecordFile(record, &error)) << error.toStdString();
    const QString line = balance.VerifyFile(record);
    EXPECT_TRUE(line.startsWith(QStringLiteral("记录与重算结果一致"))) << line.toStdString();

    // Anyone reproduces it with the command line.
    QProcess cli;
    cli.start(QStringLiteral(GROUPING_CLI), {QStringLiteral("verify"), record});
    ASSERT_TRUE(cli.waitForFinished(60000)) << "grouping-cli verify did not end";
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardOutput()).startsWith(QStringLiteral("记录与重算结果一致")));
}

// A typed seed starts every run at the same place: the same groups each time,
// where runs from the process-wide sequence go on drawing.
TEST_F(DesignDialogTest, ATypedSeedGivesTheSameGroupsEveryRun) {
    std::vector<std::pair<std::string, std::string>> subjects;
    for (int i = 0; i < 12; ++i) subjects.emplace_back(std::to_string(i + 1), std::to_string(20 + i % 3));
    SetRoster(subjects);
    TypeAndTab(Form1->Edit1, "12");
    TypeAndTab(Form1->Edit2, "3");
    TypeAndTab(Form1->Edit3, "0.5");
    const auto groups = [] {
        QTest::keyClick(Form1->Button1, Qt::Key_Space);
        std::vector<std::string> ids;
        for (std::int32_t col = 1; col <= 4; ++col) ids.push_back(Result()->Cells(col, 1));
        return ids;
    };
    const std::vector<std::string> processFirst = groups();
    const std::vector<std::string> processSecond = groups();
    EXPECT_NE(processFirst, processSecond);
    core::Design design;
    design.seed = {core::SeedSource::kTyped, 12345};
    Design().SetDesign(design);
    ASSERT_NE(Design().RunDesign(), nullptr);
    const std::vector<std::string> typedFirst = groups();
    EXPECT_EQ(groups(), typedFirst);
    EXPECT_EQ(FindBalanceFeature(*Form1)->LatestRun()->outcome.design->seed, 12345u);
}

// A designed run that gives up at the limit: the figures command names the
// attempt that came closest and each quantity's deviation against its tolerance.
TEST_F(DesignDialogTest, AfterADesignedRunGivesUpTheFiguresCommandNamesTheClosestAttempt) {
    core::Design design;
    design.columns = {{"肿瘤体积", core::ColumnRole::kMeasure, "0.0001", core::WeightReading::kDecimal}};
    Design().SetDesign(design);
    std::vector<std::pair<std::string, std::string>> subjects;
    for (int i = 0; i < 8; ++i) subjects.emplace_back(std::to_string(i + 1), "20");
    SetRoster(subjects);
    // Powers of two: no two halves sum alike, so no attempt passes.
    for (int i = 0; i < 8; ++i) Roster()->SetCells(2, i + 1, std::to_string(1 << i));
    TypeAndTab(Form1->Edit1, "8");
    TypeAndTab(Form1->Edit2, "2");
    {
        BoxWatcher boxes;
        QTest::keyClick(Form1->Button1, Qt::Key_Space);
        ASSERT_EQ(boxes.Texts(), std::vector<std::string>{core::kMsgTooManyAttempts});
    }
    ASSERT_TRUE(Design().ClosestAttempt().has_value());
    BoxWatcher boxes;
    ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow(); }));
    QTest::keyClick(Form1, Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    const std::string text = boxes.Texts()[0];
    EXPECT_EQ(text.rfind(kMsgLastRunWithoutGroups, 0), 0u) << text;
    EXPECT_NE(text.find("次尝试最接近通过：体重最大相差0.00%（误差范围5.00%），肿瘤体积最大相差"), std::string::npos)
        << text;
    EXPECT_NE(text.find("（误差范围0.01%）"), std::string::npos) << text;
}

}  // namespace
