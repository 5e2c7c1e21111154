#pragma once

// The grouping run target's input: lines of text, so that seeds can be written
// by hand and a kept crash input can be read.
//
//   line 1   the tolerance text
//   line 2   the total text
//   line 3   the group-count text
//   line 4   the random source's starting seed: the decimal digits the line
//            starts with (none: 0); among the bytes after them, "!" lets the
//            run go on to the real limit of failed attempts (only rosters of
//            up to six subjects), and "p" asks for the stricter balance test
//            of every ordered pair of groups (only up to 256 groups); a "D"
//            gives the run a design: each of the letters s, m, i, n after it
//            (up to the line's end) names the next roster column after the
//            weight a stratum, a decimal measure, a whole-number measure or a
//            note (measures take the tolerance text of line 1), w asks for
//            balance within strata, x for decimal weights, t for the seed
//            typed into the design (the random source then starts elsewhere)
//   then     one subject a line: ID, a tab, the weight text (no tab: an empty
//            weight; with a design, further tabs separate the design's
//            columns); or a line #N[%M][!] that adds N made-up subjects with
//            IDs s1, s2, ... (with %M: s(k mod M), so IDs repeat) and weights
//            40 to 260 (with !: also written as 20.5, $1A, " 7" or -7), and
//            with a design strata F and M in turn (a second stratum column
//            changes every second subject, a third every fourth) and measures
//            1 to 100, some with .5.
//
// Texts are taken byte for byte; only the line break ends a line.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/roster.h"

namespace fuzz {

struct RunInput {
    std::string tolerance;
    std::string total;
    std::string groupCount;
    std::uint32_t seed = 0;
    bool toTheLimit = false;
    bool everyPair = false;
    // The design's letters (see above) when line 4 holds a "D".
    std::optional<std::string> design;
    std::vector<core::RosterRow> subjects;  // with a design, `further` holds the design's columns
};

// Longer rosters are cut at this many subjects: the fuzzer's time is better
// spent on many runs than on one huge one.
inline constexpr std::size_t kMaxFuzzSubjects = 4000;

namespace detail {

inline bool ReadCount(std::string_view text, std::size_t& i, std::uint32_t& count) {
    const std::size_t start = i;
    count = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        count = count > 100000 ? count : count * 10 + static_cast<std::uint32_t>(text[i] - '0');
    }
    return i > start;
}

// "#N[%M][!]": false when the line has any other shape (it is then a subject).
inline bool AddMadeUpSubjects(std::string_view line, std::uint32_t seed, const std::optional<std::string>& design,
                              std::vector<core::RosterRow>& subjects) {
    if (line.empty() || line[0] != '#') return false;
    std::size_t i = 1;
    std::uint32_t count = 0;
    std::uint32_t modulus = 0;
    if (!ReadCount(line, i, count)) return false;
    if (i < line.size() && line[i] == '%') {
        ++i;
        if (!ReadCount(line, i, modulus) || modulus == 0) return false;
    }
    const bool mixedForms = i < line.size() && line[i] == '!';
    if (mixedForms) ++i;
    if (i != line.size()) return false;

    std::uint32_t state = seed ^ 0x9E3779B9u;
    for (std::uint32_t k = 1; k <= count && subjects.size() < kMaxFuzzSubjects; ++k) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t weight = 40 + (state >> 8) % 221;
        // Built by appending: GCC 12 warns falsely on "literal" + std::string.
        std::string text;
        const std::uint32_t form = mixedForms ? (state >> 28) % 8 : 7;
        if (form == 1)
            text.append("$").append(std::to_string(weight % 10)).append("A");
        else
            text.append(form == 2 ? " " : form == 3 ? "-" : "").append(std::to_string(weight));
        if (form == 0) text.append(".5");
        std::string id("s");
        id.append(std::to_string(modulus ? k % modulus : k));
        std::vector<std::string> cells;
        std::uint32_t strata = 0;
        for (const char role : design.value_or("")) {
            if (role == 's') {
                cells.push_back(((k - 1) >> strata++) % 2 ? "M" : "F");
            } else if (role == 'm' || role == 'i') {
                state = state * 1664525u + 1013904223u;
                std::string value = std::to_string(1 + (state >> 8) % 100);
                if (role == 'm' && (state >> 30) == 0) value.append(".5");
                cells.push_back(std::move(value));
            } else if (role == 'n') {
                cells.push_back("note");
            }
        }
        subjects.push_back({std::move(id), std::move(text), std::move(cells)});
    }
    return true;
}

}  // namespace detail

inline RunInput ParseRunInput(std::string_view bytes) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    RunInput input;
    auto line = [&](std::size_t n) { return n < lines.size() ? std::string(lines[n]) : std::string(); };
    input.tolerance = line(0);
    input.total = line(1);
    input.groupCount = line(2);
    const std::string seed = line(3);
    std::size_t i = 0;
    for (; i < seed.size() && seed[i] >= '0' && seed[i] <= '9'; ++i) {
        input.seed = input.seed * 10 + static_cast<std::uint32_t>(seed[i] - '0');
    }
    input.toTheLimit = seed.find('!', i) != std::string::npos;
    input.everyPair = seed.find('p', i) != std::string::npos;
    if (const std::size_t d = seed.find('D', i); d != std::string::npos) input.design = seed.substr(d + 1);
    for (std::size_t n = 4; n < lines.size() && input.subjects.size() < kMaxFuzzSubjects; ++n) {
        // A final line break ends the last line; it starts no subject.
        if (n + 1 == lines.size() && lines[n].empty()) break;
        if (detail::AddMadeUpSubjects(lines[n], input.seed, input.design, input.subjects)) continue;
        const std::size_t tab = lines[n].find('\t');
        if (tab == std::string_view::npos) {
            input.subjects.push_back({std::string(lines[n]), std::string(), {}});
        } else if (!input.design) {
            input.subjects.push_back({std::string(lines[n].substr(0, tab)), std::string(lines[n].substr(tab + 1)), {}});
        } else {
            std::vector<std::string> cells;
            std::size_t start = tab + 1;
            for (;;) {
                const std::size_t next = lines[n].find('\t', start);
                cells.emplace_back(
                    lines[n].substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
                if (next == std::string_view::npos) break;
                start = next + 1;
            }
            std::string weight = std::move(cells.front());
            cells.erase(cells.begin());
            input.subjects.push_back({std::string(lines[n].substr(0, tab)), std::move(weight), std::move(cells)});
        }
    }
    return input;
}

}  // namespace fuzz
