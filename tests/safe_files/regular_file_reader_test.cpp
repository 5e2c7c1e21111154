/*
 * Checks that a regular file is read whole up to a byte limit, that other things are refused with
 * a reason in words, and that no system error is described by a number alone. The tests build real
 * files, links, pipes and sockets in the fixture's temporary folder, hand their paths to the
 * reader and compare either the bytes returned or the problem and text of the FileError thrown.
 * The last test needs no folder and asks for the reasons directly.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <string>

#include "safe_files/file_error.h"
#include "safe_files/regular_file_reader.h"
#include "tests/safe_files/scratch_folder.h"

namespace {

using safe_files::FileError;
using safe_files::FileProblem;

class RegularFileReaderTest : public safe_files_testing::ScratchFolder {};

TEST_F(RegularFileReaderTest, ReadsAFileWholeAlsoThroughALink) {
    Put(PathOf("名单.csv"), std::string(200000, 'r') + "end");
    ASSERT_EQ(::symlink("名单.csv", PathOf("link.csv").c_str()), 0);
    EXPECT_EQ(safe_files::ReadRegularFile(PathOf("link.csv"), 1 << 20), std::string(200000, 'r') + "end");
    // The file holds 200000 + 3 = 200003 bytes, so a limit equal to the size still passes and a
    // limit one byte lower must throw.
    EXPECT_EQ(safe_files::ReadRegularFile(PathOf("名单.csv"), 200003).size(), 200003u);
    try {
        safe_files::ReadRegularFile(PathOf("名单.csv"), 200002);
        ADD_FAILURE() << "read past the limit";
    } catch (const FileError& e) {
        EXPECT_EQ(e.problem(), FileProblem::kTooLarge);
        EXPECT_EQ(e.limit(), 200002u);
    }
}

// Refused before anything is read: a pipe without a writer does not block,
// one with a writer is not read, a device is not read.
TEST_F(RegularFileReaderTest, WhatIsNotARegularFileIsRefusedSayingWhatItIs) {
    std::filesystem::create_directory(dir_ / "folder");
    ASSERT_EQ(::mkfifo(PathOf("idle-pipe").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(PathOf("busy-pipe").c_str(), 0644), 0);
    // Opening for both reading and writing lets one descriptor succeed with no other end open,
    // fill the pipe and later count what is left; non-blocking keeps that later read from hanging
    // if the pipe were empty.
    const int writer = ::open(PathOf("busy-pipe").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "data", 4), 4);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = PathOf("socket");
    socketPath.copy(address.sun_path, std::min(socketPath.size(), sizeof address.sun_path - 1));
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::symlink("self", PathOf("self").c_str()), 0);
    Put(PathOf("file"), "x");

    const struct {
        std::string path;
        FileProblem problem;
        std::string reason;
    } cases[] = {
        {PathOf("folder"), FileProblem::kSystemError, "这是一个文件夹"},
        {PathOf("idle-pipe"), FileProblem::kNotARegularFile, "这是一个命名管道（FIFO），不是普通文件"},
        {PathOf("busy-pipe"), FileProblem::kNotARegularFile, "这是一个命名管道（FIFO），不是普通文件"},
        {socketPath, FileProblem::kNotARegularFile, "这是一个套接字，不是普通文件"},
        {"/dev/zero", FileProblem::kNotARegularFile, "这是一个设备，不是普通文件"},
        {PathOf("self"), FileProblem::kSystemError, "符号链接太多或形成了循环，找不到真正的文件"},
        {PathOf("none.csv"), FileProblem::kSystemError, "文件或文件夹不存在"},
        {PathOf("file/x"), FileProblem::kSystemError, "路径中有一部分不是文件夹"},
        {PathOf(std::string(300, 'n')), FileProblem::kSystemError, "文件名或路径太长"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            safe_files::ReadRegularFile(c.path, 1 << 20);
            ADD_FAILURE() << "read";
        } catch (const FileError& e) {
            EXPECT_EQ(e.problem(), c.problem);
            EXPECT_EQ(std::string(e.what()), c.reason);
        }
    }
    char left[8] = {};
    EXPECT_EQ(::read(writer, left, sizeof left), 4) << "nothing was taken from the pipe";
    ::close(writer);
    ::close(listening);
}

// Every errno has words of its own, or its name and the system's description:
// never a number alone.
TEST(FileErrorReasons, NoReasonIsABareNumber) {
    // regex_match has to cover the whole text, so the three branches catch a number at the end
    // after a non-alphanumeric byte, a text that is all digits, and 错误 directly followed by
    // digits. A reason ending in " 41" would match the first.
    const std::regex bareNumber(".*[^A-Za-z0-9][0-9]+$|^[0-9]+$|.*错误[0-9]+.*");
    for (int error = 1; error < 134; ++error) {
        SCOPED_TRACE(error);
        const std::string reason = safe_files::SystemReason(error);
        EXPECT_FALSE(reason.empty());
        EXPECT_FALSE(std::regex_match(reason, bareNumber)) << reason;
    }
    EXPECT_EQ(safe_files::SystemReason(EAGAIN), "文件暂时无法读写（被其他程序占用或锁定）");
    EXPECT_EQ(safe_files::SystemReason(EPROTO), "系统错误 EPROTO（Protocol error）");
    // A value that is no known errno gets fixed words, without the number.
    EXPECT_EQ(safe_files::SystemReason(100000), "未知的系统错误");
}

}  // namespace
