#pragma once

// Runs a program as a script would: arguments, a file or text as standard
// input, standard output and error captured whole, the exit status.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace cli_testing {

struct ProgramResult {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

inline std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

inline void WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// `folder` holds the captured streams and the input text, and is the
// program's working folder.
// Standard output goes to `outputFile` instead when one is named (/dev/full).
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::filesystem::path& folder, const std::string& standardInput = {},
                                const std::filesystem::path& outputFile = {}) {
    const std::filesystem::path in = folder / "stdin", err = folder / "stderr";
    const std::filesystem::path out = outputFile.empty() ? folder / "stdout" : outputFile;
    WriteWhole(in, standardInput);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    int wait = 0;
    while (waitpid(pid, &wait, 0) < 0) {}
    ProgramResult result;
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    if (outputFile.empty()) result.out = ReadWhole(out);
    result.err = ReadWhole(err);
    return result;
}

}  // namespace cli_testing
