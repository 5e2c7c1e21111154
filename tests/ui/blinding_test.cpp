// A blinded run, seen through every view and every copy the window makes:
// the result grid, both clipboard copies (text, that is TSV, and HTML), the
// CSV and XLSX exports, the figures view, the coded list (CSV, XLSX and PDF
// read by pdftotext), the labels PDF and the record (JSON and PDF) show codes
// and never a treatment; the key alone names them, after its warning; 揭盲
// shows it only after its confirmation, dismissed here by keys.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <set>

#include "featured_form_fixture.h"
#include "run_record/blind_key.h"
#include "run_record/methods_text.h"
#include "tests/support/given_file_paths.h"
#include "tests/support/sha256_for_tests.h"
#include "text_input.h"
#include "tool_output.h"
#include "ui/balance/balance_feature.h"
#include "ui/balance/balance_view.h"
#include "ui/blinding/blinding_feature.h"
#include "ui/blinding/key_dialog.h"
#include "ui/blinding/methods_dialog.h"
#include "ui/design/design_feature.h"
#include "ui/labels/labels_dialog.h"
#include "ui/labels/labels_feature.h"

namespace {

using ui_testing::FeaturedFormTest;
using ui_testing::PdfText;
using ui_testing::ToolOutput;
using ui_testing::WaitFor;

// The order matters: entry g is the treatment of group g + 1, which the unblinding test relies on
// when it pairs codes, group numbers and treatments. RunBlinded deals as many groups as there are
// entries here.
const std::vector<std::string> kTreatments = {"溶媒对照组", "低剂量组", "中剂量组", "高剂量组"};

// Every text of a workbook's parts (shared strings, inline strings, sheet names).
QString WorkbookTexts(const QString& path) { return ToolOutput(QStringLiteral("unzip"), {QStringLiteral("-p"), path}); }

// A file that can't be opened reads as empty text. The search for treatments would pass on that,
// so the caller also has to check that the text is not empty.
QString FileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every text a window shows: labels, item views (cells and headings), edit
// boxes, and what a screen reader hears of them.
QString WindowTexts(const QWidget& window) {
    // The strings are joined only to be searched. Cells alone are followed by a line break, so a
    // row reads as its cells in order, one per line.
    QString texts = window.windowTitle() + window.accessibleName() + window.accessibleDescription();
    // findChildren goes down through the whole tree, so widgets nested in layouts or group boxes
    // are read too.
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        texts += child->accessibleName() + child->accessibleDescription() + child->toolTip();
        if (const auto* label = qobject_cast<const QLabel*>(child)) texts += label->text();
        if (const auto* view = qobject_cast<const QAbstractItemView*>(child); view != nullptr && view->model()) {
            const QAbstractItemModel& model = *view->model();
            for (int c = 0; c < model.columnCount(); ++c) texts += model.headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < model.rowCount(); ++r) {
                // The line break after each cell lets a caller look for neighbouring cells of one
                // row, such as a code, its group and its treatment, as a single string.
                for (int c = 0; c < model.columnCount(); ++c) texts += model.index(r, c).data().toString() + '\n';
            }
        }
    }
    return texts;
}

class BlindingTest : public FeaturedFormTest {
protected:
    // The base class goes first, then the features are looked up on Form1 and given the file paths
    // before the window is shown, so that no command can reach a real file dialog.
    void BeforeShow() override {
        FeaturedFormTest::BeforeShow();
        FindBalanceFeature(*Form1)->SetFileDialogs(paths_);
        Blinding().SetFileDialogs(paths_);
        FindLabelsFeature(*Form1)->SetFileDialogs(paths_);
    }

    static BlindingFeature& Blinding() { return *FindBlindingFeature(*Form1); }

