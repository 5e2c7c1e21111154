/*
 * Drives the text writer, the workbook writer and the byte reader against real files in a
 * temporary directory made for the running test. The fixture creates that directory, and the tests
 * then look at what a call left behind: the error it threw, the bytes in the target and the names
 * in the directory. The directory listing matters as much as the error, since a half-written or
 * helper file would show up there under whatever name it has. The two expectation helpers take the
 * call as a lambda, so that the throw happens inside their try block.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "roster_io/errors.h"
#include "roster_io/file_io.h"
#include "roster_io/xlsx_writer.h"

namespace {

namespace fs = std::filesystem;
using roster_io::ReadError;
using roster_io::ReadErrorCode;
using roster_io::WriteError;
using roster_io::WriteErrorCode;

// A directory of its own per test, removed afterwards.
class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, and the
        // real name is known only after it returns. If it fails, the fatal assertion ends SetUp
        // and the test body does not run.
        std::string pattern = (fs::temp_directory_path() / "roster_io_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    // The iteration order of a directory is unspecified, so compare the result as a whole list
    // only when at most one name is expected; with two files the tests compare the size alone.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        return names;
    }
    // Reads through a plain stream instead of ReadFileBytes, so a check that old content survived
    // does not depend on the reader being tested. A file that cannot be opened gives an empty
    // string.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir_;
};

// A call that returns normally is recorded as a failure, but the test goes on. An exception of
// another type is not caught here and fails the test through the framework.
template <typename Action>
void ExpectWriteError(Action action, WriteErrorCode code, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const WriteError& e) {
        EXPECT_EQ(e.code(), code);
        EXPECT_EQ(std::string(e.what()), message);
    }
}

template <typename Action>
void ExpectReadError(Action action, ReadErrorCode code, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const ReadError& e) {
        EXPECT_EQ(e.code(), code);
        EXPECT_EQ(std::string(e.what()), message);
    }
}

TEST_F(FileIoTest, WritesAndReplacesWholeFilesKeepingTheirPermissions) {
    const std::string path = PathOf("名单.csv");
    roster_io::WriteTextFile(path, "first");
    EXPECT_EQ(roster_io::ReadFileBytes(path), "first");
    ::chmod(path.c_str(), 0640);
    // The second write goes over an existing file whose mode was just set to 0640. A writer that
    // swaps in a newly created file has to carry the mode across, or the stat check below would
    // see the default one.
    roster_io::WriteTextFile(path, std::string(200000, 'x'));
    EXPECT_EQ(roster_io::ReadFileBytes(path), std::string(200000, 'x'));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"名单.csv"});
}

TEST_F(FileIoTest, FailedWriteLeavesNothingNewAndTheOldFileUnchanged) {
    // The disk fills up after 1000 bytes.
    std::size_t written = 0;
    // The limit is tested before the write, so with requests of 300 bytes or more the calls
    // succeed at 0, 300, 600 and 900 and the fifth fails at 1200. The writer thus has to continue
    // after short writes first, and then clean up a file that already holds part of the data.
    const roster_io::WriteStep fillsUp = [&written](int fd, const void* data, std::size_t size) -> long {
        if (written >= 1000) {
            // The expected message names the full disk, and that reason can reach the writer only
            // through errno, because the step itself returns just -1.
            errno = ENOSPC;
            return -1;
        }
        const std::size_t part = std::min<std::size_t>(size, 300);  // short writes on the way
        const long wrote = ::write(fd, data, part);
        written += static_cast<std::size_t>(wrote);
        return wrote;
    };
    const std::string fresh = PathOf("new.csv");
    ExpectWriteError([&] { roster_io::WriteTextFile(fresh, std::string(5000, 'a'), fillsUp); },
                     WriteErrorCode::kCannotWriteFile, "无法写入文件：磁盘空间不足");
    EXPECT_TRUE(Names().empty());

    const std::string old = PathOf("old.csv");
    roster_io::WriteTextFile(old, "kept");
    // The counter still stands at 1000 or more from the first failure. Without the reset the next
    // write would fail on its first call, and the case of a partly written replacement would not
    // be tried.
    written = 0;
    ExpectWriteError([&] { roster_io::WriteTextFile(old, std::string(5000, 'b'), fillsUp); },
                     WriteErrorCode::kCannotWriteFile, "无法写入文件：磁盘空间不足");
    EXPECT_EQ(Contents(old), "kept");
    EXPECT_EQ(Names(), std::vector<std::string>{"old.csv"});
}

TEST_F(FileIoTest, PathsThatCannotBeWrittenGiveTheReason) {
    ExpectWriteError([&] { roster_io::WriteTextFile(PathOf("missing/x.csv"), "x"); }, WriteErrorCode::kCannotWriteFile,
                     "无法写入文件：文件或文件夹不存在");
    // The target name now belongs to a directory, which gives a different reason from a missing
    // parent although the error code is the same.
    fs::create_directory(dir_ / "folder");
    ExpectWriteError([&] { roster_io::WriteTextFile(PathOf("folder"), "x"); }, WriteErrorCode::kCannotWriteFile,
                     "无法写入文件：这是一个文件夹");
    ExpectWriteError([&] { roster_io::WriteXlsxFile(PathOf("missing/x.xlsx"), {}); }, WriteErrorCode::kCannotWriteFile,
                     "无法写入文件：文件或文件夹不存在");
    EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
}

TEST_F(FileIoTest, XlsxRefusesACellItCannotHoldAndWritesNothing) {
    // 32768 characters is one more than a cell may hold. The long cell is the second in the second
    // row, and the message counts both from 1, hence 第2行第2列.
    const std::vector<roster_io::Row> grid = {{"1组:"}, {"a", std::string(32768, 'x')}};
    const std::string path = PathOf("结果.xlsx");
    ExpectWriteError(
        [&] {
            roster_io::WriteXlsxFile(path, {grid, {}, {}});
        },
        WriteErrorCode::kCellTooLongForXlsx, "第2行第2列：单元格超过32767个字符，XLSX文件无法保存");
    EXPECT_TRUE(Names().empty());
    // Exactly 32767 characters must still be accepted, at the same path that was refused before.
    const std::vector<roster_io::Row> fits = {{"1组:"}, {"a", std::string(32767, 'x')}};
    roster_io::WriteXlsxFile(path, {fits, {}, {}});
    EXPECT_EQ(Names(), std::vector<std::string>{"结果.xlsx"});
}

TEST_F(FileIoTest, ReadingRefusesMissingFoldersAndHugeFiles) {
    ExpectReadError([&] { roster_io::ReadFileBytes(PathOf("none.csv")); }, ReadErrorCode::kCannotOpenFile,
                    "无法读取文件：文件或文件夹不存在");
    ExpectReadError([&] { roster_io::ReadFileBytes(dir_.string()); }, ReadErrorCode::kCannotOpenFile,
                    "无法读取文件：这是一个文件夹");
    const std::string huge = PathOf("huge.csv");
    { std::ofstream{huge}; }
    // One byte over the limit, 67108865 in all, is refused; the resize below to exactly 67108864
    // must be read in full, so the limit itself is allowed.
    fs::resize_file(huge, 64u * 1024u * 1024u + 1);  // sparse: nothing is written
    ExpectReadError([&] { roster_io::ReadFileBytes(huge); }, ReadErrorCode::kInputTooLarge, "内容超过64 MB，无法读取");
    fs::resize_file(huge, 64u * 1024u * 1024u);
    EXPECT_EQ(roster_io::ReadFileBytes(huge).size(), 64u * 1024u * 1024u);
}

// A path that is no file to read is refused at once, saying what it is, in
// the words the reader gives everywhere (the fields render the same message).
TEST_F(FileIoTest, ReadingRefusesPipesAndLoopsSayingWhatTheyAre) {
    ASSERT_EQ(::mkfifo(PathOf("pipe.csv").c_str(), 0644), 0);  // no writer: opening it to read would block
    // A relative link target is resolved from the link's own directory, so this link points at
    // itself and following it does not end.
    ASSERT_EQ(::symlink("loop.csv", PathOf("loop.csv").c_str()), 0);
    const struct {
        std::string path;
        ReadErrorCode code;
        std::string message;
    } cases[] = {
        {PathOf("pipe.csv"), ReadErrorCode::kNotARegularFile, "无法读取文件：这是一个命名管道（FIFO），不是普通文件"},
        {"/dev/null", ReadErrorCode::kNotARegularFile, "无法读取文件：这是一个设备，不是普通文件"},
        {PathOf("loop.csv"), ReadErrorCode::kCannotOpenFile,
         "无法读取文件：符号链接太多或形成了循环，找不到真正的文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            roster_io::ReadFileBytes(c.path);
            ADD_FAILURE() << "read";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(std::string(e.what()), c.message);
            // Rendering the message again from the exception's fields must give the same text, so
            // a caller that keeps only the code, position, limit and system error loses no
            // wording.
            EXPECT_EQ(roster_io::RenderReadError(e.code(), e.line(), e.column(), e.limit(), e.sysError()), e.what());
        }
    }
}

// The same words for every writer: the CSV files and the workbook alike.
TEST_F(FileIoTest, AReadOnlyFileIsNotReplacedByAnyWriter) {
    const std::string csv = PathOf("名单.csv");
    const std::string xlsx = PathOf("结果.xlsx");
    for (const std::string& path : {csv, xlsx}) {
        { std::ofstream(path) << "kept"; }
        ::chmod(path.c_str(), 0444);
    }
    // Renaming a new file over an old one needs permission on the directory, not on the old file.
    // Mode 0444 alone would not stop such a replacement, so the refusal has to come from the
    // writer.
    ExpectWriteError([&] { roster_io::WriteTextFile(csv, "new"); }, WriteErrorCode::kTargetReadOnly,
                     "无法写入文件：这个文件是只读的，没有改动它");
    const std::vector<roster_io::Row> grid = {{"1组:", "a"}};
    ExpectWriteError(
        [&] {
            roster_io::WriteXlsxFile(xlsx, {grid, {}, {}});
        },
        WriteErrorCode::kTargetReadOnly, "无法写入文件：这个文件是只读的，没有改动它");
    EXPECT_EQ(Contents(csv), "kept");
    EXPECT_EQ(Contents(xlsx), "kept");
    EXPECT_EQ(Names().size(), 2u);
}

}  // namespace
