// The start-up benchmark's report of the first paint: written once, after the
// window has been painted, and only to a descriptor that the variable names
// properly.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "form_fixture.h"
#include "ui/platform/first_paint_probe.h"

namespace {

using ui_testing::WaitFor;

std::string ReadAvailable(int fd) {
    std::string text;
    char buffer[64];
    pollfd entry{fd, POLLIN, 0};
    while (::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

class FirstPaintProbeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0); }
    void TearDown() override {
        ::unsetenv("GROUPING_FIRST_PAINT_FD");
        ::close(fds_[0]);
        if (::fcntl(fds_[1], F_GETFD) >= 0) ::close(fds_[1]);
    }
    int fds_[2] = {-1, -1};
};

TEST_F(FirstPaintProbeTest, ReportsOnceAfterTheFirstPaintAndClosesTheDescriptor) {
    ::setenv("GROUPING_FIRST_PAINT_FD", std::to_string(fds_[1]).c_str(), 1);
    QWidget window;
    window.resize(200, 100);
    ReportFirstPaintWhenAsked(&window);
    EXPECT_EQ(ReadAvailable(fds_[0]), "");  // nothing before the window is painted
    window.show();
    std::string report;
    EXPECT_TRUE(WaitFor([&] {
        report += ReadAvailable(fds_[0]);
        return !report.empty();
    }));
    EXPECT_EQ(report, "painted\n");
    EXPECT_TRUE(WaitFor([&] { return ::fcntl(fds_[1], F_GETFD) < 0; }));  // closed after the report
    window.repaint();
    EXPECT_EQ(ReadAvailable(fds_[0]), "");
}

TEST_F(FirstPaintProbeTest, IgnoresAVariableThatNamesNoUsableDescriptor) {
    for (const std::string& value : {std::string("abc"), std::to_string(fds_[1]) + "x", std::string("2"),
                                     std::string("-1"), std::string(""), std::string("99999")}) {
        ::setenv("GROUPING_FIRST_PAINT_FD", value.c_str(), 1);
        QWidget window;
        ReportFirstPaintWhenAsked(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        QCoreApplication::processEvents();  // runs what a report would have queued
        EXPECT_EQ(ReadAvailable(fds_[0]), "") << value;
        EXPECT_GE(::fcntl(fds_[1], F_GETFD), 0) << value;  // the unnamed descriptor stays open
    }
}

}  // namespace
