// Hostile input through the real window, one test per case of the table in
// hostile_cases.cpp: each ends as described (the result, a message or the
// error box), leaves every box and roster cell byte for byte as entered, and
// a small ordinary run succeeds afterwards.

#include <gtest/gtest.h>

#include "featured_form_fixture.h"
#include "hostile_cases.h"

namespace {

class HostileInput : public ui_testing::FeaturedFormTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(HostileInput, EndsAsDescribedKeepsEveryTextAndLeavesTheWindowUsable) {
    const hostile::Case& c = hostile::Cases()[GetParam()];
    const hostile::Outcome outcome = hostile::Run(c);

    std::string seen;
    for (const hostile::SeenBox& box : outcome.boxes) seen += "[" + box.text + "] ";
    ASSERT_EQ(outcome.boxes.size(), c.boxes.size()) << seen;
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
        EXPECT_TRUE(hostile::BoxMatches(outcome.boxes[i].text, c.boxes[i])) << seen;
        EXPECT_EQ(outcome.boxes[i].error, hostile::IsErrorBoxText(c.boxes[i])) << outcome.boxes[i].text;
    }
    EXPECT_STREQ(hostile::EndingName(outcome.ending), hostile::EndingName(c.ending));
    EXPECT_TRUE(outcome.mismatches.empty())
        << outcome.mismatches.size()
        << " texts differ, first: " << (outcome.mismatches.empty() ? "" : outcome.mismatches.front());
    EXPECT_EQ(outcome.checkFailure, "");
    EXPECT_EQ(outcome.afterwards, "");
    EXPECT_TRUE(outcome.stuck.empty()) << outcome.stuck.front();
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::Range<std::size_t>(0, hostile::Cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                             return hostile::Cases()[param.param].name;
                         });

}  // namespace
