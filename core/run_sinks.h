#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace core {

// What a run tells the window while it runs.
struct RunSinks {
    std::function<void(const std::string&)> message;  // modal: returns when dismissed
    std::function<void(std::int32_t)> selectRosterRow;
    std::function<void(const std::string&)> progress;  // after every attempt
};

}  // namespace core
