#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace roster_io {

// Which sheet to read: by its place (0: the first) or by its name.
struct SheetChoice {
    std::size_t index = 0;
    std::optional<std::string> name;

    static SheetChoice First() { return {}; }
    static SheetChoice ByIndex(std::size_t i) { return {i, std::nullopt}; }
    static SheetChoice ByName(std::string n) { return {0, std::move(n)}; }
};

}  // namespace roster_io
