#pragma once

// An invariant of a fuzz target that does not hold ends the program at once
// with its description, so libFuzzer keeps the input as a crash and a replay
// run fails the test that replayed it.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "invariant failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz

// The description is built only when the invariant fails: checks run millions
// of times, and a description may read what holds only if the check failed.
#define FUZZ_REQUIRE(holds, what)         \
    do {                                  \
        if (!(holds)) ::fuzz::Fail(what); \
    } while (false)

namespace fuzz {

// A text quoted for a report: printable ASCII as is, every other byte as \xNN,
// cut after `limit` bytes (the report names the length).
inline std::string Quoted(const std::string& text, std::size_t limit = 80) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 32 && byte < 127 && byte != '"' && byte != '\\') {
            out += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    out += '"';
    if (text.size() > limit) out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace fuzz
