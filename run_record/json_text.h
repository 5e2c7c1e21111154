#pragma once

// Texts as the record's JSON writes them, shared by the record and the design
// file: strings, doubles and the names of weight readings.

#include <charconv>
#include <string>
#include <string_view>

#include "core/run_parameters.h"

namespace run_record::detail {

// The double as "%.17g": read back it gives the same double.
std::string DoubleText(double value);

// A text as the record writes it: a JSON string when it is UTF-8, else
// {"hex": "…"} of its bytes.
void AppendJsonText(std::string& out, const std::string& text);

// A text this program made (digits, names) as a JSON string.
void AppendJsonEscaped(std::string& out, std::string_view text);

// "whole-number" or "decimal": the record's name of a weight reading.
const char* WeightReadingName(core::WeightReading reading);

// Writes members by hand, one roster row or member a line.
class JsonWriter {
public:
    std::string& out;

    JsonWriter& Key(const char* name) {
        out += '"';
        out += name;
        out += "\": ";
        return *this;
    }
    JsonWriter& Text(const std::string& text) {
        AppendJsonText(out, text);
        return *this;
    }
    JsonWriter& Ascii(const std::string& text) {  // texts this program made: digits, names
        AppendJsonEscaped(out, text);
        return *this;
    }
    template <typename Integer>
    JsonWriter& Number(Integer value) {
        char digits[24];  // std::to_string's digits, without a string of their own
        out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        return *this;
    }
    JsonWriter& Bool(bool value) {
        out += value ? "true" : "false";
        return *this;
    }
    JsonWriter& Raw(const char* text) {
        out += text;
        return *this;
    }
};

}  // namespace run_record::detail
