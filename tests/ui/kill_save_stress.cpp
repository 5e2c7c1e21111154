// Not a test: kills a save with SIGKILL at a random moment, over and over,
// for every writer of the program, and counts what a crash leaves: targets
// that are not a whole file, and files left in the target's folder. Each
// kill is followed by the next save of the same target (which removes what
// the killed one left); after the last kill one more save runs to its end.
//
//   build/default/tests/ui/kill_save_stress [--kills=100] [--subjects=10000]
//                                           [--writer=NAME]... [--folder=DIR]
//
// Prints per writer: kills; kills that hit a save between creating its new
// file and renaming it (a new file was there after the kill); partial
// targets; the most files ever left beside the target; files left after the
// final save; the median time of one save.

#include <QApplication>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/ui/every_writer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    int kills = 100;
    int subjects = 10000;
    std::vector<std::string> writers;
    std::string folder;
};

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The child: sets up the content, says "ready", then saves once (and says
// "saved <ms>") or saves again and again until it is killed.
int RunChild(int argc, char** argv, std::size_t writerIndex, const std::string& target, bool once, int subjects) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const every_writer::SaveContent content = every_writer::MakeSaveContent(subjects);
    const std::vector<every_writer::Writer> writers = every_writer::EveryWriter(content);
    const every_writer::Writer& writer = writers.at(writerIndex);
    std::printf("ready\n");
    std::fflush(stdout);
    do {
        const auto start = Clock::now();
        const std::string message = writer.save(target);
        if (!message.empty()) {
            std::printf("failed %s\n", message.c_str());
            return 2;
        }
        if (once) std::printf("saved %.1f\n", MillisecondsSince(start));
    } while (!once);
    std::fflush(stdout);
    return 0;
}

class Child {
public:
    Child(const std::string& self, std::size_t writerIndex, const std::string& target, bool once, int subjects) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        // Qt's start-up notes would drown the figures; a failed save is reported on stdout.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {
            self, "--child", std::to_string(writerIndex), target, once ? "once" : "loop", std::to_string(subjects)};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int spawned = ::posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
        if (spawned != 0) throw std::runtime_error("posix_spawn");
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        ::close(out_);
    }

    // The next line the child prints; nothing when it ended or took over a minute.
    std::optional<std::string> Line() {
        for (;;) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd ready{out_, POLLIN, 0};
            if (::poll(&ready, 1, 60000) <= 0) return std::nullopt;
            char chunk[512];
            const ssize_t got = ::read(out_, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    void Kill() { ::kill(pid_, SIGKILL); }
    int Wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

std::vector<std::string> OthersIn(const std::string& folder, const std::string& targetName) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != targetName) others.push_back(entry.path().filename().string());
    return others;
}

struct Figures {
    int kills = 0;
    int killedMidSave = 0;
    int partialTargets = 0;
    std::size_t mostLeft = 0;
    std::size_t leftAfterFinalSave = 0;
    double medianSaveMs = 0;
    bool finalSaveWhole = false;
};

// One save run to its end; its time in ms, or nothing when it failed.
std::optional<double> SaveOnce(const std::string& self, std::size_t index, const std::string& target, int subjects) {
    Child child(self, index, target, true, subjects);
    if (child.Line() != "ready") return std::nullopt;
    const std::optional<std::string> saved = child.Line();
    child.Wait();
    if (!saved || saved->rfind("saved ", 0) != 0) {
        std::fprintf(stderr, "save failed: %s\n", saved ? saved->c_str() : "(no answer)");
        return std::nullopt;
    }
    return std::stod(saved->substr(6));
}

std::optional<Figures> Stress(const std::string& self, std::size_t index, const every_writer::Writer& writer,
                              const Options& options, std::mt19937& random) {
    std::string pattern = (fs::path(options.folder) / "kill_save_stress.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    const std::string folder = pattern;
    const std::string target = folder + "/" + writer.fileName;
    Figures figures;
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> ms = SaveOnce(self, index, target, options.subjects);
        if (!ms) return std::nullopt;
        times.push_back(*ms);
    }
    std::sort(times.begin(), times.end());
    figures.medianSaveMs = times[1];
    std::uniform_real_distribution<double> delay(0.0, figures.medianSaveMs * 1.1);
    for (int k = 0; k < options.kills; ++k) {
        {
            Child child(self, index, target, false, options.subjects);
            if (child.Line() != "ready") return std::nullopt;
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delay(random)));
            child.Kill();
            child.Wait();
        }
        ++figures.kills;
        const std::vector<std::string> left = OthersIn(folder, writer.fileName);
        if (!left.empty()) ++figures.killedMidSave;
        figures.mostLeft = std::max(figures.mostLeft, left.size());
        if (!fs::exists(target) || !writer.isWhole(Contents(target))) ++figures.partialTargets;
    }
    if (!SaveOnce(self, index, target, options.subjects)) return std::nullopt;
    figures.leftAfterFinalSave = OthersIn(folder, writer.fileName).size();
    figures.finalSaveWhole = writer.isWhole(Contents(target));
    fs::remove_all(folder);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
        return RunChild(1, argv, std::stoul(argv[2]), argv[3], std::strcmp(argv[4], "once") == 0, std::atoi(argv[5]));
    }
    Options options;
    options.folder = fs::temp_directory_path().string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--kills=", 0) == 0)
            options.kills = std::atoi(arg.c_str() + 8);
        else if (arg.rfind("--subjects=", 0) == 0)
            options.subjects = std::atoi(arg.c_str() + 11);
        else if (arg.rfind("--writer=", 0) == 0)
            options.writers.push_back(arg.substr(9));
        else if (arg.rfind("--folder=", 0) == 0)
            options.folder = arg.substr(9);
        else {
            std::fprintf(stderr, "usage: %s [--kills=N] [--subjects=N] [--writer=NAME]... [--folder=DIR]\n", argv[0]);
            return 2;
        }
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The same content as the children's, to tell a whole file of it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    const every_writer::SaveContent content = every_writer::MakeSaveContent(options.subjects);
    const std::vector<every_writer::Writer> writers = every_writer::EveryWriter(content);

    std::mt19937 random(20261224u);
    std::printf("%d kills per writer, %d subjects, in %s\n", options.kills, options.subjects, options.folder.c_str());
    std::printf("%-12s %6s %14s %8s %9s %11s %10s\n", "writer", "kills", "killed mid-save", "partial", "most left",
                "left at end", "save (ms)");
    bool clean = true;
    for (std::size_t i = 0; i < writers.size(); ++i) {
        if (!options.writers.empty() &&
            std::find(options.writers.begin(), options.writers.end(), writers[i].name) == options.writers.end())
            continue;
        const std::optional<Figures> f = Stress(self, i, writers[i], options, random);
        if (!f) {
            std::printf("%-12s could not run\n", writers[i].name.c_str());
            clean = false;
            continue;
        }
        std::printf("%-12s %6d %14d %8d %9zu %11zu %10.1f\n", writers[i].name.c_str(), f->kills, f->killedMidSave,
                    f->partialTargets, f->mostLeft, f->leftAfterFinalSave, f->medianSaveMs);
        std::fflush(stdout);
        clean = clean && f->partialTargets == 0 && f->leftAfterFinalSave == 0 && f->finalSaveWhole;
    }
    return clean ? 0 : 1;
}
