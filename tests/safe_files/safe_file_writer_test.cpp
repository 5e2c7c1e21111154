/*
 * Exercises saves that write a new file beside the target and put it in the target's place on
 * commit: until then the target keeps its old bytes, and a failed save leaves it unchanged. The
 * tests use either the one-call WriteWholeFile or a SafeFileWriter through Write and then Commit,
 * swapping the low-level write for a lambda or failing a chosen step through the injector. Listing
 * the folder afterwards exposes a stray temporary file, which counts as a failure just like wrong
 * content.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "safe_files/failure_injection.h"
#include "safe_files/file_error.h"
#include "safe_files/safe_file_writer.h"
#include "safe_files/temporary_names.h"
#include "tests/safe_files/scratch_folder.h"

namespace {

using safe_files::FileError;
using safe_files::FileProblem;
using safe_files::SafeFileWriter;
using safe_files::SaveStep;

class SafeFileWriterTest : public safe_files_testing::ScratchFolder {};

// Restores the process's umask when it goes.
class ScopedUmask {
public:
    // umask can only be read by setting it, so the old value is caught here; it applies to the
    // whole process, not just this thread.
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

// Runs the action and hands back the FileError it throws, so a test can compare several of its
// properties. If nothing is thrown, the failure is recorded without stopping, and a placeholder
// error is returned because the function must return something.
template <typename Action>
FileError ExpectFileError(Action action) {
    try {
        action();
    } catch (const FileError& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    return FileError::System(0);
}

TEST_F(SafeFileWriterTest, ReplacesTheWholeFileAndKeepsItsPermissions) {
    const ScopedUmask mask(027);
    const std::string fresh = PathOf("新.csv");
    safe_files::WriteWholeFile(fresh, "first");
    EXPECT_EQ(Contents(fresh), "first");
    EXPECT_EQ(ModeOf(fresh) & 07777, 0640u) << "0666 less the umask";

    // Both 0666 and 0604 hold bits the mask 027 removes (0666 becomes 0640, 0604 becomes 0600), so
    // keeping them takes more than creating the new file with the old mode.
    for (const mode_t mode : {0600u, 0666u, 0640u, 0604u}) {
        Put(fresh, "old", mode);
        // While it is written, the new file is never more open than the old one.
        mode_t whileWriting = 0;
        SafeFileWriter writer(fresh);
        // Taking at most 4096 bytes per call forces the writer to carry on after short writes:
        // 300000 bytes need at least 74 calls.
        writer.Write(std::string(300000, 'x'), [&whileWriting](int fd, const void* data, std::size_t size) -> long {
            struct stat info {};
            ::fstat(fd, &info);
            // Bits are gathered over all calls, so wider access at a single one shows. With mode
            // 0600, a new file seen once at 0640 leaves 0040 after the masking below.
            whileWriting |= info.st_mode & 07777;
            return ::write(fd, data, std::min<std::size_t>(size, 4096));
        });
        EXPECT_EQ(Contents(fresh), "old") << "untouched until the commit";
        writer.Commit();
        EXPECT_EQ(Contents(fresh), std::string(300000, 'x'));
        EXPECT_EQ(ModeOf(fresh) & 07777, mode);
        EXPECT_EQ(whileWriting & ~mode, 0u) << std::oct << mode;
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"新.csv"});
}

// The rule for a link: the file it names is replaced, the link stays.
TEST_F(SafeFileWriterTest, ALinkIsFollowedToItsFileAndStaysALink) {
    std::filesystem::create_directory(dir_ / "real");
    Put(PathOf("real/a.csv"), "old a", 0600);
    const struct {
        const char* link;
        std::string destination;
        const char* file;  // what is written, relative to the folder
    } cases[] = {
        {"absolute.csv", PathOf("real/a.csv"), "real/a.csv"},
        {"relative.csv", "real/a.csv", "real/a.csv"},
        {"chain.csv", "relative.csv", "real/a.csv"},
        {"dangling.csv", "real/new.csv", "real/new.csv"},
    };
    // The order matters: chain.csv points to relative.csv, which the round before saw created.
    // Relative destinations resolve from the link's own folder, and dangling.csv names a file that
    // does not exist yet, so the save has to create it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_EQ(::symlink(c.destination.c_str(), PathOf(c.link).c_str()), 0);
        const std::string content = std::string("through ") + c.link;
        safe_files::WriteWholeFile(PathOf(c.link), content);
        EXPECT_TRUE(S_ISLNK(ModeOf(PathOf(c.link))));
        EXPECT_EQ(std::filesystem::read_symlink(PathOf(c.link)).string(), c.destination);
        EXPECT_EQ(Contents(PathOf(c.file)), content);
    }
    EXPECT_EQ(ModeOf(PathOf("real/a.csv")) & 07777, 0600u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"absolute.csv", "chain.csv", "dangling.csv", "real", "real/a.csv",
                                                 "real/new.csv", "relative.csv"}));
}

TEST_F(SafeFileWriterTest, TargetsThatMustNotBeReplacedAreRefusedAndStayAsTheyWere) {
    Put(PathOf("readonly.csv"), "kept", 0444);
    Put(PathOf("noaccess.csv"), "kept", 0000);
    Put(PathOf("plain.csv"), "plain");
    std::filesystem::create_directory(dir_ / "folder");
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0644), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = PathOf("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::symlink("/dev/null", PathOf("device").c_str()), 0);
    ASSERT_EQ(::symlink("loop-b", PathOf("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", PathOf("loop-b").c_str()), 0);
    ASSERT_EQ(::symlink("readonly.csv", PathOf("to-readonly").c_str()), 0);
    // Taken after the last fixture is made, so the comparison at the end also finds a temporary
    // file left by a refused save.
    const std::vector<std::string> before = Names();

    const struct {
        std::string path;
        FileProblem problem;
        std::string reason;
    } cases[] = {
        {PathOf("readonly.csv"), FileProblem::kReadOnlyTarget, "这个文件是只读的，没有改动它"},
        {PathOf("noaccess.csv"), FileProblem::kReadOnlyTarget, "这个文件是只读的，没有改动它"},
        {PathOf("to-readonly"), FileProblem::kReadOnlyTarget, "这个文件是只读的，没有改动它"},
        {PathOf("folder"), FileProblem::kSystemError, "这是一个文件夹"},
        {PathOf("folder") + "/", FileProblem::kSystemError, "这是一个文件夹"},
        {PathOf("pipe"), FileProblem::kNotARegularFile, "这是一个命名管道（FIFO），不是普通文件"},
        {socketPath, FileProblem::kNotARegularFile, "这是一个套接字，不是普通文件"},
        {PathOf("device"), FileProblem::kNotARegularFile, "这是一个设备，不是普通文件"},
        {PathOf("loop-a"), FileProblem::kSystemError, "符号链接太多或形成了循环，找不到真正的文件"},
        {PathOf("plain.csv/x"), FileProblem::kSystemError, "路径中有一部分不是文件夹"},
        {PathOf("missing/x.csv"), FileProblem::kSystemError, "文件或文件夹不存在"},
        {PathOf(std::string(300, 'n')), FileProblem::kSystemError, "文件名或路径太长"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const FileError error = ExpectFileError([&] { safe_files::WriteWholeFile(c.path, "new"); });
        EXPECT_EQ(error.problem(), c.problem);
        EXPECT_EQ(std::string(error.what()), c.reason);
    }
    ::close(listening);
    EXPECT_EQ(Contents(PathOf("readonly.csv")), "kept");
    EXPECT_EQ(ModeOf(PathOf("readonly.csv")) & 07777, 0444u);
    EXPECT_TRUE(S_ISFIFO(ModeOf(PathOf("pipe"))));
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
    EXPECT_EQ(Names(), before);
}

// Whatever step fails, the old file is as it was and nothing new is left.
TEST_F(SafeFileWriterTest, EveryFailingStepLeavesTheOldFileAndNothingElse) {
    const std::string old(100000, 'o');
    const std::string target = PathOf("记录.json");
    for (const SaveStep step : {SaveStep::kCreate, SaveStep::kWrite, SaveStep::kSync, SaveStep::kRename}) {
        for (const int error : {ENOSPC, EIO, EDQUOT, EROFS}) {
            SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(step) << " errno " << error);
            Put(target, old, 0640);
            int writes = 0;
            // The hook is asked at the steps of a save and answers with the errno to fail with, or
            // 0 to let the step go on. For kWrite it waits for the fifth call: at 1000 bytes or
            // less per write, the 200000 bytes are then only partly written.
            const safe_files::ScopedFailureInjector injector([&](SaveStep at) {
                if (at == SaveStep::kWrite) ++writes;
                // A write fails after some have gone through.
                return at == step && (step != SaveStep::kWrite || writes == 5) ? error : 0;
            });
            const FileError failed = ExpectFileError([&] {
                SafeFileWriter writer(target);
                writer.Write(std::string(200000, 'n'), [](int fd, const void* data, std::size_t size) -> long {
                    return ::write(fd, data, std::min<std::size_t>(size, 1000));
                });
                writer.Commit();
            });
            EXPECT_EQ(failed.systemError(), error);
            EXPECT_EQ(Contents(target), old);
            EXPECT_EQ(ModeOf(target) & 07777, 0640u);
            EXPECT_EQ(Names(), std::vector<std::string>{"记录.json"});
        }
    }
    // A write that makes no progress is a failure, not a loop.
    const FileError stuck = ExpectFileError([&] {
        SafeFileWriter writer(target);
        // The lambda leaves errno alone, so the EIO expected below has to come from the writer
        // itself.
        writer.Write("new", [](int, const void*, std::size_t) -> long { return 0; });
    });
    EXPECT_EQ(stuck.systemError(), EIO);
    // After a failed write the writer stays failed: no commit of a part.
    Put(target, old);
    // This writer is still alive when the folder is listed below, so its new file must be gone by
    // the time the commit has thrown, not just on destruction.
    SafeFileWriter writer(target);
    EXPECT_THROW(writer.Write("new",
                              [](int, const void*, std::size_t) -> long {
                                  errno = ENOSPC;
                                  return -1;
                              }),
                 FileError);
    EXPECT_THROW(writer.Commit(), FileError);
    EXPECT_EQ(Contents(target), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"记录.json"});
}

TEST_F(SafeFileWriterTest, LeftoversOfCrashedSavesOfTheSameTargetAreRemoved) {
    const std::string target = PathOf("x.csv");
    Put(target, "old");
    const std::string leftover = ".x.csv.Ab3dE9fGh0.tmp";
    const std::string busy = ".x.csv.BUSYBUSY00.tmp";  // another save is writing it
    // Each name misses the swept shape (a dot, the target's name, a dot, ten letters or digits,
    // .tmp): no random part, nine characters, another ending, another target, no leading dot, a
    // hyphen.
    const std::vector<std::string> kept = {
        ".x.csv.backup",         ".x.csv.Ab3dE9fGh.tmp", ".x.csv.Ab3dE9fGh0.txt",
        ".y.csv.Ab3dE9fGh0.tmp", "x.csv.Ab3dE9fGh0.tmp", ".x.csv.Ab3dE9f-h0.tmp",
    };
    Put(PathOf(leftover), "partial");
    Put(PathOf(busy), "partial");
    for (const std::string& name : kept) Put(PathOf(name), "mine");
    // This name and the link's below fit the shape, but neither is a regular file, so the sweep
    // must leave both.
    std::filesystem::create_directory(dir_ / ".x.csv.FOLDER0000.tmp");
    ASSERT_EQ(::symlink("x.csv", PathOf(".x.csv.LINK000000.tmp").c_str()), 0);
    // A flock lock belongs to the open file description, so a second open in this same process
    // conflicts with it just as one from another process would; closing the descriptor releases
    // it.
    const int held = ::open(PathOf(busy).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    safe_files::WriteWholeFile(target, "new");
    ::close(held);
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {busy, ".x.csv.FOLDER0000.tmp", ".x.csv.LINK000000.tmp", "x.csv"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(Contents(PathOf(".x.csv.LINK000000.tmp")), "new") << "a link of that shape is not followed";

    // Once its save is gone, the next save of the target removes it too.
    safe_files::WriteWholeFile(target, "newer");
    EXPECT_FALSE(std::filesystem::exists(PathOf(busy)));
}

TEST_F(SafeFileWriterTest, TheNewFileOfALongNameFitsTheFolderAndIsCleanedUpToo) {
    // The loop ends at 83 characters, 249 bytes, and .csv makes it 253. Adding just two dots and
    // .tmp would already give 259, past the 255 bytes a name may have, so the target's part has to
    // be shortened.
    std::string name;
    while (name.size() + 3 <= 250) name += "鼠";  // 3 bytes each
    name += ".csv";
    ASSERT_LE(name.size(), 255u);
    const std::string random = safe_files::RandomNamePart();
    const std::string temporary = safe_files::TemporaryNameFor(name, random);
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_TRUE(safe_files::IsTemporaryNameFor(temporary, name));
    EXPECT_TRUE(std::string_view(temporary).substr(1).starts_with("鼠鼠")) << "cut at a character's end";
    // Plants a leftover under the shortened name; to remove it, the save has to recognise it from
    // the full target name.
    Put(PathOf(temporary), "partial");
    safe_files::WriteWholeFile(PathOf(name), "content");
    EXPECT_EQ(Names(), std::vector<std::string>{name});
}

// A fixed name beside the target is what a writer once used: a link planted
// there leads nowhere now.
TEST_F(SafeFileWriterTest, APlantedLinkBesideTheTargetIsNotFollowed) {
    Put(PathOf("victim"), "victim");
    ASSERT_EQ(::symlink("victim", PathOf("r.json.tmp").c_str()), 0);
    safe_files::WriteWholeFile(PathOf("r.json"), "record");
    EXPECT_EQ(Contents(PathOf("victim")), "victim");
    EXPECT_EQ(Contents(PathOf("r.json")), "record");
}

// Two saves of the same file at once: each one's new file is its own, the
// file holds one of them whole, nothing is left.
TEST_F(SafeFileWriterTest, SavesOfOneFileAtTheSameTimeEachPutAWholeFile) {
    const std::string target = PathOf("shared.csv");
    // Different letters and lengths make a mixture or a cut-off file differ from both contents.
    const std::string a(150000, 'a');
    const std::string b(90000, 'b');
    std::vector<std::string> failures;
    std::mutex lock;
    // Errors are collected under the lock because an exception leaving a thread's function ends
    // the process. Each save also sweeps leftovers of its target, so one that removed the other's
    // file in progress could show up here as a failure.
    auto saveMany = [&](const std::string& content) {
        for (int i = 0; i < 100; ++i) {
            try {
                safe_files::WriteWholeFile(target, content);
            } catch (const FileError& e) {
                const std::lock_guard<std::mutex> guard(lock);
                failures.emplace_back(e.what());
            }
        }
    };
    std::thread first(saveMany, a);
    std::thread second(saveMany, b);
    first.join();
    second.join();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    const std::string saved = Contents(target);
    EXPECT_TRUE(saved == a || saved == b);
    EXPECT_EQ(Names(), std::vector<std::string>{"shared.csv"});
}

}  // namespace
