// The best of N attempts from the window: chosen by keyboard in its dialog
// (N refused outside its limits), run by the grouping button away from the
// window's thread, its progress shown and cancelled by key or click, and its
// best attempt reaching the grid, the figures, the record and a screen reader.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "balance_feature_fixture.h"
#include "box_watcher.h"
#include "core/best_of_search.h"
#include "featured_form_fixture.h"
#include "run_record/record_file.h"
#include "run_record/record_search.h"
#include "tests/support/qt_sha256.h"
#include "tests/support/recording_run.h"
#include "text_input.h"
#include "ui/balance/balance_feature.h"
#include "ui/balance/balance_view.h"
#include "ui/best_of/best_of_dialog.h"
#include "ui/best_of/best_of_feature.h"
#include "ui/best_of/whole_search_offer.h"
#include "ui/design/design_feature.h"
#include "ui/screen_reader/announcements.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::Dismiss;
using ui_testing::FeaturedFormTest;
using ui_testing::PopupWatcher;
using ui_testing::WaitFor;
using ui_testing::WithBalanceFeature;

// The dialog that opens next, handed to `whileOpen` once it has the keyboard.
class DialogWatcher {
public:
    // Polls from a timer because the call that opens the dialog does not return until it closes;
    // the ticks still arrive in the dialog's own event loop. Nothing happens until the dialog is
    // the active window, since keys sent earlier could miss the focused control. The callback has
    // to close the dialog, or the test hangs in the call that opened it.
    explicit DialogWatcher(std::function<void(BestOfDialog*)> whileOpen) : whileOpen_(std::move(whileOpen)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<BestOfDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || handled_ || !dialog->isActiveWindow()) return;
            // Set before the callback runs, so one watcher handles one dialog and later ticks
            // leave it alone.
            handled_ = true;
            whileOpen_(dialog);
        });
        timer_.start();
    }
    bool Seen() const { return handled_; }

private:
    std::function<void(BestOfDialog*)> whileOpen_;
    QTimer timer_;
    bool handled_ = false;
};

// Works on the real main form. The helpers type into it, read its cells back, and repeat the same
// search directly on the core, so that a test can compare the two.
class BestOfWindowTest : public WithBalanceFeature {
protected:
    static BestOfFeature& Feature() { return *FindBestOfFeature(*Form1); }
    static BalanceFeature& Balance() { return *FindBalanceFeature(*Form1); }

