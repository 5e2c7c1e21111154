// The grouping button: the exit handler of the box being left runs first, the
// run reads the boxes and the roster, writes the result grid and the status
// bar, and reports through the message box, the roster row and the error box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "box_watcher.h"
#include "form_fixture.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FormTest;
using ui_testing::WaitFor;

// Calls back when a message box is about to show.
class ShowSpy : public QObject {
public:
    explicit ShowSpy(std::function<void()> onShow) : onShow_(std::move(onShow)) { qApp->installEventFilter(this); }
    ~ShowSpy() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched) != nullptr) onShow_();
        return false;
    }

private:
    std::function<void()> onShow_;
};

class GroupingCommandTest : public FormTest {
protected:
    // Clicks a roster cell and types its text, as a user fills the roster.
    static void TypeIntoRoster(std::int32_t col, std::int32_t row, const QString& text) {
        TStringGrid* roster = Form1->StringGrid1;
        const QModelIndex cell = roster->model()->index(row - 1, col);
        roster->scrollTo(cell);
        QTest::mouseClick(roster->viewport(), Qt::LeftButton, {}, roster->visualRect(cell).center());
        ASSERT_EQ(roster->Row(), row);
        ASSERT_EQ(roster->Col(), col);
        QTest::keyClicks(roster->CellEditor(), text);
    }

    static std::vector<std::string> ResultRow(std::int32_t row, std::int32_t members) {
        std::vector<std::string> texts;
        for (std::int32_t c = 1; c <= members; ++c) texts.push_back(Form1->StringGrid2->Cells(c, row));
        return texts;
    }

    static void ClickGroupingButton() { QTest::mouseClick(Form1->Button1, Qt::LeftButton); }

    using Texts = std::vector<std::string>;
};

TEST_F(GroupingCommandTest, AWholeRunFromTypedInputToTheResultGridAndStatusText) {
    TypeAndTab(Form1->Edit1, "6");
    TypeAndTab(Form1->Edit2, "2");
    const char* weights[] = {"180", "220", "200", "200", "210", "190"};
    for (int r = 1; r <= 6; ++r) {
        TypeIntoRoster(0, r, QString::number(r));
        TypeIntoRoster(1, r, weights[r - 1]);
    }
    BoxWatcher watcher;
    ClickGroupingButton();
    EXPECT_TRUE(watcher.Boxes().empty());
    EXPECT_EQ(Form1->StringGrid2->ColCount(), 4);
    EXPECT_EQ(ResultRow(1, 3), (Texts{"6", "2", "3"}));
    EXPECT_EQ(ResultRow(2, 3), (Texts{"190", "220", "200"}));
    EXPECT_EQ(ResultRow(4, 3), (Texts{"1", "4", "5"}));
    EXPECT_EQ(ResultRow(5, 3), (Texts{"180", "200", "210"}));
    EXPECT_EQ(Form1->StringGrid2->Cells(0, 3), "2组:");
    EXPECT_EQ(Status(), "第1次分组");
    EXPECT_EQ(Form1->StatusBar1->Panel(0)->Text(), "提示");
    EXPECT_TRUE(Form1->Button1->hasFocus());
    EXPECT_TRUE(Form1->Button1->isEnabled());
    // Added columns are as wide as the others.
    EXPECT_EQ(Form1->StringGrid2->ColWidth(3), 40);
}

TEST_F(GroupingCommandTest, TheGroupCountBoxIsLeftBeforeTheRunStartsAndTheRunFillsItsRows) {
    TypeAndTab(Form1->Edit1, "6");
    FillRoster({"1", "2", "3", "4", "5", "6"}, {"180", "220", "200", "200", "210", "190"});
    Form1->Edit2->setFocus();
    ASSERT_TRUE(WaitFor([] { return Form1->Edit2->hasFocus(); }));
    QTest::keyClicks(Form1->Edit2, "2");
    ClickGroupingButton();
    // Had the exit handler run after the run, it would have wiped the members.
    ASSERT_EQ(Form1->StringGrid2->RowCount(), 6);
    EXPECT_EQ(Form1->StringGrid2->Cells(0, 0), "1组:");
    EXPECT_EQ(Form1->StringGrid2->Cells(0, 5), "体重");
    EXPECT_EQ(ResultRow(1, 3), (Texts{"6", "2", "3"}));
    EXPECT_EQ(Status(), "第1次分组");
}

