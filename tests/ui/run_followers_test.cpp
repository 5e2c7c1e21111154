// Features beside the window follow its grouping command: each adds its part
// of the run's options and hears how every run ended, in the order they were
// attached, until the feature goes.

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "box_watcher.h"
#include "featured_form_fixture.h"
#include "ui/balance/balance_feature.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FeaturedFormTest;
using ui_testing::WaitFor;
using Texts = std::vector<std::string>;

class RunFollowersTest : public FeaturedFormTest {
protected:
    // Adds a listener owned by `owner` that writes what it heard into log_.
    void Follow(QObject& owner, const std::string& name) {
        Form1->RunFollowers.AddListener(owner, [this, name](const std::optional<core::GroupingOutcome>& outcome) {
            const BalanceFeature* balance = FindBalanceFeature(*Form1);
            std::string heard = name + ":";
            heard += outcome ? std::to_string(outcome->parameters.groupCount) + " groups" : "nothing";
            // Attached before every test listener, the figures feature has heard the run already.
            if (balance->RunsSinceStart() != runsClicked_) heard += " before the figures feature";
            // Heard before any box of the run opens.
            if (QApplication::activeModalWidget() != nullptr) heard += " while a box is open";
            log_.push_back(heard);
        });
    }

    void ClickGroupingButton() {
        ++runsClicked_;
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    }

    void FourSubjectsInto(const char* groups) {
        Form1->Edit1->SetText("4");
        Form1->Edit2->SetText(groups);
        Form1->Edit3->SetText("0.05");
        FillRoster({"1", "2", "3", "4"}, {"100", "100", "100", "100"});
    }

    Texts log_;
    std::int64_t runsClicked_ = 0;
};

TEST_F(RunFollowersTest, EveryListenerHearsEveryRunInTheOrderAttachedUntilItsFeatureGoes) {
    auto first = std::make_unique<QObject>();
    QObject second;
    Follow(*first, "first");
    Follow(second, "second");
    BoxWatcher watcher;

    FourSubjectsInto("2");
    ClickGroupingButton();
    EXPECT_EQ(log_, (Texts{"first:2 groups", "second:2 groups"}));
    EXPECT_NE(FindBalanceFeature(*Form1)->LatestRun(), nullptr);

    first.reset();
    FourSubjectsInto("0");  // ends with the message asking for a group count
    ClickGroupingButton();
    EXPECT_EQ(watcher.Texts(), Texts{core::kMsgEnterGroupCount});
    EXPECT_EQ(log_, (Texts{"first:2 groups", "second:2 groups", "second:nothing"}));
    EXPECT_EQ(FindBalanceFeature(*Form1)->LatestRun(), nullptr);
}

TEST_F(RunFollowersTest, ARunEndingWithAnErrorIsHeardBeforeTheErrorBoxOpens) {
    QObject owner;
    Follow(owner, "listener");
    BoxWatcher watcher;
    FourSubjectsInto("-2");
    Form1->Button1->setFocus();
    ASSERT_TRUE(WaitFor([] { return Form1->Button1->hasFocus(); }));
    ++runsClicked_;
    QTest::keyClick(Form1->Button1, Qt::Key_Space);
    EXPECT_EQ(watcher.Texts(), Texts{"Range check error."});
    EXPECT_EQ(log_, Texts{"listener:nothing"});
}

// A part added after the figures feature's sets what it decides over the
// feature's choice: here the weights counted with their decimals, which
// refuse a weight not read whole.
TEST_F(RunFollowersTest, OptionsPartsApplyInTheOrderAttachedAndGoWithTheirFeature) {
    auto owner = std::make_unique<QObject>();
    Form1->RunFollowers.AddOptionsPart(
        *owner, [](core::RunOptions& options) { options.weights = core::WeightReading::kDecimal; });
    ASSERT_FALSE(FindBalanceFeature(*Form1)->DecimalWeightsOption()->isChecked());
    BoxWatcher watcher;
    FourSubjectsInto("2");
    FillRoster({"1", "2", "3", "4"}, {"20", "20", "20.5g", "20"});
    ClickGroupingButton();
    EXPECT_EQ(watcher.Texts(), Texts{core::NotADecimalWeightMessage(3)});

    owner.reset();
    ClickGroupingButton();  // counted as whole numbers again: "20.5g" counts 20
    EXPECT_EQ(watcher.Texts(), Texts{core::NotADecimalWeightMessage(3)});
    EXPECT_EQ(Status(), "第1次分组");
}

}  // namespace
