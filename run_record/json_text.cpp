#include "run_record/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/utf8.h"

namespace run_record::detail {

std::string DoubleText(double value) {
    char text[64];
    if (std::isfinite(value)) {
        // A whole number below 10^15 is its digits under "%.17g" (no
        // exponent, no point): the sums and extremes of whole weights.
        if (std::fabs(value) < 1e15 && value == std::trunc(value) && !(value == 0 && std::signbit(value))) {
            const auto end = std::to_chars(text, text + sizeof text, static_cast<std::int64_t>(value)).ptr;
            return std::string(text, end);
        }
        // The same digits as "%.17g" (to_chars with a precision is defined as
        // printf's conversion) in a fifth of the time: a record holds
        // thousands of them.
        const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr;
        return std::string(text, end);
    }
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

void AppendJsonEscaped(std::string& out, std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += '"';
    // Runs of bytes that need no escape go in whole.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        if (byte >= 0x20) {
            out += '\\';
            out += c;
        } else {
            out += "\\u00";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void AppendJsonText(std::string& out, const std::string& text) {
    if (core::IsValidUtf8(text)) {
        AppendJsonEscaped(out, text);
        return;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "{\"hex\": \"";
    for (unsigned char c : text) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    out += "\"}";
}

const char* WeightReadingName(core::WeightReading reading) {
    return reading == core::WeightReading::kDecimal ? "decimal" : "whole-number";
}

}  // namespace run_record::detail