    // Eight rats in four groups, treatments named and coded by letters.
    void RunBlinded() {
        // The design is set before the button is pressed, since the run takes its treatments and
        // coding from it. Eight animals in four groups make two per group, and the grid rows
        // checked below follow from that.
        core::Design design;
        for (const std::string& treatment : kTreatments) design.plan.treatments.push_back(treatment);
        design.plan.coding = core::BlindCoding::kLetters;
        design.plan.study.name = "S-2026-12";
        FindDesignFeature(*Form1)->SetDesign(design);
        TypeAndTab(Form1->Edit1, QStringLiteral("8"));
        TypeAndTab(Form1->Edit2, QStringLiteral("4"));
        TypeAndTab(Form1->Edit3, QStringLiteral("0.5"));
        FillRoster({"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8"},
                   {"200", "210", "190", "205", "195", "200", "215", "185"});
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        // The tests read LatestCodes and LatestKey straight after this helper, so it returns only
        // once the run has produced its key.
        ASSERT_TRUE(WaitFor([] { return Blinding().LatestKey() != nullptr; }));
    }

    QString Path(const QString& name) const { return folder_.filePath(name); }

    // `savePath` is the answer given to a question for a file, and `asked` counts those questions.
    // A count of 0 shows that a command stopped before it got that far.
    testing_support::GivenFilePaths paths_;
    // Files written by a test go here, and the folder is removed with the fixture.
    QTemporaryDir folder_;
};

// Presses `key` with Alt in the first message box that opens, and notes its text.
class BoxAnswer {
public:
    // Must be built before the command that opens the box. A modal box runs its own event loop and
    // holds up the caller, so the key can only come from a timer that fires inside that loop.
    explicit BoxAnswer(Qt::Key key) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The box's keys work once it has the keyboard.
            if (box == nullptr || !box->isVisible() || !box->isActiveWindow() || answered_) return;
            // Set before the key is pressed, since the timer may fire again while the key is being
            // handled. One object answers one box; later boxes are left alone.
            answered_ = true;
            // Read before the key press, which closes the box.
            text = box->text().toStdString();
            // Escape goes bare, while a letter goes with Alt to reach a button by its mnemonic:
            // Key_Y presses a button labelled with &Y.
            QTest::keyClick(box, key, key == Qt::Key_Escape ? Qt::NoModifier : Qt::AltModifier);
        });
        timer_.start();
    }
    // Stays false when no message box came up, so a test can tell a missing box from one that was
    // answered.
    bool Answered() const { return answered_; }
    std::string text;

private:
    QTimer timer_;
    bool answered_ = false;
};

