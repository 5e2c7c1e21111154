// Start-up of the real program against a bare Qt window (a program of the
// benchmark's own, built with the same flags and style), under one Xvfb
// display that the benchmark starts itself, runs alternating:
//
//   - start to first paint: from just before the program is started until it
//     reports (through GROUPING_FIRST_PAINT_FD) that its window's first paint
//     pass has been handed to the display;
//   - memory after start: RSS and PSS from /proc/PID/smaps_rollup once the
//     resident size has stayed the same for a quarter of a second.
//
// Every program is started once before the timed runs (caches warm). Prints
// medians, quartiles and the per-run ratios to the bare window with the same
// captions. Further references show the floor that the window's own faces
// set (the bare window with the window's captions in its serif face) and what
// the program's libraries would add: the bare window linked with every library
// the program links, those it opens on first use included, without and with
// the serif captions. Further program paths (an older build of the program, say) are
// measured in the same rotation.
//
//   build/default/bench/startup_bench [--runs=N] [EXTRA_PROGRAM...]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProbeFd = 10;  // the descriptor number the started program writes to
constexpr int kPaintTimeoutMs = 20000;

struct Candidate {
    std::string label;
    std::vector<std::string> argv;
    std::vector<double> paintMs;
    std::vector<double> rssMb;
    std::vector<double> pssMb;
};

struct Sample {
    double paintMs = 0;
    double rssMb = 0;
    double pssMb = 0;
};

void Stop(pid_t pid);
pid_t xvfbPid = -1;  // stopped on every way out

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "startup_bench: %s\n", message.c_str());
    if (xvfbPid > 0) Stop(xvfbPid);
    std::exit(1);
}

std::vector<char*> CStrings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Ends a started process by its id: politely first, then for good.
void Stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> environment, int writeFd, int targetFd,
            bool quiet) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (writeFd >= 0) posix_spawn_file_actions_adddup2(&actions, writeFd, targetFd);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    auto args = CStrings(argv);
    auto env = CStrings(environment);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) Fail("cannot start " + argv[0] + ": " + std::strerror(error));
    return pid;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool overridden =
            std::any_of(overrides.begin(), overrides.end(), [&](const auto& o) { return o.first == name; });
        if (!overridden) result.push_back(text);
    }
    for (const auto& [name, value] : overrides) result.push_back(name + "=" + value);
    return result;
}

// Reads up to a newline from fd, or fails after timeoutMs.
std::optional<std::string> ReadLine(int fd, int timeoutMs) {
    std::string text;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char buffer[64];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;  // closed without a report
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

struct Xvfb {
    pid_t pid = -1;
    std::string display;
};

Xvfb StartXvfb() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
    Xvfb server;
    server.pid = Spawn({"Xvfb", "-displayfd", std::to_string(kProbeFd), "-screen", "0", "1280x1024x24", "-nolisten",
                        "tcp", "-noreset"},
                       EnvironmentWith({}), fds[1], kProbeFd, true);
    xvfbPid = server.pid;
    ::close(fds[1]);
    const auto line = ReadLine(fds[0], 10000);
    ::close(fds[0]);
    if (!line) Fail("Xvfb did not report its display");
    server.display = line->substr(0, line->find('\n'));
    server.display.insert(server.display.begin(), ':');
    return server;
}

std::optional<std::pair<double, double>> RssAndPssMb(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    if (!rollup) return std::nullopt;
    std::string line;
    double rssKb = -1, pssKb = -1;
    while (std::getline(rollup, line)) {
        std::istringstream fields(line);
        std::string name;
        double kb = 0;
        fields >> name >> kb;
        if (name == "Rss:") rssKb = kb;
        if (name == "Pss:") pssKb = kb;
    }
    if (rssKb < 0 || pssKb < 0) return std::nullopt;
    return std::make_pair(rssKb / 1024.0, pssKb / 1024.0);
}

