// grouping-cli from start to exit on a CSV roster of 10,000 subjects, beside
// starting /bin/true and a plain read of the same file (/bin/cat into
// /dev/null), all started the same way and interleaved in one run. Prints the
// medians of wall-clock and CPU time (user + system of the process), and the
// command line's own time: its median less that of /bin/true.
//   cli_bench [runs]   (default 41)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Builds a throwaway roster in a per-process temporary folder, then measures a fixed list of
// commands that read it or serve as baselines. RunOnce starts one child, waits for it and returns
// its Timing; main appends that to the command's own wall and cpu vectors, and Median reduces them
// once every round is done. A child that cannot start or exits non-zero ends the whole program
// with status 1, so no table is printed from partial figures.
extern char** environ;

namespace {

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

Timing RunOnce(const std::vector<std::string>& command) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The pointers borrow from command, which must outlive the spawn; posix_spawn takes char* but
    // does not change the strings.
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // argv[0] is used as a path, with no search of PATH, so each command has to name its program
    // by path.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    // wait4 returns the usage of this one child, where getrusage(RUSAGE_CHILDREN) would add up all
    // children so far. A wait interrupted by a signal returns -1 and is repeated.
    while (wait4(pid, &status, 0, &usage) < 0) {}
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", argv[0], WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        std::exit(1);
    }
    // Seconds and microseconds to milliseconds: 1 s and 2500 us give 1002.5.
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {std::chrono::duration<double, std::milli>(end - start).count(), ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// Sorts its own copy, so the caller's order stays. 41 values give index 20, the middle one; an
// even count gives the upper of the two middle values. Needs at least one value.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    // atoi turns text without a number into 0, which max raises to 1, so Median never gets an
    // empty vector.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cli_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string roster = (folder / "roster.csv").string();
    {
        // IDs and weights as a lab's export has them: a heading, 10,000 subjects.
        std::ofstream file(roster, std::ios::binary);
        // The fixed seed repeats the same weights each time the benchmark runs. The enclosing
        // block closes the file, flushing it before a command reads it.
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> weight(150, 250);
        file << "编号,体重\r\n";
        for (int i = 1; i <= 10000; ++i) file << "大鼠-" << i << ',' << weight(random) << "\r\n";
    }
    struct Command {
        const char* name;
        std::vector<std::string> argv;
        std::vector<double> wall, cpu;
    };
    // /bin/true must stay first: commands[0] is the baseline subtracted below.
    std::vector<Command> commands = {
        {"/bin/true", {"/bin/true"}, {}, {}},
        {"/bin/cat roster.csv", {"/bin/cat", roster}, {}, {}},
        {"grouping-cli --version (start and exit)", {GROUPING_CLI_PATH, "--version"}, {}, {}},
        {"grouping-cli group roster.csv -g 10", {GROUPING_CLI_PATH, "group", roster, "-g", "10"}, {}, {}},
        {"grouping-cli group roster.csv -g 100", {GROUPING_CLI_PATH, "group", roster, "-g", "100"}, {}, {}},
        {"... -g 10 --out groups.xlsx --record run.json",
         {GROUPING_CLI_PATH, "group", roster, "-g", "10", "--out", (folder / "groups.xlsx").string(), "--record",
          (folder / "run.json").string()},
         {},
         {}},
    };
    for (Command& command : commands) RunOnce(command.argv);  // warm the page cache
    for (int r = 0; r < runs; ++r) {
        for (Command& command : commands) {
            const Timing t = RunOnce(command.argv);
            command.wall.push_back(t.wallMs);
            command.cpu.push_back(t.cpuMs);
        }
    }
    const double trueWall = Median(commands[0].wall);
    std::printf("%d runs each, interleaved; medians in ms\n", runs);
    std::printf("%-48s %10s %10s %14s\n", "command", "wall", "cpu", "wall - true");
    for (const Command& command : commands) {
        const double wall = Median(command.wall);
        std::printf("%-48s %10.2f %10.2f %14.2f\n", command.name, wall, Median(command.cpu), wall - trueWall);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