// Each view or copy is first gathered as text in one map, and a single loop at the end applies the
// same checks to them all. A new view needs only a new entry in the map.
TEST_F(BlindingTest, EveryViewAndEveryCopyShowsCodesAndNeverATreatment) {
    RunBlinded();
    const core::CodeAssignment& codes = *Blinding().LatestCodes();
    ASSERT_EQ(codes.codeOfGroup.size(), 4u);
    // The names are more than messages: those that begin with "record" are let off the group
    // number check at the end, so a new entry should begin so only if it may show group numbers.
    std::map<std::string, QString> seen;  // what each view or copy holds

    // The result grid: every cell, under codes in code order.
    QString grid;
    // The tab after each cell keeps neighbours apart, so that a cell ending in 1 and one beginning
    // with 组 can't join into a group number that nobody sees.
    for (std::int32_t row = 0; row < Result()->RowCount(); ++row) {
        for (std::int32_t col = 0; col < Result()->ColCount(); ++col)
            grid += QString::fromStdString(Result()->Cells(col, row)) + '\t';
    }
    seen["result grid"] = grid;
    // Cells takes the column first, then the row. Each group fills three rows, a heading and its
    // two members, so the headings stand in rows 0, 3, 6 and 9, and D, the fourth code, is in row
    // 9.
    EXPECT_EQ(Result()->Cells(0, 0), "A组:");
    EXPECT_EQ(Result()->Cells(0, 3), "B组:");
    EXPECT_EQ(Result()->Cells(0, 9), "D组:");
    // The members of code B's group are those the record placed in the group coded B.
    const std::int32_t groupB = codes.GroupOf("B");
    const run_record::RunRecord& record = *FindBalanceFeature(*Form1)->LatestRecord();
    // Row 4 is the first row under B's heading in row 3, and column 1 holds the animal's name.
    // This ties the code on screen to the real group, which a check of the headings alone would
    // not.
    EXPECT_EQ(Result()->Cells(1, 4), record.groups[static_cast<std::size_t>(groupB - 1)].members[0].id);

    // Both copies, each flavour.
    Result()->setFocus();
    // A widget has the focus only once its window is active, which may take some turns of the
    // event loop, so the copy keys wait for it.
    ASSERT_TRUE(WaitFor([] { return Result()->hasFocus(); }));
    QTest::keyClick(Result(), Qt::Key_C, Qt::ControlModifier);
    // Both flavours are read before the next copy, which replaces what the clipboard holds.
    seen["grid copy, text"] = QGuiApplication::clipboard()->text();
    seen["grid copy, HTML"] = QGuiApplication::clipboard()->mimeData()->html();
    QTest::keyClick(Result(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    seen["long form copy, text"] = QGuiApplication::clipboard()->text();
    seen["long form copy, HTML"] = QGuiApplication::clipboard()->mimeData()->html();
    // A line that starts with B and a tab shows that the code stands in the first column. It also
    // proves that the copy holds the groups at all, so finding no treatment in it means something.
    EXPECT_TRUE(seen["long form copy, text"].contains(QStringLiteral("\nB\t")))
        << seen["long form copy, text"].toStdString();

    // The exports.
    ASSERT_TRUE(Files().ExportCsv(Path(QStringLiteral("groups.csv")).toStdString()));
    seen["CSV export"] = FileText(Path(QStringLiteral("groups.csv")));
    ASSERT_TRUE(Files().ExportXlsx(Path(QStringLiteral("groups.xlsx")).toStdString()));
    seen["XLSX export"] = WorkbookTexts(Path(QStringLiteral("groups.xlsx")));
    EXPECT_FALSE(seen["XLSX export"].contains(QStringLiteral("运行记录"))) << "the record sheet ties codes to groups";

    // The figures view.
    FindBalanceFeature(*Form1)->ShowFigures();
    BalanceView* view = FindBalanceFeature(*Form1)->View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([view] { return view->isVisible(); }));
    seen["figures view"] = WindowTexts(*view);
    // Finding a coded heading shows that the view was filled when its texts were taken.
    EXPECT_TRUE(seen["figures view"].contains(QStringLiteral("A组")));
    view->close();

    // The coded list in all three forms, and the labels.
    QString error;
    for (const auto& [name, format] :
         {std::pair{"list.csv", BlindingFeature::Format::kCsv}, std::pair{"list.xlsx", BlindingFeature::Format::kXlsx},
          std::pair{"list.pdf", BlindingFeature::Format::kPdf}}) {
        ASSERT_TRUE(Blinding().WriteCodedList(Path(QString::fromLatin1(name)), format, &error)) << error.toStdString();
    }
    seen["coded list CSV"] = FileText(Path(QStringLiteral("list.csv")));
    seen["coded list XLSX"] = WorkbookTexts(Path(QStringLiteral("list.xlsx")));
    seen["coded list PDF"] = PdfText(Path(QStringLiteral("list.pdf")));
    {
        // The dialog is never shown; it is built with the blinded run's naming and asked for its
        // PDF directly.
        LabelsDialog labels(Form1, record, Blinding().LabelNaming(), QString(), paths_);
        ASSERT_TRUE(labels.WritePdf(Path(QStringLiteral("labels.pdf")), &error)) << error.toStdString();
    }
    seen["labels PDF"] = PdfText(Path(QStringLiteral("labels.pdf")));
    EXPECT_TRUE(seen["labels PDF"].contains(QStringLiteral("编码：B")));

    // The methods paragraph of a blinded run, in both languages.
    for (const auto language : {run_record::MethodsLanguage::kChinese, run_record::MethodsLanguage::kEnglish})
        seen[language == run_record::MethodsLanguage::kChinese ? "methods, Chinese" : "methods, English"] =
            QString::fromStdString(MethodsOf(record, language));

    // The record: the key's digest, never the key.
    ASSERT_TRUE(FindBalanceFeature(*Form1)->WriteRecordFile(Path(QStringLiteral("record.json")), &error));
    seen["record JSON"] = FileText(Path(QStringLiteral("record.json")));
    ASSERT_TRUE(FindBalanceFeature(*Form1)->WritePdf(Path(QStringLiteral("record.pdf")), &error));
    seen["record PDF"] = PdfText(Path(QStringLiteral("record.pdf")));

    for (const auto& [where, text] : seen) {
        // An empty text would pass every search below, so a view that failed to load or a file
        // that was not written is caught here.
        EXPECT_FALSE(text.isEmpty()) << where;
        for (const std::string& treatment : kTreatments)
            EXPECT_FALSE(text.contains(QString::fromStdString(treatment))) << where << " shows " << treatment;
        // The treatments were already searched for above, so the record skips only the check on
        // group numbers.
        if (where.rfind("record", 0) == 0) continue;  // the record keeps the groups by number, for the key's keeper
        // The count of groups, 分为4组, contains 4组 and would be taken for the name of group 4. It is
        // cut from a copy, as the map's text is const.
        const QString shown = QString(text).remove(QStringLiteral("分为4组"));  // the figures' count of groups
        for (const char* number : {"1组", "2组", "3组", "4组"})
            EXPECT_FALSE(shown.contains(QString::fromUtf8(number))) << where << " shows " << number;
    }
    // The key alone names them, under its warning.
    ASSERT_TRUE(Blinding().WriteKey(Path(QStringLiteral("key.csv")), BlindingFeature::Format::kCsv, &error));
    const QString key = FileText(Path(QStringLiteral("key.csv")));
    // These checks also prove the search itself: the same strings that must be absent above are
    // found here, read by the same FileText.
    EXPECT_TRUE(key.contains(QString::fromUtf8(run_record::kKeyWarning)));
    for (const std::string& treatment : kTreatments) EXPECT_TRUE(key.contains(QString::fromStdString(treatment)));
}

TEST_F(BlindingTest, UnblindingShowsTheKeyOnlyAfterItsConfirmation) {
    RunBlinded();
    QAction* unblind = ActionNamed("action.blinding.unblind");
    ASSERT_NE(unblind, nullptr);
    {
        // trigger() returns only after the box is closed, so the answer can be checked on the next
        // line.
        BoxAnswer cancel(Qt::Key_Escape);  // the confirmation refused
        unblind->trigger();
        EXPECT_TRUE(cancel.Answered());
        EXPECT_EQ(cancel.text, "揭盲将显示每个编码对应的组别和处理。\n确定要揭盲吗？");
    }
    // No window is left open after the refusal, so the key was not shown.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    bool shown = false;
    QString keyTexts;
    // The confirmation and the key both open within one trigger() call, so two timers serve them.
    // BoxAnswer takes only a message box, and this one only the window named dialog.key, so
    // neither presses keys in the other's window.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (shown || modal == nullptr || modal->objectName() != QStringLiteral("dialog.key") ||
            !modal->isActiveWindow())
            return;
        // Set first, so that a tick during the key press below doesn't read or close the window
        // twice.
        shown = true;
        keyTexts = WindowTexts(*modal);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "key.table");
        // Closing the key window lets trigger() return; left open, it would hold the test there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    poll.start();
    BoxAnswer confirm(Qt::Key_Y);  // 揭盲(&Y)
    unblind->trigger();
    EXPECT_TRUE(confirm.Answered());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(keyTexts.contains(QString::fromUtf8(run_record::kKeyWarning)));
    const core::CodeAssignment& codes = *Blinding().LatestCodes();
    for (std::size_t g = 0; g < kTreatments.size(); ++g) {
        // Looks for three neighbouring cells of one row. If the first group had code C, the text
        // sought would be C, 1组 and 溶媒对照组 on three lines. Finding each name somewhere would not
        // prove that the rows pair them rightly.
        EXPECT_TRUE(keyTexts.contains(
            QString::fromStdString(codes.codeOfGroup[g] + "\n" + std::to_string(g + 1) + "组\n" + kTreatments[g])))
            << kTreatments[g];
    }
}

