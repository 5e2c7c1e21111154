// A verification watched from another thread: it reports the attempts as it
// makes them and stops between two attempts once cancelled, saying so.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "record_fixture.h"
#include "run_record/verify_record.h"
#include "tests/support/made_records.h"

namespace {

using record_testing::kSha256;

// 600 subjects whose weights sum to an odd number: at tolerance 0 no attempt
// passes, so the recomputation makes every one of the 100001 attempts.
run_record::RunRecord LongestRun() {
    std::vector<std::string> weights(600, "200");
    weights[0] = "201";
    return testing_support::LongestRunForgery(
        record_testing::RecordOfRun({"0.05", "600", "2"}, testing_support::NumberedRoster(weights)), kSha256);
}

TEST(VerifyCancel, ACancelBeforeTheStartRecomputesNothing) {
    const auto record = LongestRun();
    std::atomic<std::int32_t> made{0}, recorded{0};
    const std::atomic<bool> cancel{true};
    const auto verification = run_record::VerifyRecord(record, {&made, &recorded, &cancel});
    EXPECT_TRUE(verification.cancelled);
    EXPECT_FALSE(verification.matches);
    EXPECT_EQ(verification.line, "核对已取消，没有得出结论。");
    EXPECT_EQ(made.load(), 0);
    EXPECT_EQ(recorded.load(), core::kMaxFailedAttempts + 1);
}

TEST(VerifyCancel, ACancelFromAnotherThreadStopsBetweenTwoAttempts) {
    const auto record = LongestRun();
    std::atomic<std::int32_t> made{0}, recorded{0};
    std::atomic<bool> cancel{false};
    run_record::Verification verification;
    std::int32_t madeWhenCancelled = 0;
    std::atomic<bool> ended{false};
    std::thread verifying([&] {
        verification = run_record::VerifyRecord(record, {&made, &recorded, &cancel});
        ended.store(true);
    });
    while (made.load() < 1000 && !ended.load()) std::this_thread::yield();
    madeWhenCancelled = made.load();
    cancel.store(true);
    verifying.join();
    EXPECT_TRUE(verification.cancelled);
    EXPECT_EQ(verification.line, "核对已取消，没有得出结论。");
    EXPECT_GE(made.load(), madeWhenCancelled);
    EXPECT_LT(made.load(), core::kMaxFailedAttempts + 1);  // far from the end

    // Not cancelled: to the verdict, every attempt reported, nothing said of a cancel.
    const auto whole = run_record::VerifyRecord(record, {&made, &recorded, nullptr});
    EXPECT_FALSE(whole.cancelled);
    EXPECT_EQ(made.load(), core::kMaxFailedAttempts + 1);
    EXPECT_NE(whole.line, "核对已取消，没有得出结论。");
}

}  // namespace