    // The option switched on with N through the dialog, by keys alone.
    static void ChooseBestOf(const QString& attempts, int threads = 0) {
        // Capturing by reference is sound here: the trigger below returns after the dialog has
        // closed, while the arguments are still alive.
        DialogWatcher watcher([&](BestOfDialog* dialog) {
            // Space toggles, so it is pressed just when the option is off. Settings outlast a
            // call, and a second call with an unconditional Space would switch the search off.
            if (!dialog->OnBox().isChecked()) QTest::keyClick(&dialog->OnBox(), Qt::Key_Space);
            // Tab can land on the attempts box because the option is on by now; while it is off
            // that box is disabled. The expectation below catches a change in the tab order before
            // digits go to the wrong control.
            QTest::keyClick(&dialog->OnBox(), Qt::Key_Tab);
            QWidget* box = QApplication::focusWidget();
            EXPECT_EQ(box, &dialog->AttemptsBox());
            // Selects the number already there, so that the typed digits replace it instead of
            // joining it.
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, attempts);
            // The thread count goes in through the box's setter, not by keys, which leaves the
            // focus on the attempts box for the Return that accepts the dialog.
            dialog->ThreadsBox().setValue(threads);
            QTest::keyClick(box, Qt::Key_Return);
        });
        Feature().Action()->trigger();
        EXPECT_TRUE(watcher.Seen());
    }

    // Returns when the run or search it started has ended, including any box or progress dialog
    // shown meanwhile, so callers look at the results straight after it.
    static void Click() { QTest::mouseClick(Form1->Button1, Qt::LeftButton); }

    // The grid's member cells, group by group: IDs then weights.
    static std::vector<std::string> GridGroups(std::int32_t groups, std::int32_t members) {
        // A group takes three rows, and the first of them (row % 3 == 0) is skipped, as is column
        // 0. With 2 groups of 3 members the rows read are 1, 2, 4 and 5, columns 1 to 3, giving 12
        // strings.
        std::vector<std::string> cells;
        for (std::int32_t row = 0; row < 3 * groups; ++row) {
            if (row % 3 == 0) continue;
            for (std::int32_t col = 1; col <= members; ++col) cells.push_back(Form1->StringGrid2->Cells(col, row));
        }
        return cells;
    }
    // Walks rows and columns in the same order as GridGroups, so that the two vectors can be
    // compared directly. A cell the core never wrote counts as an empty string, which keeps the
    // positions aligned.
    static std::vector<std::string> TableGroups(const testing_support::RecordingTable& table, std::int32_t groups,
                                                std::int32_t members) {
        std::vector<std::string> cells;
        for (std::int32_t row = 0; row < 3 * groups; ++row) {
            if (row % 3 == 0) continue;
            for (std::int32_t col = 1; col <= members; ++col) {
                const auto found = table.cells.find({col, row});
                cells.push_back(found != table.cells.end() ? found->second : std::string());
            }
        }
        return cells;
    }

    // n subjects with uneven weights typed into the window's boxes.
    static std::vector<std::string> FillWindow(int subjects, int groups, const std::string& tolerance) {
        // The exit handlers of the first two boxes are called by hand, after their text is set and
        // before the roster is filled, as if the user had left them. The tolerance box has no such
        // call here.
        Form1->Edit1->SetText(std::to_string(subjects));
        Form1->Edit1Exit(nullptr);
        Form1->Edit2->SetText(std::to_string(groups));
        Form1->Edit2Exit(nullptr);
        Form1->Edit3->SetText(tolerance);
        std::vector<std::string> ids, weights;
        for (int i = 1; i <= subjects; ++i) {
            ids.push_back(std::to_string(1000 + i));
            // Weights run from 150 to 250 and are the same on each run of the test: subject 1 gets
            // 187, subject 2 gets 224, subject 3 gets 160 (111 % 101 = 10). As 37 and 101 share no
            // factor, the first 101 subjects all differ; after that the weights repeat.
            weights.push_back(std::to_string(150 + (i * 37) % 101));
        }
        FillRoster(ids, weights);
        return weights;
    }

    // The same search by the core alone, from the window's roster.
    static std::optional<core::BestOfResult> CoreSearch(const std::string& attempts,
                                                        testing_support::RecordingTable& table,
                                                        std::vector<std::string>& messages,
                                                        const core::Design* design = nullptr) {
        // Starts at row 1, leaving out the grid's row 0, and copies the cells, so the search works
        // on its own roster and not on the grid.
        std::vector<core::RosterRow> rows;
        for (std::int32_t row = 1; row < Form1->StringGrid1->RowCount(); ++row) {
            rows.push_back({Form1->StringGrid1->Cells(0, row), Form1->StringGrid1->Cells(1, row)});
        }
        const core::MemoryRoster roster(std::move(rows));
        core::RunSinks sinks;
        sinks.message = [&](const std::string& text) { messages.push_back(text); };
        // Row selection and progress are dropped; messages are the one sink a test compares.
        sinks.selectRosterRow = [](std::int32_t) {};
        sinks.progress = [](const std::string&) {};
        // Seed 0 in a private source, so this search neither reads nor moves the process's seed. A
        // window search compared with it must therefore start from seed 0 too, unless a design
        // brings its own seed.
        core::RandomSource random(0);
        std::optional<core::BestOfResult> result;
        core::BestOfOptions options;
        options.attemptsText = attempts;
        // One thread gives the reference result; the window is then held to it whatever number of
        // threads it uses.
        options.control.threads = 1;
        // The search fills this local through the pointer. It stays empty when no attempt is
        // within the tolerance, and callers tell the two endings apart by that.
        options.result = &result;
        options.design = design;
        core::BestOfSearch(Form1->Edit3->Text(), Form1->Edit1->Text(), Form1->Edit2->Text(), roster, table, sinks,
                           random, options);
        return result;
    }
};

TEST_F(BestOfWindowTest, OffAtStartTheButtonRunsAsAlways) {
    QAction* action = ActionNamed("action.grouping.best-of");
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isChecked());
    EXPECT_FALSE(Feature().Settings().on);
    EXPECT_EQ(Feature().Settings().attemptsText, QStringLiteral("1000000"));
    // Right after the test options of the grouping menu.
    const QList<QAction*> items = qobject_cast<QMenu*>(action->parent())->actions();
    // An absent action would give -1 and a first one 0. The assertion stops at both, which keeps
    // the index at - 1 below within the list.
    const qsizetype at = items.indexOf(action);
    ASSERT_GT(at, 0);
    EXPECT_EQ(items[at - 1]->objectName(), QStringLiteral("action.grouping.decimal-weights"));

    FillWindow(8, 2, "0.05");
    Click();
    EXPECT_EQ(Status(), "第1次分组");
    ASSERT_NE(Balance().LatestRun(), nullptr);
    EXPECT_FALSE(Balance().LatestRun()->search.has_value());
}