// The key is two stops for the keyboard, its table and 关闭: Tab and Shift+Tab
// leave the table rather than walk its cells, so a listener goes round the
// window in one press, whatever the number of groups.
TEST_F(BlindingTest, TabGoesRoundTheShownKeyInTwoStops) {
    RunBlinded();
    KeyDialog dialog(Form1, *Blinding().LatestKey());
    // Opened with show(), which doesn't block, so the keys can be pressed from the test itself
    // without a timer.
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return dialog.isActiveWindow() && QApplication::focusWidget() != nullptr; }));
    // Each press starts where the one before it ended, so the four go once round forwards and once
    // round backwards. Keep that chain when adding a row.
    const struct {
        Qt::Key key;
        const char* from;
        const char* to;
    } presses[] = {
        {Qt::Key_Tab, "key.table", "key.close"},
        {Qt::Key_Tab, "key.close", "key.table"},
        {Qt::Key_Backtab, "key.table", "key.close"},
        {Qt::Key_Backtab, "key.close", "key.table"},
    };
    for (const auto& press : presses) {
        ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(), press.from);
        // Qt reports Shift+Tab as Key_Backtab with Shift held, so the press is sent in that form.
        QTest::keyClick(QApplication::focusWidget(), press.key,
                        press.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget()->objectName() == press.to; }))
            << press.from << " -> " << QApplication::focusWidget()->objectName().toStdString();
    }
}

