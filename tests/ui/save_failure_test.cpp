// Every writer of the program, failing in every way a save can fail: the old
// file stays byte for byte, nothing else is left in the folder, and the
// message says why.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "safe_files/failure_injection.h"
#include "tests/ui/every_writer.h"

namespace {

namespace fs = std::filesystem;
using every_writer::Writer;
using safe_files::SaveStep;

// Built on the first call and kept until the process ends, so all tests save the same content and
// a writer that refers to it never outlives it.
const every_writer::SaveContent& Content() {
    static const every_writer::SaveContent content = every_writer::MakeSaveContent(1000);
    return content;
}

// A scratch folder per test; with Mount() a small file system of its own.
class SaveFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X's in place, so the path must be a mutable
        // string, and dir_ is taken from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "save_failure_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        writers_ = every_writer::EveryWriter(Content());
    }
    void TearDown() override {
        // The mount goes first: under it lies the scratch folder itself, which could not be
        // removed while something is mounted on it. MNT_DETACH lets it go even if a file there is
        // still open.
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        ::chmod(dir_.c_str(), 0700);
        // Needs the mode 0700 set just before: in a folder left at 0555 by a test, an ordinary
        // user could not delete the files.
        fs::remove_all(dir_);
    }

    // A tmpfs of `bytes` over the folder; false where mounting is not allowed.
    bool Mount(std::size_t bytes) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        // Remembered so that TearDown unmounts only what was mounted.
        mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        return mounted_;
    }
    // Changes the flags of the mount already there, so it needs a successful Mount() before it;
    // the files in it stay readable.
    bool RemountReadOnly() { return ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    // Sorted because a directory is listed in no fixed order. Hidden names are included, so a
    // temporary file left by a save shows up.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A file that is missing or can't be opened reads as empty, which never equals an old file's
    // text.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // An old file that no writer would write: what must survive.
    std::string PutOldFile(const Writer& writer) const {
        std::string old = "old " + writer.name + " ";
        // Multiples of 7 cut to a byte: 0, 7, 14 and so on, with 37 * 7 = 259 giving 3. The 200
        // values all differ and include a zero byte, so a cut or converted copy can't pass as the
        // old file.
        for (int i = 0; i < 200; ++i) old += static_cast<char>(i * 7);
        { std::ofstream(PathOf(writer.fileName), std::ios::binary) << old; }
        return old;
    }

    // The save fails, the message gives `reason`, the old file and the folder stay.
    void ExpectFailureKeepingTheOldFile(const Writer& writer, const std::string& old, const std::string& reason,
                                        const std::vector<std::string>& names) {
        // A writer returns its message, and an empty one means it reports success.
        const std::string message = writer.save(PathOf(writer.fileName));
        EXPECT_NE(message, "") << "reported as saved";
        if (!reason.empty()) {
            EXPECT_NE(message.find(reason), std::string::npos) << message;
        }
        EXPECT_EQ(Contents(PathOf(writer.fileName)), old);
        // `names` must be sorted, as Names() is.
        EXPECT_EQ(Names(), names);
    }

    fs::path dir_;
    bool mounted_ = false;
    std::vector<Writer> writers_;
};

TEST_F(SaveFailureTest, AFailingStepOfAnySave) {
    const struct {
        SaveStep step;
        int error;
        const char* reason;
    } failures[] = {
        {SaveStep::kCreate, EACCES, "没有权限"},    {SaveStep::kWrite, ENOSPC, "磁盘空间不足"},
        {SaveStep::kWrite, EIO, "读写设备出错"},    {SaveStep::kSync, EIO, "读写设备出错"},
        {SaveStep::kRename, EROFS, "磁盘是只读的"},
    };
    for (const Writer& writer : writers_) {
        for (const auto& failure : failures) {
            if (failure.step == SaveStep::kWrite && writer.writesByName) continue;  // a file size limit below
            SCOPED_TRACE(writer.name + " fails with " + failure.reason);
            const std::string old = PutOldFile(writer);
            // Lives for one round of the loop, so the old file is put down before it and the save
            // after the loop runs without it. Returning 0 lets a step go on; another value is the
            // errno it fails with.
            const safe_files::ScopedFailureInjector injector(
                [&failure](SaveStep step) { return step == failure.step ? failure.error : 0; });
            ExpectFailureKeepingTheOldFile(writer, old, failure.reason, {writer.fileName});
        }
        // And with nothing failing, the same save puts a whole file there.
        EXPECT_EQ(writer.save(PathOf(writer.fileName)), "") << writer.name;
        // The last old file was still in place, so this save also shows that a whole file replaces
        // one.
        EXPECT_TRUE(writer.isWhole(Contents(PathOf(writer.fileName)))) << writer.name;
        fs::remove(PathOf(writer.fileName));
    }
}

