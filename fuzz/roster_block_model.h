#pragma once

// The roster block target's model of what the readers must give, written
// independently of roster_io: a UTF-8 checker, line counting, and a splitter
// that reads a text by one separator byte character by character.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Index of the first byte that is not part of well-formed UTF-8 (shortest
// form, no surrogates, nothing above U+10FFFF), or text.size().
inline std::size_t ModelFirstInvalidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return i;
        std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return i;
            code = code << 6 | (next & 0x3F);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
        i += length;
    }
    return text.size();
}

inline bool ModelValidUtf8(std::string_view text) { return ModelFirstInvalidUtf8(text) == text.size(); }

// Line breaks (CR LF, LF, lone CR) plus one: the lines a text's messages may name.
inline std::int64_t LineCount(std::string_view text) {
    std::int64_t lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            ++lines;
        else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            ++lines;
    }
    return lines;
}

struct ModelReading {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::int64_t> firstLines;
    bool unclosedQuote = false;
    std::int64_t unclosedLine = 0;
    // Bytes of each kind left outside quoted fields (not counting separators).
    std::size_t tabsOutside = 0;
    std::size_t commasOutside = 0;
    std::size_t semicolonsOutside = 0;
    bool anyRowSplit = false;  // some row has more than one field
};

// A text read by one separator (0: none): a field that begins with a quote runs
// to the next lone quote ("" inside is one quote; separators and line breaks
// inside are kept), anything after the closing quote is kept after it; a quote
// elsewhere is an ordinary byte. One line break at the very end makes no row.
inline ModelReading ModelSplit(std::string_view text, char separator) {
    ModelReading m;
    std::vector<std::string> row;
    std::string field;
    bool fieldStart = true;
    bool inQuotes = false;
    bool rowPending = false;  // bytes of the current row have been read
    std::int64_t line = 1;
    std::int64_t rowLine = 1;
    std::int64_t quoteLine = 0;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    field += '"';
                    i += 2;
                } else {
                    inQuotes = false;
                    ++i;
                }
                continue;
            }
            if (c == '\n' || (c == '\r' && (i + 1 >= n || text[i + 1] != '\n'))) ++line;
            field += c;
            ++i;
            continue;
        }
        rowPending = true;
        if (fieldStart && c == '"') {
            inQuotes = true;
            fieldStart = false;
            quoteLine = line;
            ++i;
            continue;
        }
        if (separator != 0 && c == separator) {
            row.push_back(std::move(field));
            field.clear();
            fieldStart = true;
            ++i;
            continue;
        }
        if (c == '\n' || c == '\r') {
            i += c == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
            row.push_back(std::move(field));
            field.clear();
            m.anyRowSplit = m.anyRowSplit || row.size() > 1;
            m.rows.push_back(std::move(row));
            row.clear();
            m.firstLines.push_back(rowLine);
            rowLine = ++line;
            fieldStart = true;
            rowPending = false;
            continue;
        }
        fieldStart = false;
        m.tabsOutside += c == '\t';
        m.commasOutside += c == ',';
        m.semicolonsOutside += c == ';';
        field += c;
        ++i;
    }
    if (inQuotes) {
        m.unclosedQuote = true;
        m.unclosedLine = quoteLine;
        return m;
    }
    if (rowPending) {
        row.push_back(std::move(field));
        m.anyRowSplit = m.anyRowSplit || row.size() > 1;
        m.rows.push_back(std::move(row));
        m.firstLines.push_back(rowLine);
    }
    return m;
}

}  // namespace fuzz