// Each blinded-run dialog closed by keys gives the keyboard back to the
// window, also where no window manager hands it back: a listener can go on
// with the menus without first clicking the window.
TEST_F(BlindingTest, TheKeyboardIsBackInTheWindowAfterEachDialogCloses) {
    RunBlinded();
    // One key press, and the object name of the dialog that must be in front before it is sent.
    struct Press {
        const char* dialog;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // The presses of a case are taken in order. The last case needs two, as agreeing to the
    // confirmation opens the key, which is then closed by Escape.
    const struct {
        const char* command;
        std::vector<Press> presses;
    } cases[] = {
        {"action.file.labels", {{"dialog.labels", Qt::Key_Escape, Qt::NoModifier}}},
        {"action.grouping.methods", {{"dialog.methods", Qt::Key_Escape, Qt::NoModifier}}},
        {"action.blinding.save-key-csv", {{"dialog.key-warning", Qt::Key_Escape, Qt::NoModifier}}},
        {"action.blinding.unblind", {{"dialog.unblind-confirmation", Qt::Key_Escape, Qt::NoModifier}}},
        {"action.blinding.unblind",
         {{"dialog.unblind-confirmation", Qt::Key_Y, Qt::AltModifier}, {"dialog.key", Qt::Key_Escape, Qt::NoModifier}}},
    };
    for (const auto& c : cases) {
        // Each case starts from an active main window, so that one case's failure to give the
        // keyboard back doesn't spoil the next.
        Form1->activateWindow();
        ASSERT_TRUE(WaitFor([] { return QApplication::activeWindow() == Form1; })) << c.command;
        std::size_t pressed = 0;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The test for the end of the list must come first, as it keeps `c.presses[pressed]`
            // below within its range.
            if (pressed == c.presses.size() || modal == nullptr || !modal->isActiveWindow() ||
                modal->objectName() != QString::fromLatin1(c.presses[pressed].dialog))
                return;
            // The index moves on before the key is sent, because that key may open the next
            // dialog. A tick that comes meanwhile then waits for that next dialog and doesn't
            // press the same key again.
            const Press& press = c.presses[pressed++];
            // When no widget has the focus, the key goes to the dialog itself.
            QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : modal;
            QTest::keyClick(target, press.key, press.modifiers);
        });
        poll.start();
        ActionNamed(c.command)->trigger();
        poll.stop();
        EXPECT_EQ(pressed, c.presses.size()) << c.command;
        // Nothing here calls activateWindow after the dialog closes, so the window can be active
        // only because it was given the keyboard back.
        EXPECT_TRUE(WaitFor([] { return QApplication::activeWindow() == Form1; })) << c.command;
    }
}

