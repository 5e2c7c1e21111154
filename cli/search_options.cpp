/*
 * Reads and refuses the --threads value. The limit of four digits comes before the arithmetic, so
 * the number cannot wrap; leading zeros are accepted, and "0" fails the range check.
 */
#include "cli/search_options.h"

#include "core/best_of_search.h"

namespace grouping_cli {

std::optional<unsigned> ParseThreads(const std::string& text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > core::kMaxSearchThreads) return std::nullopt;
    return value;
}

std::string ThreadsRefusal(const std::string& text) {
    return "--threads 须为 1 到 " + std::to_string(core::kMaxSearchThreads) + " 之间的整数：“" + text + "”";
}

}  // namespace grouping_cli