TEST_F(GroupingCommandTest, AWeightStillBeingTypedIsReadAsItStands) {
    TypeAndTab(Form1->Edit1, "2");
    TypeAndTab(Form1->Edit2, "1");
    FillRoster({"A", "B"}, {"10", "20"});
    TypeIntoRoster(1, 2, "7");  // the editor selected "20": typing replaces it
    ASSERT_TRUE(Form1->StringGrid1->CellEditor()->hasFocus());
    ClickGroupingButton();
    const Texts weights = ResultRow(2, 2);
    EXPECT_TRUE(weights == (Texts{"10", "7"}) || weights == (Texts{"7", "10"})) << weights[0] << "," << weights[1];
}

TEST_F(GroupingCommandTest, EnterAndSpaceOnTheButtonStartARunEnterInABoxAndEscapeNever) {
    // Without a group count every run ends with its message at once.
    BoxWatcher watcher;
    QTest::keyClicks(Form1->Edit2, "");
    Form1->Edit2->setFocus();
    ASSERT_TRUE(WaitFor([] { return Form1->Edit2->hasFocus(); }));
    QTest::keyClicks(Form1->Edit2, "3");
    QTest::keyClick(Form1->Edit2, Qt::Key_Return);
    QTest::keyClick(Form1->Edit2, Qt::Key_Escape);
    EXPECT_TRUE(watcher.Boxes().empty());
    EXPECT_EQ(Form1->StringGrid2->RowCount(), 2);  // and no exit handler ran
    QTest::keyClick(Form1->Edit2, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Form1->Edit2, Qt::Key_Delete);

    Form1->Button1->setFocus();
    ASSERT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
    QTest::keyClick(Form1->Button1, Qt::Key_Escape);
    EXPECT_TRUE(watcher.Boxes().empty());
    QTest::keyClick(Form1->Button1, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
    QTest::keyClick(Form1->Button1, Qt::Key_Space);
    ASSERT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
    QTest::keyClick(Form1->Button1, Qt::Key_Enter);
    EXPECT_EQ(watcher.Texts(), (Texts{"请输入分组数", "请输入分组数", "请输入分组数"}));
}

TEST_F(GroupingCommandTest, AnEmptyWeightSelectsItsRowInTheCurrentColumnAndLeavesTheFocusOnTheButton) {
    TypeAndTab(Form1->Edit1, "30");
    TypeAndTab(Form1->Edit2, "2");
    std::vector<std::string> ids, weights;
    for (int r = 1; r <= 30; ++r) {
        ids.push_back(std::to_string(r));
        weights.push_back(r == 25 ? " " : "100");
    }
    FillRoster(ids, weights);
    Form1->StringGrid1->SetRow(2);
    BoxWatcher watcher;
    ClickGroupingButton();
    ASSERT_EQ(watcher.Texts(), Texts{"体重不能为空!"});
    TStringGrid* roster = Form1->StringGrid1;
    EXPECT_EQ(roster->Row(), 25);
    EXPECT_EQ(roster->Col(), 0);  // the ID column: the column is kept
    EXPECT_TRUE(roster->viewport()->rect().contains(roster->visualRect(roster->model()->index(24, 0))));
    EXPECT_EQ(roster->CellEditor()->selectedText(), QString("25"));
    EXPECT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
    // A desktop activates the window again only after the box has gone and
    // the roster has moved; the editor still shows its text selected then.
    {
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    }
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    QApplication::processEvents();
    EXPECT_EQ(roster->CellEditor()->selectedText(), QString("25"));
    EXPECT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
    EXPECT_EQ(Form1->StringGrid2->ColCount(), 16);  // set before the roster was checked

    // Again: the same message, and the roster does not move.
    const int scroll = roster->verticalScrollBar()->value();
    QTest::keyClick(Form1->Button1, Qt::Key_Return);
    EXPECT_EQ(watcher.Texts(), (Texts{"体重不能为空!", "体重不能为空!"}));
    EXPECT_EQ(roster->Row(), 25);
    EXPECT_EQ(roster->verticalScrollBar()->value(), scroll);
}

TEST_F(GroupingCommandTest, ErrorsThatStopARunAreShownInTheErrorBoxAndTheNextRunStartsAfresh) {
    TypeAndTab(Form1->Edit1, "4");
    TypeAndTab(Form1->Edit2, "2");
    FillRoster({"1", "2", "3", "4"}, {"0", "0", "0", "0"});
    Form1->StatusBar1->Panel(1)->SetText("before");
    BoxWatcher watcher;
    ClickGroupingButton();
    ASSERT_EQ(watcher.Texts(), Texts{"Invalid floating point operation."});
    EXPECT_EQ(watcher.Boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(Status(), "before");
    EXPECT_NE(Form1->StringGrid2->Cells(1, 1), "");  // the first attempt's allocation stays

    FillRoster({"1", "2", "3", "4"}, {"100", "100", "100", "100"});
    ClickGroupingButton();
    EXPECT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(Status(), "第1次分组");
}

TEST_F(GroupingCommandTest, ANegativeGroupCountOrAnOverflowingToleranceStopsTheRunBeforeAnyMessage) {
    const struct {
        const char* groups;
        const char* tolerance;
        const char* error;
    } cases[] = {
        {"-2", "0.05", "Range check error."},
        {"2", "1e400", "Floating point overflow."},
        {"268435456", "0.05", "Range check error."},
    };
    for (const auto& c : cases) {
        Form1->Edit1->SetText("4");
        Form1->Edit2->SetText(c.groups);  // set without leaving the box
        Form1->Edit3->SetText(c.tolerance);
        Form1->Button1->setFocus();
        ASSERT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
        BoxWatcher watcher;
        QTest::keyClick(Form1->Button1, Qt::Key_Space);
        EXPECT_EQ(watcher.Texts(), Texts{c.error}) << c.groups << " " << c.tolerance;
        EXPECT_EQ(Form1->StringGrid2->ColCount(), 5);
        EXPECT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
    }
}

TEST_F(GroupingCommandTest, TheLargestBoxValuesStayWithinWhatTheGridsHold) {
    TypeAndTab(Form1->Edit1, "10000");
    TypeAndTab(Form1->Edit2, "10000");
    EXPECT_EQ(Form1->StringGrid1->RowCount(), 10001);
    EXPECT_EQ(Form1->StringGrid2->RowCount(), 30000);
    EXPECT_EQ(Form1->StringGrid2->Cells(0, 29997), "10000组:");
    // A total the roster was never sized for still reaches the run, which
    // asks for more result columns than a grid holds.
    Form1->Edit1->SetText("2147483647");
    Form1->Edit2->SetText("1");
    BoxWatcher watcher;
    Form1->Button1->setFocus();
    ASSERT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
    QTest::keyClick(Form1->Button1, Qt::Key_Space);
    EXPECT_EQ(watcher.Texts(), Texts{"编号不能为空!"});
    EXPECT_EQ(Form1->StringGrid2->ColCount(), TStringGrid::kMaxCount);
}

TEST_F(GroupingCommandTest, APressDuringWhichTheLeftBoxShowsAMessageEndsWithoutAClick) {
    Form1->Edit3->setFocus();
    ASSERT_TRUE(WaitFor([] { return Form1->Edit3->hasFocus(); }));
    QTest::keyClick(Form1->Edit3, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Form1->Edit3, "1.5");
    BoxWatcher watcher;
    ClickGroupingButton();
    EXPECT_EQ(watcher.Texts(), Texts{"误差不能＞1!"});
    EXPECT_FALSE(Form1->Button1->isDown());
    EXPECT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
    ClickGroupingButton();  // the next press is a click: the run reports the missing group count
    EXPECT_EQ(watcher.Texts(), (Texts{"误差不能＞1!", "请输入分组数"}));
}

TEST_F(GroupingCommandTest, TheRunThatGivesUpShowsTheLastCountBeforeItsMessage) {
    TypeAndTab(Form1->Edit1, "6");
    TypeAndTab(Form1->Edit2, "2");
    FillRoster({"1", "2", "3", "4", "5", "6"}, {"150", "250", "150", "250", "150", "250"});
    BoxWatcher watcher;
    // Taken as the box shows, before its event loop could paint anything.
    std::string shownWhileOpen;
    std::string panelWhileOpen;
    ShowSpy spy([&] {
        shownWhileOpen = Form1->StatusBar1->PaintedText(1);
        panelWhileOpen = Status();
    });
    const int paintsBefore = Form1->StatusBar1->PaintCount();
    ClickGroupingButton();
    ASSERT_EQ(watcher.Texts(), Texts{"分组超过100000次，没有满足指定误差范围内的分组！请增大误差范围或调整体重值。!"});
    EXPECT_EQ(panelWhileOpen, "第100001次分组");
    EXPECT_EQ(shownWhileOpen, "第100001次分组");
    // Painted once per frame at most, not once per attempt.
    EXPECT_LT(Form1->StatusBar1->PaintCount() - paintsBefore, 20000);
    EXPECT_EQ(ResultRow(1, 3), (Texts{"4", "2", "5"}));
    EXPECT_EQ(ResultRow(4, 3), (Texts{"6", "1", "3"}));
}

// The view (and through it a screen reader) hears of the cells a run writes
// as one block: before the run's message box opens, so that the grid behind
// the box shows them, and by the time a passing run's click returns.
TEST_F(GroupingCommandTest, TheResultGridHearsOfTheRunsCellsAsOneBlockBeforeAnyMessage) {
    struct Case {
        const char* name;
        std::vector<std::string> weights;
        bool endsWithMessage;
    };
    const Case cases[] = {
        {"gives up at the limit", {"150", "250", "150", "250", "150", "250"}, true},
        {"passes", {"180", "220", "200", "200", "210", "190"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypeAndTab(Form1->Edit1, "6");
        TypeAndTab(Form1->Edit2, "2");
        FillRoster({"1", "2", "3", "4", "5", "6"}, c.weights);
        QAbstractItemModel* model = Form1->StringGrid2->model();
        std::vector<std::pair<QModelIndex, QModelIndex>> heard;
        const QMetaObject::Connection listening =
            QObject::connect(model, &QAbstractItemModel::dataChanged,
                             [&heard](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                 heard.emplace_back(topLeft, bottomRight);
                             });
        auto heardOf = [&heard](std::int32_t col, std::int32_t row) {
            for (const auto& [topLeft, bottomRight] : heard) {
                if (topLeft.row() <= row && row <= bottomRight.row() && topLeft.column() <= col &&
                    col <= bottomRight.column())
                    return true;
            }
            return false;
        };
        BoxWatcher watcher;
        std::size_t noticesBeforeBox = 0;
        bool everyCellHeardBeforeBox = false;
        ShowSpy spy([&] {
            noticesBeforeBox = heard.size();
            everyCellHeardBeforeBox = true;
            for (std::int32_t row : {1, 2, 4, 5}) {
                for (std::int32_t col = 1; col <= 3; ++col) everyCellHeardBeforeBox &= heardOf(col, row);
            }
        });
        ClickGroupingButton();
        QObject::disconnect(listening);
        EXPECT_EQ(watcher.Boxes().size(), c.endsWithMessage ? 1u : 0u);
        if (c.endsWithMessage) {
            EXPECT_TRUE(everyCellHeardBeforeBox);
            EXPECT_EQ(noticesBeforeBox, 1u);
        }
        for (std::int32_t row : {1, 2, 4, 5}) {
            for (std::int32_t col = 1; col <= 3; ++col) EXPECT_TRUE(heardOf(col, row)) << col << "," << row;
            EXPECT_EQ(ResultRow(row, 3).size(), 3u);
        }
        EXPECT_EQ(heard.size(), 1u);  // one block, not a notice per cell
    }
}

}  // namespace