TEST_F(BlindingTest, WithoutABlindedRunTheCommandsSaySoAndTheWindowIsAsBefore) {
    TypeAndTab(Form1->Edit1, QStringLiteral("4"));
    TypeAndTab(Form1->Edit2, QStringLiteral("2"));
    FillRoster({"1", "2", "3", "4"}, {"180", "220", "200", "200"});
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    // No design is set in this test, so the run is plain and its record, checked below, carries no
    // plan.
    ASSERT_TRUE(WaitFor([] { return FindBalanceFeature(*Form1)->LatestRecord() != nullptr; }));
    EXPECT_EQ(Result()->Cells(0, 0), "1组:");
    EXPECT_FALSE(FindBalanceFeature(*Form1)->LatestRecord()->plan.has_value());
    BoxAnswer seen(Qt::Key_Escape);
    ActionNamed("action.blinding.save-coded-list-csv")->trigger();
    EXPECT_TRUE(seen.Answered());
    EXPECT_EQ(seen.text, "最近一次分组没有使用盲法编码。请在“分组设计”的“处理与盲法”中选择盲法编码后重新分组。");
    // The message came in place of the question for a file.
    EXPECT_EQ(paths_.asked, 0);
}

TEST_F(BlindingTest, TheDesignDialogTakesTreatmentsCodingAndStudyFromTheKeyboard) {
    bool ran = false;
    QTimer poll;
    poll.setInterval(5);
    // Ctrl+D at the end of the test doesn't return until the dialog closes, so all the typing is
    // done from this timer while the dialog is up.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (ran || dialog == nullptr || dialog->objectName() != QStringLiteral("dialog.design") ||
            !dialog->isActiveWindow())
            return;
        ran = true;
        // Looks up the focused widget at each press, so every key goes where the one before it
        // moved the focus.
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), k, m);
        };
        key(Qt::Key_M, Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), "design.treatments");
        ui_testing::TypeText(QApplication::focusWidget(), QStringLiteral("溶媒对照"));
        key(Qt::Key_Return);  // a new line, not OK
        ui_testing::TypeText(QApplication::focusWidget(), QStringLiteral("低剂量"));
        // Tab has to leave the many-line box and not be typed into it, or the next check finds the
        // focus still on the treatments.
        key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), "design.blinding");
        key(Qt::Key_Down);  // 字母
        key(Qt::Key_Y, Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), "design.study");
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("S-7"));
        key(Qt::Key_Return);  // OK
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->isVisible(); }));
        // If Return did not accept the dialog, it is closed here so that the test fails and
        // doesn't hang.
        if (dialog->isVisible()) dialog->close();
    });
    poll.start();
    ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow(); }));
    QTest::keyClick(Form1, Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(ran);
    // The plan is read from the feature without a run: pressing OK is enough to store it. The two
    // typed lines must come back as two treatments.
    const core::TreatmentPlan& plan = FindDesignFeature(*Form1)->Design().plan;
    EXPECT_EQ(plan.treatments, (std::vector<std::string>{"溶媒对照", "低剂量"}));
    EXPECT_EQ(plan.coding, core::BlindCoding::kLetters);
    EXPECT_EQ(plan.study.name, "S-7");
}

