/*
 * Gives a test a private folder under the system's temporary directory, which lives exactly as
 * long as the ScratchFolder object; copying is disabled so that only one object ever deletes it.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

// A fresh folder per test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "grouping-cli-test-XXXXXX").string();
        // mkdtemp replaces the six X in place, so name holds the real path only after this call.
        if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = name;
    }
    ~ScratchFolder() {
        // With an error code remove_all reports failure without throwing, which matters in a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};