// Writes past 2 KB fail as they do on a full disk, inside the libraries too.
TEST_F(SaveFailureTest, AFileSizeLimitCutsEverySave) {
    struct sigaction ignore {};
    // By default SIGXFSZ ends the process; ignored, it lets the write return EFBIG, which the
    // writer can report.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    for (const Writer& writer : writers_) {
        SCOPED_TRACE(writer.name);
        const std::string old = PutOldFile(writer);
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit saved = limit;
        // Only the soft limit drops. The hard limit stays, so the old value can be set again
        // without privileges.
        limit.rlim_cur = 2048;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        const std::string message = writer.save(PathOf(writer.fileName));
        // Lifted before anything is checked, since the limit holds for the whole process and would
        // cut the test's own output files too. That is why the shared helper, which saves and
        // checks in one go, isn't used here.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_NE(message.find("文件太大"), std::string::npos) << message;
        EXPECT_EQ(Contents(PathOf(writer.fileName)), old);
        EXPECT_EQ(Names(), std::vector<std::string>{writer.fileName});
        fs::remove(PathOf(writer.fileName));
    }
    ::sigaction(SIGXFSZ, &previous, nullptr);
}

TEST_F(SaveFailureTest, AFullDisk) {
    if (!Mount(1 << 20)) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    const std::string filler = PathOf("filler");
    for (const Writer& writer : writers_) {
        SCOPED_TRACE(writer.name);
        // Put down before the disk is filled, while there is still room for it.
        const std::string old = PutOldFile(writer);
        {
            // Fills the disk, then leaves 2 KB free.
            std::ofstream fill(filler, std::ios::binary | std::ios::trunc);
            const std::string block(4096, 'f');
            // Ends when a write fails, which on this small file system means it is full.
            while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
        }
        fs::resize_file(filler, fs::file_size(filler) - 2048);
        std::vector<std::string> names{"filler", writer.fileName};
        std::sort(names.begin(), names.end());
        ExpectFailureKeepingTheOldFile(writer, old, "磁盘空间不足", names);
        fs::remove(PathOf(writer.fileName));
        // Gives the space back for the next writer's old file.
        fs::remove(filler);
    }
}

TEST_F(SaveFailureTest, AReadOnlyFolder) {
    const bool root = ::geteuid() == 0;  // root may write into any folder, not onto a read-only disk
    if (root && !Mount(1 << 20)) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    std::vector<std::string> olds;
    // All old files come before the folder is closed, as none could be created later; olds[i]
    // belongs to writers_[i].
    for (const Writer& writer : writers_) olds.push_back(PutOldFile(writer));
    if (root) {
        ASSERT_TRUE(RemountReadOnly());
    } else {
        // Read and search stay allowed, so the names and contents can still be checked.
        ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    }
    const std::vector<std::string> names = Names();
    for (std::size_t i = 0; i < writers_.size(); ++i) {
        SCOPED_TRACE(writers_[i].name);
        ExpectFailureKeepingTheOldFile(writers_[i], olds[i], root ? "磁盘是只读的" : "没有权限", names);
    }
}

TEST_F(SaveFailureTest, AReadOnlyFileIsRefusedInTheSameWordsByEveryWriter) {
    for (const Writer& writer : writers_) {
        SCOPED_TRACE(writer.name);
        const std::string old = PutOldFile(writer);
        ::chmod(PathOf(writer.fileName).c_str(), 0444);
        // Expected of root too, whom the mode would not stop, and of a save by rename, which needs
        // only the folder's permission.
        ExpectFailureKeepingTheOldFile(writer, old, "这个文件是只读的，没有改动它", {writer.fileName});
        struct stat info {};
        ASSERT_EQ(::stat(PathOf(writer.fileName).c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions.
        EXPECT_EQ(info.st_mode & 07777, 0444u);
        fs::remove(PathOf(writer.fileName));
    }
}

// Every writer follows a link to its file and leaves the link as it is.
TEST_F(SaveFailureTest, EveryWriterSavesThroughALinkToTheFileItNames) {
    fs::create_directory(dir_ / "real");
    for (const Writer& writer : writers_) {
        SCOPED_TRACE(writer.name);
        const std::string real = PathOf("real/" + writer.fileName);
        { std::ofstream(real) << "old"; }
        ::chmod(real.c_str(), 0640);
        // A relative target is resolved from the link's own folder, so it leads to dir_/real.
        fs::create_symlink("real/" + writer.fileName, PathOf(writer.fileName));
        EXPECT_EQ(writer.save(PathOf(writer.fileName)), "");
        // Looks at the link itself; a save that renamed onto this path would have left an ordinary
        // file here.
        EXPECT_TRUE(fs::is_symlink(PathOf(writer.fileName)));
        EXPECT_TRUE(writer.isWhole(Contents(real)));
        struct stat info {};
        ASSERT_EQ(::stat(real.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    }
    // One entry per writer: no temporary file stays beside the real ones either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(writers_.size()));
}

}  // namespace