TEST_F(BlindingTest, TheKeyIsSavedOnlyPastItsWarningAndCarriesIt) {
    RunBlinded();
    paths_.savePath = Path(QStringLiteral("key"));  // typed without its suffix
    {
        BoxAnswer cancel(Qt::Key_Escape);
        ActionNamed("action.blinding.save-key-xlsx")->trigger();
        ASSERT_TRUE(cancel.Answered());
        EXPECT_EQ(cancel.text, std::string(run_record::kKeyWarning) + "\n\n要保存揭盲钥匙吗？");
    }
    EXPECT_EQ(paths_.asked, 0);  // refused at the warning: no file asked for
    {
        BoxAnswer save(Qt::Key_S);  // 保存(&S)
        ActionNamed("action.blinding.save-key-xlsx")->trigger();
        ASSERT_TRUE(save.Answered());
    }
    // The path given was "key" alone, so the command has to add the suffix of the chosen format.
    const QString saved = Path(QStringLiteral("key.xlsx"));
    ASSERT_TRUE(QFile::exists(saved));
    const QString texts = WorkbookTexts(saved);
    EXPECT_TRUE(texts.contains(QString::fromUtf8(run_record::kKeyWarning)));
    // The key read back belongs to the run's record, and to no other.
    const run_record::BlindKey key = run_record::LoadKeyFile(saved.toStdString());
    const run_record::RunRecord& record = *FindBalanceFeature(*Form1)->LatestRecord();
    const auto sha256 = [](std::string_view bytes) { return testing_support::Sha256ForTests(bytes); };
    // An empty refusal means that the key fits the record.
    EXPECT_EQ(run_record::KeyRefusal(record, key, sha256), "");
    // And so says the window's check of the saved files.
    QString error;
    ASSERT_TRUE(FindBalanceFeature(*Form1)->WriteRecordFile(Path(QStringLiteral("record.json")), &error));
    EXPECT_EQ(BlindingFeature::KeyVerificationLine(Path(QStringLiteral("record.json")), saved).toStdString(),
              "揭盲钥匙与运行记录相符（第1次运行，" + record.dateTime + "）。");
    run_record::BlindKey other = key;
    // The swapped key has the same codes and the same set of treatments and differs only in which
    // goes with which, so a check that merely compared the lists of names would let it through.
    std::swap(other.entries[0].treatment, other.entries[1].treatment);
    EXPECT_NE(run_record::KeyRefusal(record, other, sha256), "");
    // The next run's record refuses this key.
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    // The first run's record is already there, so waiting for any record would end at once; only
    // the run number tells that the second run is done.
    ASSERT_TRUE(WaitFor([] { return FindBalanceFeature(*Form1)->LatestRecord()->runNumber == 2; }));
    ASSERT_TRUE(FindBalanceFeature(*Form1)->WriteRecordFile(Path(QStringLiteral("record2.json")), &error));
    const QString refused = BlindingFeature::KeyVerificationLine(Path(QStringLiteral("record2.json")), saved);
    EXPECT_TRUE(refused.startsWith(QStringLiteral("揭盲钥匙与运行记录不符："))) << refused.toStdString();
}

TEST_F(BlindingTest, APlanThatDoesNotFitTheGroupsStopsTheRunBeforeItDeals) {
    core::Design design;
    design.plan.treatments = {"溶媒对照", "低剂量", "高剂量"};  // three treatments, two groups
    design.plan.coding = core::BlindCoding::kLetters;
    FindDesignFeature(*Form1)->SetDesign(design);
    TypeAndTab(Form1->Edit1, QStringLiteral("4"));
    TypeAndTab(Form1->Edit2, QStringLiteral("2"));
    FillRoster({"1", "2", "3", "4"}, {"180", "220", "200", "200"});
    BoxAnswer told(Qt::Key_Escape);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    // The box may open after the click has returned, so its answer is waited for.
    ASSERT_TRUE(WaitFor([&told] { return told.Answered(); }));
    EXPECT_EQ(told.text, core::TreatmentPlanRefusal(design.plan, 2));
    // Without this, two empty texts would count as equal above and the test would pass with no
    // reason given.
    EXPECT_FALSE(told.text.empty());
    EXPECT_EQ(FindBalanceFeature(*Form1)->RunsSinceStart(), 0);  // nothing dealt
    // Column 1, row 1 is where the first member of the first group would stand.
    EXPECT_EQ(Result()->Cells(1, 1), "");
    // Two treatments for two groups: the run goes on.
    design.plan.treatments.pop_back();
    FindDesignFeature(*Form1)->SetDesign(design);
    // The numbers and the roster are still in the window, so only the design had to change. `told`
    // has given its one answer and would not dismiss a second refusal.
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return Blinding().LatestCodes() != nullptr; }));
}

