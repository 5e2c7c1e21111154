/*
 * Gives each file test a fresh temporary directory: SetUp creates it and stores its path in dir_,
 * the helpers build paths in it or inspect and write files by full path, and TearDown deletes it
 * with its contents. A file that is missing reads as an empty string or a mode of 0 instead of
 * raising an error.
 */
#pragma once

// A folder of its own per test, removed afterwards, with the few looks at it
// the file tests need.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace safe_files_testing {

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "safe_files_test.XXXXXX").string();
        // mkdtemp writes the generated name over the X's in place, so pattern holds the real path
        // only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    // Every name in the folder (and in its subfolders, as "sub/name"), sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (auto it = std::filesystem::recursive_directory_iterator(dir_);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            names.push_back(it->path().lexically_relative(dir_).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The inner block closes the file before chmod, which sets the mode exactly, whatever the
    // umask.
    static void Put(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
        { std::ofstream(path, std::ios::binary) << bytes; }
        ::chmod(path.c_str(), mode);
    }
    static mode_t ModeOf(const std::string& path) {
        struct stat info {};
        // lstat describes a link itself, not its destination.
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
    }

    std::filesystem::path dir_;
};

}  // namespace safe_files_testing