TEST_F(BestOfWindowTest, TheDialogIsReachedAndWorkedByKeysAndNamesItsControls) {
    // The lambda only collects what it sees while the dialog is open; the judging waits until the
    // dialog has closed.
    std::vector<QString> tabOrder;
    QString attemptsName, threadsName, onName;
    bool attemptsEnabledWhileOff = true;
    DialogWatcher watcher([&](BestOfDialog* dialog) {
        const auto name = [](QWidget* widget) {
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
            return read != nullptr ? read->text(QAccessible::Name) : QString();
        };
        attemptsName = name(&dialog->AttemptsBox());
        threadsName = name(&dialog->ThreadsBox());
        onName = name(&dialog->OnBox());
        // Read before the Space below, because switching the option on enables the box.
        attemptsEnabledWhileOff = dialog->AttemptsBox().isEnabled();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // the check box has the focus
        // The name is noted before each Tab, so five rounds record five controls and the last Tab
        // moves on from the fifth.
        for (int i = 0; i < 5; ++i) {
            tabOrder.push_back(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Alt+N goes to the number of attempts, whatever has the focus; Enter
        // there accepts although Tab has passed 取消.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2500"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // 分组 by Alt+G, then 择优分组 by its letter.
    PopupWatcher menu([](QMenu* open) { QTest::keyClick(open, Qt::Key_B); });
    QTest::keyClick(Form1, Qt::Key_G, Qt::AltModifier);
    // The menu and the dialog are worked by timers, so the test waits for both signs: the dialog
    // was handled, and no modal window is left.
    ASSERT_TRUE(WaitFor([&] { return watcher.Seen() && QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(attemptsName, QStringLiteral("尝试次数"));
    EXPECT_EQ(threadsName, QStringLiteral("线程数"));
    EXPECT_TRUE(onName.startsWith(QStringLiteral("从多次尝试中选出最均衡的分组"))) << onName.toStdString();
    EXPECT_FALSE(attemptsEnabledWhileOff);
    EXPECT_EQ(tabOrder, (std::vector<QString>{QStringLiteral("best-of.on"), QStringLiteral("best-of.attempts"),
                                              QStringLiteral("best-of.threads"), QStringLiteral("best-of.ok"),
                                              QStringLiteral("best-of.cancel")}));
    EXPECT_TRUE(Feature().Settings().on);
    EXPECT_EQ(Feature().Settings().attemptsText, QStringLiteral("2500"));
    EXPECT_TRUE(Feature().Action()->isChecked());
    EXPECT_TRUE(Form1->Button1->accessibleDescription().contains(QStringLiteral("2500")));

    // Escape leaves everything as it was.
    DialogWatcher again([](BestOfDialog* dialog) {
        // Space changes the check box and Escape then abandons the change. The option was on
        // before, so a dialog that wrote its settings too early would leave it off.
        QTest::keyClick(&dialog->OnBox(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    Feature().Action()->trigger();
    ASSERT_TRUE(again.Seen());
    EXPECT_TRUE(Feature().Settings().on);
    EXPECT_TRUE(Feature().Action()->isChecked());
}

TEST_F(BestOfWindowTest, TheDialogRefusesANumberOfAttemptsOutsideItsLimitsAndStaysOpen) {
    struct Case {
        const char* typed;
    };
    // 0 and -5 lie below the range and 100000001 is one above it. 4294967297 is 2^32 + 1, which
    // would pass as 1 if it were cut to 32 bits. The others are not plain digits: an exponent, a
    // fraction, a Chinese numeral and nothing at all.
    for (const Case c : {Case{"0"}, Case{"-5"}, Case{"100000001"}, Case{"4294967297"}, Case{"1e6"}, Case{"12.5"},
                         Case{"十"}, Case{""}}) {
        SCOPED_TRACE(c.typed);
        // Must exist before the dialog opens, since it is what dismisses the refusal box while the
        // Return key below is still being handled.
        BoxWatcher boxes;
        bool stayedOpen = false;
        bool focusBack = false;
        DialogWatcher watcher([&](BestOfDialog* dialog) {
            // Each case starts with the option off, because the case before it was refused and
            // then abandoned; so a single Space switches it on.
            QTest::keyClick(&dialog->OnBox(), Qt::Key_Space);
            QLineEdit& box = dialog->AttemptsBox();
            box.setFocus(Qt::TabFocusReason);
            QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
            // Needed for the empty case: typing nothing over a selection would leave the old
            // number in the box, and it would be accepted.
            QTest::keyClick(&box, Qt::Key_Delete);
            ui_testing::TypeText(&box, QString::fromUtf8(c.typed));
            QTest::keyClick(&box, Qt::Key_Return);  // the box opens and is dismissed within
            stayedOpen = dialog->isVisible();
            // The focus comes back only once the dialog is active again after the refusal box,
            // which can take a few events.
            EXPECT_TRUE(WaitFor([&] { return box.hasFocus(); }));
            // The refused text should be wholly selected, so that the next digits typed replace
            // it.
            focusBack = box.hasFocus() && box.selectedText() == box.text();
            // Closes the dialog, without which the trigger below would not return. It also shows
            // that a refusal followed by Escape leaves the option off.
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        Feature().Action()->trigger();
        ASSERT_TRUE(watcher.Seen());
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{core::kMsgSearchAttemptsRefused});
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focusBack);
        EXPECT_FALSE(Feature().Settings().on);
        EXPECT_FALSE(Feature().Action()->isChecked());
    }
    // Within the limits, with blanks and leading zeros: on, and N as a number.
    ChooseBestOf(QStringLiteral(" 0100000000 "));
    EXPECT_TRUE(Feature().Settings().on);
    EXPECT_TRUE(Feature().Action()->isChecked());
    EXPECT_EQ(Feature().Settings().attemptsText, QStringLiteral("100000000"));
}

TEST_F(BestOfWindowTest, TheButtonShowsTheBestAttemptWithItsFiguresRecordAndAnnouncement) {
    FillWindow(12, 3, "0.05");
    testing_support::RecordingTable expectedTable;
    std::vector<std::string> coreMessages;
    // Computed once and used for both thread counts below: the same attempt must win however the
    // work is shared out.
    const std::optional<core::BestOfResult> expected = CoreSearch("5000", expectedTable, coreMessages);
    ASSERT_TRUE(expected.has_value());
    ASSERT_TRUE(coreMessages.empty());

    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        // Put back for each pass because a search moves the process's seed on to seedAfter;
        // without this the second pass would deal other attempts than the core did.
        core::ProcessRandom().SetSeed(0);
        ChooseBestOf(QStringLiteral("5000"), threads);
        BoxWatcher boxes;
        Click();
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(GridGroups(3, 4), TableGroups(expectedTable, 3, 4));
        EXPECT_EQ(core::ProcessRandom().Seed(), expected->summary.seedAfter);
        // bestIndex counts from 0 and the status from 1, so index 41 is shown as attempt 42.
        const std::string status = "5000次尝试中第" + std::to_string(expected->summary.bestIndex + 1) + "次最均衡";
        // rfind from position 0 that returns 0 is a test for a prefix; whatever follows it in the
        // status is left open.
        EXPECT_EQ(Status().rfind(status, 0), 0u) << Status();
        EXPECT_EQ(LastAnnouncement(*Form1), QString::fromStdString("分组完成：" + Status() + "，共3组"));

        const KeptRun* kept = Balance().LatestRun();
        ASSERT_NE(kept, nullptr);
        ASSERT_TRUE(kept->search.has_value());
        EXPECT_EQ(kept->search->bestIndex, expected->summary.bestIndex);
        // The picks are compared as well as the cells, since the kept run and not the grid is what
        // the figures view and the record work from.
        EXPECT_EQ(kept->outcome.picks, expected->outcome.picks);
        // The figures view names the attempt, its score and where it stands.
        QTest::keyClick(Form1, Qt::Key_T, Qt::ControlModifier);
        BalanceView* view = Balance().View();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitFor([view] { return view->isVisible(); }));
        const QString note = view->SearchNote();
        EXPECT_TRUE(
            note.startsWith(QStringLiteral("共5000次尝试中最均衡的是第%1次").arg(expected->summary.bestIndex + 1)))
            << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("，中位数在"))) << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("1%分位数在"))) << note.toStdString();
        // The view must be gone before the next pass, which needs the main window and then the
        // dialog to have the keyboard.
        QTest::keyClick(view, Qt::Key_Escape);
        ASSERT_TRUE(WaitFor([view] { return !view->isVisible(); }));
    }
    // Switched off again, the button runs as always and the figures say nothing of a search.
    BestOfSettings off = Feature().Settings();
    // Only the switch changes; N and the thread count stay in the settings. The next click must
    // give a plain run's status, which starts with 第, where a search's starts with N.
    off.on = false;
    Feature().SetSettings(off);
    core::ProcessRandom().SetSeed(0);
    Click();
    EXPECT_EQ(Status().rfind("第", 0), 0u) << Status();
    ASSERT_NE(Balance().LatestRun(), nullptr);
    EXPECT_FALSE(Balance().LatestRun()->search.has_value());
}

TEST_F(BestOfWindowTest, ASearchThatFindsNoneWithinTheToleranceNamesNAndLeavesTheClosestAttempt) {
    // A tolerance so small that none of the 300 attempts meets it, which the core search below
    // confirms before the window is tried.
    FillWindow(12, 3, "0.0000001");
    testing_support::RecordingTable expectedTable;
    std::vector<std::string> coreMessages;
    ASSERT_FALSE(CoreSearch("300", expectedTable, coreMessages).has_value());
    ASSERT_EQ(coreMessages, std::vector<std::string>{core::SearchFoundNoneMessage(300)});

    ChooseBestOf(QStringLiteral("300"));
    BoxWatcher boxes(Dismiss::Escape);
    Click();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{core::SearchFoundNoneMessage(300)});
    EXPECT_EQ(boxes.Texts().front().rfind("尝试300次分组", 0), 0u);
    // Although the search failed, its closest attempt is left in the grid, and it must be the same
    // one the core left in its table.
    EXPECT_EQ(GridGroups(3, 4), TableGroups(expectedTable, 3, 4));
    // A failed search is not kept as the latest run but still counts as one. The count is 1
    // because the core's own search did not go through the window.
    EXPECT_EQ(Balance().LatestRun(), nullptr);
    EXPECT_EQ(Balance().RunsSinceStart(), 1);
}

TEST_F(BestOfWindowTest, ARunTimeErrorEndsTheSearchAsItEndsTheRun) {
    // Every weight 0: the first attempt divides by a zero sum.
    Form1->Edit1->SetText("4");
    Form1->Edit1Exit(nullptr);
    Form1->Edit2->SetText("2");
    Form1->Edit2Exit(nullptr);
    FillRoster({"a", "b", "c", "d"}, {"0", "0", "0", "0"});
    std::vector<std::string> runBoxes, runCells;
    std::uint32_t runSeed = 0;
    {
        // First a plain run with the option off, whose box, cells and seed become the measure for
        // the search. The inner scope ends this watcher before the second one starts.
        BoxWatcher boxes;
        Click();
        runBoxes = boxes.Texts();
        runCells = GridGroups(2, 2);
        runSeed = core::ProcessRandom().Seed();
    }
    ASSERT_EQ(runBoxes.size(), 1u);
    // The search starts from seed 0 and an emptied grid. Otherwise cells left by the plain run
    // could pass for the search's own, and the seed would start from where that run stopped.
    core::ProcessRandom().SetSeed(0);
    Form1->StringGrid2->ClearShownCells();
    ChooseBestOf(QStringLiteral("1000"));
    BoxWatcher boxes;
    Click();
    EXPECT_EQ(boxes.Texts(), runBoxes);
    EXPECT_EQ(GridGroups(2, 2), runCells);
    EXPECT_EQ(core::ProcessRandom().Seed(), runSeed);
    EXPECT_EQ(Balance().LatestRun(), nullptr);
}

TEST_F(BestOfWindowTest, TheRunsChecksComeAfterNWithTheRunsMessagesAndRowChoice) {
    struct Case {
        const char* what;
        const char* total;
        const char* groups;
        int emptyWeightRow;  // 0: none
    };
    for (const Case c : {Case{"no group count", "6", "", 0}, Case{"total not a multiple", "7", "2", 0},
                         Case{"an empty weight", "6", "2", 4}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> seen[2];
        std::int32_t selected[2] = {};
        // Pass 0 is the plain run and pass 1 the search, on identical input. The run's results
        // serve as the expected ones, so no message text is repeated here.
        for (int search = 0; search < 2; ++search) {
            BestOfSettings settings = Feature().Settings();
            settings.on = search == 1;
            Feature().SetSettings(settings);
            // Fills in a valid window first and then overwrites the total and the group count
            // without calling their exit handlers, so that the bad values are still there when the
            // button is pressed.
            FillWindow(6, 2, "0.05");
            Form1->Edit1->SetText(c.total);
            Form1->Edit2->SetText(c.groups);
            if (c.emptyWeightRow > 0) Form1->StringGrid1->SetCells(1, c.emptyWeightRow, "");
            // Puts the selection on row 1, away from the faulty row 4, so that a jump to the empty
            // weight can be seen and nothing carries over from the pass before.
            Form1->StringGrid1->SetRow(1);
            BoxWatcher boxes;
            Click();
            seen[search] = boxes.Texts();
            selected[search] = Form1->StringGrid1->Row();
        }
        // Exactly one box is required of the plain run; otherwise two empty lists would compare
        // equal and prove nothing.
        ASSERT_EQ(seen[0].size(), 1u);
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_EQ(selected[1], selected[0]);
        if (c.emptyWeightRow > 0) {
            EXPECT_EQ(selected[1], c.emptyWeightRow);
        }
        EXPECT_EQ(Balance().LatestRun(), nullptr);
    }
}

enum class CancelBy { EscapeKey, ClickOnCancel };

TEST_F(BestOfWindowTest, ALongSearchShowsItsProgressAndACancelChangesNothing) {
    // 600 subjects in 6 groups make 100 members a group, the size passed to GridGroups below.
    FillWindow(600, 6, "0.05");
    Click();  // a run first: its groups and record must survive the cancelled search
    ASSERT_NE(Balance().LatestRun(), nullptr);
    const std::vector<std::string> cellsBefore = GridGroups(6, 100);
    const std::string statusBefore = Status();
    const std::uint32_t seedBefore = core::ProcessRandom().Seed();
    const std::vector<std::uint32_t> picksBefore = Balance().LatestRun()->outcome.picks;
    // The largest N allowed, on a single thread, so that the search is still going when the poll
    // below cancels it.
    ChooseBestOf(QStringLiteral("100000000"), 1);

    for (CancelBy how : {CancelBy::EscapeKey, CancelBy::ClickOnCancel}) {
        SCOPED_TRACE(how == CancelBy::EscapeKey ? "Escape" : "click");
        QString title, label, description;
        bool modal = false;
        bool cancelled = false;
        // Ticks of the window's own thread: the longest gap between two is
        // the longest the search held it (printed, not judged).
        QElapsedTimer sinceTick;
        qint64 longestHoldMs = 0;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The first tick only starts the clock. Later ones take the time since the previous
            // tick and restart it, so ticks at 0, 10 and 60 ms give a longest hold of 50 ms.
            if (sinceTick.isValid()) {
                longestHoldMs = std::max(longestHoldMs, sinceTick.restart());
            } else {
                sinceTick.start();
            }
            QProgressDialog* dialog = Feature().Waiter().ProgressDialog();
            // Acts once, and only on an active dialog. The tick above is measured before this
            // return, so the time after the cancel counts too.
            if (dialog == nullptr || cancelled || !dialog->isActiveWindow()) return;
            if (!dialog->labelText().contains(QStringLiteral("目前最好的分数：0"))) return;  // until a score shows
            title = dialog->windowTitle();
            label = dialog->labelText();
            description = dialog->accessibleDescription();
            modal = dialog->windowModality() != Qt::NonModal;
            cancelled = true;
            if (how == CancelBy::EscapeKey) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else {
                QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            }
        });
        poll.start();
        BoxWatcher boxes;
        // Blocks until the search has been cancelled, while the poll keeps firing inside it;
        // everything checked below is the state after the click has returned.
        Click();
        poll.stop();
        std::printf("[ figures  ] %s: longest hold of the window's thread during the search %lld ms\n",
                    how == CancelBy::EscapeKey ? "Escape" : "click", static_cast<long long>(longestHoldMs));
        ASSERT_TRUE(cancelled) << "no progress dialog";
        EXPECT_EQ(title, QStringLiteral("择优分组"));
        EXPECT_TRUE(label.startsWith(QStringLiteral("已尝试"))) << label.toStdString();
        EXPECT_TRUE(label.contains(QStringLiteral("共100000000次"))) << label.toStdString();
        EXPECT_TRUE(description.contains(QStringLiteral("Esc"))) << description.toStdString();
        EXPECT_TRUE(modal);
        EXPECT_TRUE(boxes.Texts().empty());
        // The waiter must have let go of its dialog and its work by the time the click returns, or
        // the second pass could meet the remains of the first.
        EXPECT_EQ(Feature().Waiter().ProgressDialog(), nullptr);
        EXPECT_FALSE(Feature().Waiter().Running());
        // Nothing of the search is kept.
        EXPECT_EQ(GridGroups(6, 100), cellsBefore);
        EXPECT_EQ(Status(), statusBefore);
        EXPECT_EQ(core::ProcessRandom().Seed(), seedBefore);
        ASSERT_NE(Balance().LatestRun(), nullptr);
        EXPECT_EQ(Balance().LatestRun()->outcome.picks, picksBefore);
        EXPECT_EQ(LastAnnouncement(*Form1), QString::fromUtf8(kSearchCancelledAnnouncement));
        // The window takes keys again.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Typing into a box shows that keys arrive again, which the absence of a modal window
        // alone does not. The tolerance is then set back, so both passes search under the same
        // one.
        TypeAndTab(Form1->Edit3, "0.06");
        EXPECT_EQ(Form1->Edit3->Text(), "0.06");
        Form1->Edit3->SetText("0.05");
    }
}

TEST_F(BestOfWindowTest, WithADesignTheSearchDealsTheDesignsAttemptsAndRecordsTheDesign) {
    FillWindow(12, 3, "0.05");
    core::Design design = FindDesignFeature(*Form1)->Design();
    // The core search and the window both get this design. Its typed seed fixes the attempts, so
    // the process's seed need not be set here.
    design.seed = {core::SeedSource::kTyped, 5};
    FindDesignFeature(*Form1)->SetDesign(design);
    // A null here would mean the design is not in force, and the button would run without it.
    ASSERT_NE(FindDesignFeature(*Form1)->RunDesign(), nullptr);
    testing_support::RecordingTable expectedTable;
    std::vector<std::string> coreMessages;
    const std::optional<core::BestOfResult> expected = CoreSearch("3000", expectedTable, coreMessages, &design);
    ASSERT_TRUE(expected.has_value());
    // The typed seed, not the process's: another allocation than without the design.
    testing_support::RecordingTable plainTable;
    ASSERT_TRUE(CoreSearch("3000", plainTable, coreMessages).has_value());
    // Guards the comparison further down: if both searches gave the same groups, matching them
    // would not show that the window had used the design.
    ASSERT_NE(TableGroups(expectedTable, 3, 4), TableGroups(plainTable, 3, 4));

    ChooseBestOf(QStringLiteral("3000"));
    BoxWatcher boxes;
    Click();
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(GridGroups(3, 4), TableGroups(expectedTable, 3, 4));
    ASSERT_NE(Balance().LatestRecord(), nullptr);
    EXPECT_TRUE(Balance().LatestRecord()->search.has_value());
    EXPECT_TRUE(Balance().LatestRecord()->design.has_value());
    EXPECT_EQ(Balance().LatestRun()->search->bestIndex, expected->summary.bestIndex);
}

// The boxes of the verification command as they open: the offer of the whole
// search answered by `wholeSearch` (Alt+F or Enter), any other box by Enter.
class VerificationBoxes {
public:
    // Like DialogWatcher it polls, as the verification command holds the test until its boxes are
    // closed, but it answers several boxes in a row and keeps their texts for checking afterwards.
    explicit VerificationBoxes(bool wholeSearch) : wholeSearch_(wholeSearch) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    std::vector<std::string> offers;  // the offer's text, each time it opened
    std::vector<std::string> lines;   // the other boxes' texts
    // Runs while the whole search's progress dialog is open.
    std::function<void(QWidget*)> whileProgress;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // A box stays the modal widget until it has closed, so the last one handled is passed
        // over; otherwise it could be recorded and answered twice.
        if (modal == nullptr || modal == handled_ || !modal->isActiveWindow()) return;
        // The progress dialog is not marked as handled, so the callback runs at each tick while it
        // is open and has to see for itself that it acts only once.
        if (modal->objectName() == QStringLiteral("dialog.verify-progress")) {
            if (whileProgress) whileProgress(modal);
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return;
        handled_ = box;
        if (box->objectName() == QStringLiteral("dialog.verify-whole-search")) {
            offers.push_back(box->text().toStdString());
            EXPECT_EQ(box->informativeText(), QString::fromUtf8(kWholeSearchOfferNote));
            // Alt+F accepts the whole search. Enter takes the default button, which is content
            // with the chosen attempt.
            if (wholeSearch_) {
                QTest::keyClick(box, Qt::Key_F, Qt::AltModifier);
            } else {
                QTest::keyClick(box, Qt::Key_Return);
            }
            return;
        }
        lines.push_back(box->text().toStdString());
        QTest::keyClick(box, Qt::Key_Return);
    }

    bool wholeSearch_;
    QTimer timer_;
    // Becomes null when the box is destroyed, so a later box that happens to get the same address
    // is not taken for the one already handled.
    QPointer<QWidget> handled_;
};

TEST_F(BestOfWindowTest, ASearchsRecordIsVerifiedOnItsChosenAttemptAndOnRequestInFull) {
    FillWindow(12, 3, "0.05");
    ChooseBestOf(QStringLiteral("20000"));
    Click();
    ASSERT_NE(Balance().LatestRecord(), nullptr);
    ASSERT_TRUE(Balance().LatestRecord()->search.has_value());
    const QString path = InFolder(QStringLiteral("search.json"));
    QString error;
    ASSERT_TRUE(Balance().WriteRecordFile(path, &error)) << error.toStdString();
    paths_.openPath = path;

    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole search" : "chosen attempt");
        // The shortcut needs the main window active, and after the dialogs of the previous step it
        // may take a moment to become so.
        ASSERT_TRUE(WaitFor([] { return QApplication::activeWindow() == Form1; }));
        VerificationBoxes boxes(whole);
        QTest::keyClick(Form1, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(boxes.offers.size(), 1u);
        EXPECT_EQ(boxes.offers.front().rfind("记录与重算结果一致", 0), 0u) << boxes.offers.front();
        // The offer's own text already reports the check of the chosen attempt. Declining it
        // therefore ends the command with no other box, while accepting brings one more, with the
        // result over all 20000 attempts.
        if (whole) {
            ASSERT_EQ(boxes.lines.size(), 1u);
            EXPECT_EQ(boxes.lines.front().rfind("记录与重算结果一致：完整重算了全部20000次尝试", 0), 0u)
                << boxes.lines.front();
        } else {
            // The front element is read only if the expectation fails, that is, when there is one
            // to show.
            EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    // A run's record gets no offer: its verification is whole already.
    BestOfSettings off = Feature().Settings();
    off.on = false;
    Feature().SetSettings(off);
    Click();
    // Overwrites the search's file with the plain run's record; openPath still points to it.
    ASSERT_TRUE(Balance().WriteRecordFile(path, &error)) << error.toStdString();
    ASSERT_TRUE(WaitFor([] { return QApplication::activeWindow() == Form1; }));
    VerificationBoxes boxes(true);
    QTest::keyClick(Form1, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(boxes.offers.empty());
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(boxes.lines.front().rfind("记录与重算结果一致", 0), 0u) << boxes.lines.front();
}

TEST_F(BestOfWindowTest, TheWholeSearchOfALongRecordShowsItsProgressAndIsCancelled) {
    // A genuine search of 600 subjects claimed as one of 10^8 attempts: its
    // chosen attempt deals again, the whole search would take minutes.
    FillWindow(600, 6, "0.05");
    ChooseBestOf(QStringLiteral("2000"));
    Click();
    ASSERT_NE(Balance().LatestRecord(), nullptr);
    // A copy to alter; the record the window holds stays as it was.
    core::BestOfResult claimed = run_record::SearchResultOf(*Balance().LatestRecord());
    // With 2000 attempts made, 100000000 - 2000 = 99998000 are to be added.
    const std::uint32_t more = core::kMaxSearchAttempts - claimed.summary.attempts;
    // The added attempts enter the histogram with a very poor score and are counted as failures
    // below, so the totals still agree with the claimed N and the chosen attempt remains the best.
    for (std::uint32_t i = 0; i < more; ++i) claimed.summary.histogram.Add(1e6);
    claimed.summary.attempts = core::kMaxSearchAttempts;
    claimed.outcome.parameters.attempts = static_cast<std::int32_t>(core::kMaxSearchAttempts);
    claimed.outcome.parameters.failures += static_cast<std::int32_t>(more);
    const run_record::RunRecord& made = *Balance().LatestRecord();
    // Builds a new record from the altered result, with its own hash function, and keeps the date,
    // program version and run number of the real one.
    const run_record::RunRecord forged = run_record::MakeSearchRecord(
        claimed, {made.dateTime, made.programVersion, made.runNumber}, &testing_support::QtSha256);
    const QString path = InFolder(QStringLiteral("long.json"));
    run_record::SaveRecordFile(QFile::encodeName(path).toStdString(), forged);
    paths_.openPath = path;

    VerificationBoxes boxes(true);
    QString label;
    boxes.whileProgress = [&](QWidget* dialog) {
        auto* progress = qobject_cast<QProgressDialog*>(dialog);
        // Waits for a value of at least 1, so that the cancel comes when the search is really
        // under way. The label, once filled, marks the work as done for the ticks that follow.
        if (progress == nullptr || progress->value() < 1 || !label.isEmpty()) return;
        label = progress->labelText();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    };
    QTest::keyClick(Form1, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(boxes.offers.size(), 1u);
    EXPECT_FALSE(label.isEmpty()) << "no progress";
    EXPECT_TRUE(label.contains(QStringLiteral("记录为100000000次"))) << label.toStdString();
    // A cancelled check must end in this one message, with no verdict on the record beside it.
    EXPECT_EQ(boxes.lines, std::vector<std::string>{run_record::kVerificationCancelled});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