TEST_F(BlindingTest, AfterABlindedRunAPlainRunShowsGroupNumbersAgain) {
    RunBlinded();
    ASSERT_EQ(Result()->Cells(0, 0), "A组:");
    FindDesignFeature(*Form1)->SetDesign(core::Design{});
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    // The blinded run left codes behind, so their absence is the sign that the plain run has taken
    // its place.
    ASSERT_TRUE(WaitFor([] { return Blinding().LatestCodes() == nullptr; }));
    // Three rows to a group again: for g = 2 the heading is in row 6 and reads 3组:.
    for (std::int32_t g = 0; g < 4; ++g) EXPECT_EQ(Result()->Cells(0, g * 3), std::to_string(g + 1) + "组:");
    Files().CopyLongForm();
    // The long form again begins its lines with the group's number, where the blinded run has a
    // code such as B.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("\n1\t")));
}

TEST_F(BlindingTest, AnOpenRunWithTreatmentsHasItsMethodsOnTheRecordsPdfAndSheetAndTreatmentsOnLabels) {
    // No coding is chosen, so the treatments are open and may appear on the labels and in the
    // files, the opposite of the blinded runs above.
    core::Design design;
    design.plan.treatments = {"溶媒对照", "低剂量"};
    design.plan.study.name = "S-9";
    FindDesignFeature(*Form1)->SetDesign(design);
    TypeAndTab(Form1->Edit1, QStringLiteral("4"));
    TypeAndTab(Form1->Edit2, QStringLiteral("2"));
    FillRoster({"1", "2", "3", "4"}, {"180", "220", "200", "200"});
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return FindBalanceFeature(*Form1)->LatestRecord() != nullptr; }));
    const run_record::RunRecord& record = *FindBalanceFeature(*Form1)->LatestRecord();
    ASSERT_TRUE(record.plan.has_value());
    QString error;
    ASSERT_TRUE(FindBalanceFeature(*Form1)->WritePdf(Path(QStringLiteral("record.pdf")), &error));
    // pdftotext breaks lines where the page does, so the breaks are taken out to let a phrase that
    // runs over a line end be found.
    const QString pdf = PdfText(Path(QStringLiteral("record.pdf"))).remove(QLatin1Char('\n'));
    EXPECT_TRUE(pdf.contains(QStringLiteral("方法段落")));
    const QString english =
        QString::fromStdString(run_record::MethodsParagraph(record, run_record::MethodsLanguage::kEnglish));
    EXPECT_TRUE(pdf.contains(english.left(40))) << english.toStdString();
    ASSERT_TRUE(Files().ExportXlsx(Path(QStringLiteral("groups.xlsx")).toStdString()));
    const QString workbook = WorkbookTexts(Path(QStringLiteral("groups.xlsx")));
    EXPECT_TRUE(workbook.contains(QStringLiteral("运行记录")));
    // The workbook's parts are read as raw XML, where signs such as & are escaped, so the
    // paragraph is escaped before it is cut to 40 characters and sought.
    EXPECT_TRUE(workbook.contains(english.toHtmlEscaped().left(40)));
    LabelsDialog labels(Form1, record, Blinding().LabelNaming(), QStringLiteral("S-9"), paths_);
    ASSERT_TRUE(labels.WritePdf(Path(QStringLiteral("labels.pdf")), &error)) << error.toStdString();
    const QString text = PdfText(Path(QStringLiteral("labels.pdf")));
    // In an open run the label names the group by its treatment, where the blinded run's label
    // gives a code.
    EXPECT_TRUE(text.contains(QStringLiteral("组别：溶媒对照")));
    EXPECT_TRUE(text.contains(QStringLiteral("课题：S-9")));
}

}  // namespace