Sample Measure(const Candidate& candidate, const std::string& display) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
    const auto environment = EnvironmentWith(
        {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}, {"GROUPING_FIRST_PAINT_FD", std::to_string(kProbeFd)}});
    const auto start = Clock::now();
    const pid_t pid = Spawn(candidate.argv, environment, fds[1], kProbeFd, true);
    ::close(fds[1]);
    const auto line = ReadLine(fds[0], kPaintTimeoutMs);
    const auto painted = Clock::now();
    ::close(fds[0]);
    if (!line || line->rfind("painted", 0) != 0) {
        Stop(pid);
        Fail(candidate.label + ": ended, or gave no first-paint report within " + std::to_string(kPaintTimeoutMs) +
             " ms");
    }

    // Idle: the resident size unchanged over ten polls 25 ms apart (at most 3 s).
    std::optional<std::pair<double, double>> memory;
    double steadyRss = -1;
    int steadyPolls = 0;
    for (int poll = 0; poll < 120 && steadyPolls < 10; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        memory = RssAndPssMb(pid);
        if (!memory) break;
        steadyPolls = memory->first == steadyRss ? steadyPolls + 1 : 0;
        steadyRss = memory->first;
    }
    Stop(pid);
    if (!memory) Fail(candidate.label + ": ended before its memory was read");
    return {std::chrono::duration<double, std::milli>(painted - start).count(), memory->first, memory->second};
}

double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return values[below] * (1 - fraction) + values[above] * fraction;
}

std::string Figure(const std::vector<double>& values, const char* format) {
    char text[160];
    char median[32], low[32], high[32];
    std::snprintf(median, sizeof median, format, Quantile(values, 0.5));
    std::snprintf(low, sizeof low, format, Quantile(values, 0.25));
    std::snprintf(high, sizeof high, format, Quantile(values, 0.75));
    std::snprintf(text, sizeof text, "%s (%s-%s)", median, low, high);
    return text;
}

std::vector<double> Ratios(const std::vector<double>& of, const std::vector<double>& to) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < of.size() && i < to.size(); ++i) ratios.push_back(of[i] / to[i]);
    return ratios;
}

}  // namespace

int main(int argc, char* argv[]) {
    int runs = 15;
    std::vector<Candidate> candidates = {
        {"program", {GROUPING_PROGRAM_PATH}, {}, {}, {}},
        {"bare window (same captions)", {BARE_WINDOW_PATH}, {}, {}, {}},
        {"bare window (Latin captions)", {BARE_WINDOW_PATH, "--latin"}, {}, {}, {}},
        // What no lighter build of the same window can go below: the faces of its
        // first paint (the window's captions in its serif face).
        {"bare + serif captions", {BARE_WINDOW_PATH, "--serif"}, {}, {}, {}},
        // And with every library the program links, whether opened at start or on
        // first use: what the program's start would cost with all of them.
        {"bare + program's libraries", {LINKED_BARE_WINDOW_PATH}, {}, {}, {}},
        {"bare + libraries + serif captions", {LINKED_BARE_WINDOW_PATH, "--serif"}, {}, {}, {}},
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            runs = std::atoi(argv[i] + 7);
            if (runs < 1 || runs > 1000) Fail("--runs takes 1 to 1000");
        } else if (argv[i][0] == '-') {
            Fail(std::string("unknown option ") + argv[i] + " (usage: startup_bench [--runs=N] [EXTRA_PROGRAM...])");
        } else {
            candidates.push_back({argv[i], {argv[i]}, {}, {}, {}});
        }
    }

    const Xvfb server = StartXvfb();
    for (const Candidate& candidate : candidates) Measure(candidate, server.display);  // warm-up
    for (int run = 0; run < runs; ++run) {
        // The order turns with every run, so no program always follows the same one.
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            Candidate& candidate = candidates[(k + static_cast<std::size_t>(run)) % candidates.size()];
            const Sample sample = Measure(candidate, server.display);
            candidate.paintMs.push_back(sample.paintMs);
            candidate.rssMb.push_back(sample.rssMb);
            candidate.pssMb.push_back(sample.pssMb);
        }
    }
    Stop(server.pid);
    xvfbPid = -1;

    std::printf("%d runs per program under Xvfb %s; median (quartiles)\n\n", runs, server.display.c_str());
    std::printf("%-34s %-24s %-24s %-24s %-20s %-20s\n", "", "first paint ms", "RSS MB", "PSS MB", "paint / bare",
                "RSS / bare");
    const Candidate& bare = candidates[1];
    for (const Candidate& c : candidates) {
        std::printf("%-34s %-24s %-24s %-24s %-20s %-20s\n", c.label.c_str(), Figure(c.paintMs, "%.1f").c_str(),
                    Figure(c.rssMb, "%.1f").c_str(), Figure(c.pssMb, "%.1f").c_str(),
                    Figure(Ratios(c.paintMs, bare.paintMs), "%.2f").c_str(),
                    Figure(Ratios(c.rssMb, bare.rssMb), "%.2f").c_str());
    }
    std::printf("\nRatios are taken run by run against the bare window with the same captions.\n");
    return 0;
}
