#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace roster_io::detail {

// One field as it stands in the text: for a field that began with a quote,
// the bytes between the quotes (doubled quotes still doubled) and then the
// bytes after the closing quote; otherwise only the plain bytes.
struct RawField {
    bool quoted;
    std::string_view inQuotes;
    std::string_view plain;
};

enum class ScanEnd { kDone, kStopped, kUnclosedQuote };

struct ScanResult {
    ScanEnd end;
    std::int64_t line;  // the line where the unclosed quote opened
};

// Splits text into lines of fields by separator (0: none) and hands them to
// visitor.Field(const RawField&, std::int64_t line) and
// visitor.EndLine(std::int64_t firstLine); either may return false to stop.
// Line breaks: CR LF, LF, lone CR. One break at the very end makes no line.
template <typename Visitor>
ScanResult ScanFields(std::string_view text, char separator, Visitor& visitor) {
    const std::size_t n = text.size();
    const char* s = text.data();
    std::size_t pos = 0;
    std::int64_t line = 1;
    auto endsPlain = [separator](char c) { return c == separator || c == '\n' || c == '\r'; };

    while (pos < n) {
        const std::int64_t firstLine = line;
        for (;;) {
            RawField field{false, {}, {}};
            const std::int64_t fieldLine = line;
            if (pos < n && s[pos] == '"') {
                field.quoted = true;
                const std::size_t open = pos + 1;
                std::size_t i = open;
                for (;;) {
                    if (i >= n) return {ScanEnd::kUnclosedQuote, fieldLine};
                    const char c = s[i];
                    if (c == '"') {
                        if (i + 1 < n && s[i + 1] == '"') {
                            i += 2;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n')
                        ++line;
                    else if (c == '\r' && (i + 1 >= n || s[i + 1] != '\n'))
                        ++line;
                    ++i;
                }
                field.inQuotes = text.substr(open, i - open);
                pos = i + 1;
            }
            const std::size_t plainStart = pos;
            while (pos < n && !endsPlain(s[pos])) ++pos;
            field.plain = text.substr(plainStart, pos - plainStart);
            if (!visitor.Field(field, fieldLine)) return {ScanEnd::kStopped, 0};
            if (pos < n && s[pos] == separator) {
                ++pos;
                continue;
            }
            break;
        }
        if (pos < n) {
            if (s[pos] == '\r' && pos + 1 < n && s[pos + 1] == '\n') ++pos;
            ++pos;
            ++line;
        }
        if (!visitor.EndLine(firstLine)) return {ScanEnd::kStopped, 0};
    }
    return {ScanEnd::kDone, 0};
}

}  // namespace roster_io::detail
