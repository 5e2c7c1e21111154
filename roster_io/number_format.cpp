/*
 * Renders a double as the text a spreadsheet shows for it under a number format code. FormatNumber
 * picks the section of the code that fits the value, Tokenize cuts it into tokens, and RenderDate
 * or RenderNumber writes them out, depending on whether a date token was seen. GeneralNumber is
 * the way out for values or codes these cannot show: infinities, fractions, dates out of range,
 * conditions that leave no section. BuiltinNumberFormat gives the code that belongs to a format
 * id. Nothing is kept between calls, and the section views point into the caller's code.
 */
#include "roster_io/number_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace roster_io::detail {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Both sides are lowered. at must not exceed text.size(), or the unsigned difference wraps round.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[at + i]) != Lower(prefix[i])) return false;
    return true;
}

// ---- General --------------------------------------------------------------

std::string TrimFraction(std::string text) {
    // Without a point the zeros are part of the integer: "100" must stay, while "2.50" becomes
    // "2.5" and "3.000" becomes "3".
    if (text.find('.') == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string Fixed(double value, int decimals) {
    // The largest double has 309 digits before the point; 400 bytes hold them with a sign, the
    // point and 88 decimals.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// ---- Sections ----------------------------------------------------------------

// Splits at ';' outside quotes, escapes and brackets.
std::vector<std::string_view> Sections(std::string_view code) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t end = code.find('"', i + 1);
            // An unclosed quote takes in the rest of the code, so no ';' after it splits.
            i = end == std::string_view::npos ? code.size() : end;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The character after these three belongs to them, so an escaped ';' does not split.
            // For a multi-byte character one byte is skipped; its other bytes are 0x80 or above
            // and match none of the tests here.
            ++i;
        } else if (c == '[') {
            const std::size_t end = code.find(']', i + 1);
            i = end == std::string_view::npos ? code.size() : end;
        } else if (c == ';') {
            sections.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last section is added even when empty, so there is at least one and FormatNumber may
    // read sections[0] for an empty code.
    sections.push_back(code.substr(std::min(start, code.size())));
    return sections;
}

// A comparison such as [>=100] at the head of a section. An operator outside the six known ones
// does not hold for any value.
struct Condition {
    bool present = false;
    std::string op;
    double operand = 0;
    bool Holds(double value) const {
        if (op == "<") return value < operand;
        if (op == "<=") return value <= operand;
        if (op == ">") return value > operand;
        if (op == ">=") return value >= operand;
        if (op == "=") return value == operand;
        if (op == "<>") return value != operand;
        return false;
    }
};

Condition ConditionOf(std::string_view section) {
    Condition condition;
    // Goes through the brackets at the head of the section and stops at the first other character.
    // In "[Red][>=100]0" the first bracket has no operator and is passed over, the second gives
    // ">=" and 100.
    for (std::size_t i = 0; i < section.size() && section[i] == '[';) {
        const std::size_t end = section.find(']', i);
        if (end == std::string_view::npos) break;
        const std::string_view inside = section.substr(i + 1, end - i - 1);
        std::size_t opLength = 0;
        while (opLength < inside.size() &&
               (inside[opLength] == '<' || inside[opLength] == '>' || inside[opLength] == '='))
            ++opLength;
        if (opLength > 0) {
            condition.present = true;
            condition.op = std::string(inside.substr(0, opLength));
            // strtod needs a terminated string, which a view does not promise, hence the copy.
            // Text that is no number gives 0.
            condition.operand = std::strtod(std::string(inside.substr(opLength)).c_str(), nullptr);
        }
        i = end + 1;
    }
    return condition;
}

// ---- Tokens ----------------------------------------------------------------------

enum class Kind { kLiteral, kDigit, kPoint, kComma, kPercent, kExponent, kGeneral, kDatePart, kAmPm, kFraction };

struct Token {
    Kind kind;
    std::string text;  // literal text; digit: '0' '#' '?'; exponent: "+" or "-"; date part: lower-case run
};

// The letters that can start a date run. Tokenize tests for General, AM/PM and the exponent first,
// because they begin with some of the same letters.
bool IsDateLetter(char c) {
    c = Lower(c);
    return c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 's' || c == 'e' || c == 'a' || c == 'g' || c == 'b';
}

// date is set by any date, time or AM/PM token and sends the whole section to RenderDate.
// chineseNames comes from a locale switch and changes month and weekday names.
struct Parsed {
    std::vector<Token> tokens;
    bool date = false;
    bool chineseNames = false;
};

// The order of the tests matters: quotes, escapes and brackets come first so that letters inside
// them are not taken for codes, and the longer words come before the single letters they contain.
// What matches nothing becomes literal text.
Parsed Tokenize(std::string_view section) {
    Parsed parsed;
    std::vector<Token>& tokens = parsed.tokens;
    // Neighbouring literals are merged into one token.
    const auto literal = [&](std::string text) {
        if (!tokens.empty() && tokens.back().kind == Kind::kLiteral)
            tokens.back().text += text;
        else
            tokens.push_back({Kind::kLiteral, std::move(text)});
    };
    for (std::size_t i = 0; i < section.size();) {
        const char c = section[i];
        if (c == '"') {
            const std::size_t end = section.find('"', i + 1);
            const std::size_t stop = end == std::string_view::npos ? section.size() : end;
            literal(std::string(section.substr(i + 1, stop - i - 1)));
            i = stop + 1;
        } else if (c == '\\') {
            // The escaped character, whole if it is a multi-byte one.
            std::size_t length = 1;
            while (i + 1 + length < section.size() &&
                   (static_cast<unsigned char>(section[i + 1 + length]) & 0xC0) == 0x80)
                ++length;
            if (i + 1 < section.size()) literal(std::string(section.substr(i + 1, length)));
            i += 1 + length;
        } else if (c == '_') {
            // An underscore asks for a gap as wide as the next character. One space stands for it,
            // and that character is skipped.
            literal(" ");
            i += 2;
        } else if (c == '*') {
            // A star asks for the next character to fill the cell's width. Plain text has no
            // width, so both are dropped.
            i += 2;
        } else if (c == '[') {
            const std::size_t end = section.find(']', i);
            const std::size_t stop = end == std::string_view::npos ? section.size() : end;
            const std::string_view inside = section.substr(i + 1, stop - i - 1);
            std::string lower;
            for (const char ch : inside) lower.push_back(Lower(ch));
            // These bracketed runs are elapsed times, which may pass 24 hours or 60 minutes. They
            // keep their brackets in the token so that RenderDate can tell them from clock times.
            if (lower == "h" || lower == "hh" || lower == "m" || lower == "mm" || lower == "s" || lower == "ss") {
                tokens.push_back({Kind::kDatePart, "[" + lower + "]"});
                parsed.date = true;
            } else if (inside.starts_with("$")) {
                const std::size_t dash = inside.find('-');
                // The text between '$' and the dash is a currency sign: "[$¥-804]" shows "¥", and
                // "[$-804]" adds an empty literal.
                literal(
                    std::string(inside.substr(1, dash == std::string_view::npos ? std::string_view::npos : dash - 1)));
                if (dash != std::string_view::npos) {
                    // lower has the same length as inside, since Lower works byte by byte, so dash
                    // fits both.
                    const std::string locale(lower.substr(dash + 1));
                    // Chinese locale ids (zh-CN 804, zh-TW 404, zh-HK C04, zh-SG 1004, zh-MO 1404).
                    for (const char* id : {"804", "404", "c04", "1004", "1404", "zh"})
                        if (locale.find(id) != std::string::npos) parsed.chineseNames = true;
                }
            }
            // Colours, conditions and other switches show nothing.
            i = stop + 1;
        } else if (StartsWithNoCase(section, i, "general")) {
            // Tested before the date letters, or the 'g', 'e' and 'a' of General would be read as
            // date codes.
            tokens.push_back({Kind::kGeneral, {}});
            i += 7;
        } else if (StartsWithNoCase(section, i, "am/pm") || StartsWithNoCase(section, i, "a/p")) {
            const std::size_t length = StartsWithNoCase(section, i, "am/pm") ? 5 : 3;
            // The token keeps the code's own spelling, because RenderDate cuts its output from it:
            // "am/pm" shows "am" or "pm" in lower case.
            tokens.push_back({Kind::kAmPm, std::string(section.substr(i, length))});
            parsed.date = true;
            i += length;
        } else if (section.compare(i, 13, "上午/下午") == 0) {
            tokens.push_back({Kind::kAmPm, "上午/下午"});
            parsed.date = true;
            // 13 is the length in bytes: two characters of three bytes on both sides of the slash.
            i += 13;
        } else if (c == '0' || c == '#' || c == '?') {
            tokens.push_back({Kind::kDigit, std::string(1, c)});
            ++i;
        } else if (c == '.') {
            tokens.push_back({Kind::kPoint, "."});
            ++i;
        } else if (c == ',') {
            tokens.push_back({Kind::kComma, ","});
            ++i;
        } else if (c == '%') {
            tokens.push_back({Kind::kPercent, "%"});
            ++i;
        } else if (c == '/') {
            tokens.push_back({Kind::kFraction, "/"});
            ++i;
        } else if ((c == 'E' || c == 'e') && i + 1 < section.size() &&
                   (section[i + 1] == '+' || section[i + 1] == '-')) {
            // An 'e' counts as an exponent when a sign follows; otherwise it falls through to the
            // date letters, where it means the year.
            tokens.push_back({Kind::kExponent, std::string(1, section[i + 1])});
            i += 2;
        } else if (IsDateLetter(c)) {
            // The run ends at a different letter, so "yyyymmdd" gives three tokens. Its length
            // later decides the form, such as 3, 03 or Mar for a month.
            std::size_t end = i;
            while (end < section.size() && Lower(section[end]) == Lower(c)) ++end;
            std::string run;
            for (std::size_t k = i; k < end; ++k) run.push_back(Lower(section[k]));
            if (Lower(c) == 'g' || Lower(c) == 'b') {
                // Eras and the Buddhist calendar are not shown.
            } else {
                tokens.push_back({Kind::kDatePart, run});
                parsed.date = true;
            }
            i = end;
        } else if (c == '@') {
            // '@' stands for the value as it is, which for a number is its General form.
            tokens.push_back({Kind::kGeneral, {}});
            ++i;
        } else {
            // Takes a whole UTF-8 character by including its continuation bytes, 0x80 to 0xBF.
            std::size_t length = 1;
            while (i + length < section.size() && (static_cast<unsigned char>(section[i + length]) & 0xC0) == 0x80)
                ++length;
            literal(std::string(section.substr(i, length)));
            i += length;
        }
    }
    return parsed;
}

// ---- Numbers ---------------------------------------------------------------------

std::string Grouped(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: in "1234567" before the
        // second digit (6 left) and before the fifth (3 left), giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// Places the digits into the placeholders from the right; digits beyond go
// before the first placeholder. Literals between placeholders stay.
std::vector<std::string> FillInteger(const std::vector<char>& placeholders, std::string digits) {
    std::vector<std::string> out(placeholders.size());
    std::size_t left = digits.size();
    for (std::size_t k = placeholders.size(); k-- > 0;) {
        // left counts the digits not yet placed. Once they run out, '0' shows a zero, '?' a space
        // and '#' nothing, so 7 in "000" gives "007".
        if (left > 0) {
            out[k] = std::string(1, digits[--left]);
        } else if (placeholders[k] == '0') {
            out[k] = "0";
        } else if (placeholders[k] == '?') {
            out[k] = " ";
        }
    }
    // 12345 in "000" fills the places with 3, 4 and 5, and the first becomes "123". In "000-00"
    // the same value gives "123-45", because the literal is written between the places.
    if (left > 0 && !out.empty()) out[0] = digits.substr(0, left) + out[0];
    return out;
}

// Works in three steps: it sorts the placeholders by part, turns the scaled magnitude into digit
// strings with as many decimals as there are fraction placeholders, then walks the tokens again
// and puts the prepared piece in place of each one. Both walks must agree on which part a digit
// token belongs to.
std::string RenderNumber(const std::vector<Token>& tokens, double value) {
    // The shape: placeholders of the integer, fraction and exponent parts.
    std::vector<std::size_t> integerAt, fractionAt, exponentAt;
    bool point = false, exponent = false, grouping = false;
    int percents = 0, scaling = 0;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        switch (token.kind) {
            // The state reached so far decides the part: after an E the exponent, after a point
            // the fraction, otherwise the integer.
            case Kind::kDigit: (exponent ? exponentAt : point ? fractionAt : integerAt).push_back(t); break;
            case Kind::kPoint:
                if (!exponent) point = true;
                break;
            case Kind::kExponent: exponent = true; break;
            case Kind::kPercent: ++percents; break;
            case Kind::kComma: {
                if (point || exponent) break;
                // Token positions are compared, so a literal between digit and comma means the
                // comma does not touch the digit. Between two digit placeholders it asks for
                // thousands separators.
                const bool digitBefore = !integerAt.empty() && integerAt.back() + 1 == t;
                const bool digitAfter = t + 1 < tokens.size() && tokens[t + 1].kind == Kind::kDigit;
                if (digitBefore && digitAfter)
                    grouping = true;
                else if (!integerAt.empty()) {
                    // Commas after the last digit of the integer scale by thousands.
                    std::size_t next = t;
                    while (next < tokens.size() && tokens[next].kind == Kind::kComma) ++next;
                    // In "0,," both commas pass this test, so scaling becomes 2 and 12345678 is
                    // divided to 12.345678 and shown as "12". In "#,##0," the first comma groups
                    // and the last one scales.
                    if (next == tokens.size() || tokens[next].kind != Kind::kDigit) ++scaling;
                }
                break;
            }
            default: break;
        }
    }
    // Digits are made from the magnitude; the sign is written separately at the front. Each
    // percent sign multiplies by 100, so 0.256 in "0%" gives 25.6 and then "26%".
    double magnitude = std::fabs(value);
    for (int p = 0; p < percents; ++p) magnitude *= 100;
    for (int s = 0; s < scaling; ++s) magnitude /= 1000;

    std::string integerDigits, fractionDigits, exponentText;
    const int decimals = static_cast<int>(fractionAt.size());
    if (exponent) {
        const int integerPlaces = std::max<int>(1, static_cast<int>(integerAt.size()));
        // Zero has no logarithm, so its power is set to 0.
        int power = magnitude == 0 ? 0 : static_cast<int>(std::floor(std::log10(magnitude)));
        // With '#' before the point the exponent is a multiple of their count (engineering).
        const bool engineering = integerAt.size() > 1 && tokens[integerAt.front()].text == "#";
        // In "##0.0E+0" 12345 has power 4, which is lowered to 3 and shown as "12.3E+3". The floor
        // of a real quotient is needed for small values: power -4 must go down to -6, where
        // integer division would give -3 and a mantissa below 1.
        if (engineering)
            power = static_cast<int>(std::floor(static_cast<double>(power) / integerPlaces)) * integerPlaces;
        else
            power -= (integerPlaces - 1);
        double mantissa = magnitude == 0 ? 0 : magnitude / std::pow(10.0, power);
        std::string text = Fixed(mantissa, decimals);
        const double limit = std::pow(10.0, engineering ? integerPlaces : integerPlaces);
        // Rounding can push the mantissa over its limit: 9.996 in "0.00E+00" becomes "10.00". The
        // power then goes up and the mantissa is made again from the magnitude, giving "1.00E+01".
        if (std::strtod(text.c_str(), nullptr) >= limit) {
            power += engineering ? integerPlaces : 1;
            mantissa = magnitude / std::pow(10.0, power);
            text = Fixed(mantissa, decimals);
        }
        const std::size_t dot = text.find('.');
        integerDigits = text.substr(0, dot);
        if (dot != std::string::npos) fractionDigits = text.substr(dot + 1);
        std::string powerDigits = std::to_string(std::abs(power));
        // The zeros in the exponent set its least width, so power 4 in "E+00" is written "04". The
        // minus goes in front after this padding.
        std::size_t minimum = 0;
        for (const std::size_t at : exponentAt) minimum += tokens[at].text == "0";
        while (powerDigits.size() < minimum) powerDigits.insert(powerDigits.begin(), '0');
        exponentText = powerDigits;
        if (power < 0) exponentText.insert(exponentText.begin(), '-');
    } else {
        const std::string text = Fixed(magnitude, decimals);
        const std::size_t dot = text.find('.');
        integerDigits = text.substr(0, dot);
        if (dot != std::string::npos) fractionDigits = text.substr(dot + 1);
    }
    // An empty integer lets '#' show nothing: 0.5 in "#.##" gives ".5".
    if (integerDigits == "0") integerDigits.clear();  // placeholders '0' put it back
    if (grouping) {
        // With grouping, the zeros must be added before the commas: 7 in "0,000" becomes "0007"
        // and then "0,007".
        std::size_t zeros = 0;
        for (const std::size_t at : integerAt) zeros += tokens[at].text == "0";
        while (integerDigits.size() < zeros) integerDigits.insert(integerDigits.begin(), '0');
        integerDigits = Grouped(integerDigits);
    }

    std::vector<char> integerPlaceholders;
    for (const std::size_t at : integerAt) integerPlaceholders.push_back(tokens[at].text[0]);
    std::vector<std::string> integerOut;
    if (grouping) {
        // Grouped digits no longer match the placeholders one to one, so the first placeholder
        // carries the whole text and the others stay empty.
        integerOut.assign(integerAt.size(), std::string());
        if (!integerOut.empty()) integerOut[0] = integerDigits;
    } else {
        integerOut = FillInteger(integerPlaceholders, integerDigits);
    }
    // Trailing zeros of the fraction go where '#' or '?' stand.
    std::vector<std::string> fractionOut(fractionAt.size());
    // Index of the first dropped decimal. For 1.5 in "0.0##" the decimals are "500": going from
    // the right, two zeros under '#' are dropped and the 5 stops the loop, so 1 is left and the
    // result is "1.5".
    std::size_t lastShown = fractionAt.size();
    for (std::size_t k = fractionAt.size(); k-- > 0;) {
        const char placeholder = tokens[fractionAt[k]].text[0];
        if (fractionDigits[k] != '0' || placeholder == '0') break;
        lastShown = k;
    }
    for (std::size_t k = 0; k < fractionAt.size(); ++k) {
        const char placeholder = tokens[fractionAt[k]].text[0];
        if (k < lastShown)
            fractionOut[k] = std::string(1, fractionDigits[k]);
        else if (placeholder == '?')
            fractionOut[k] = " ";
    }

    std::string out;
    // The sign goes before everything, literals included: -5 in "\"$\"0" gives "-$5". FormatNumber
    // passes the magnitude when the section brings its own sign.
    if (value < 0) out.push_back('-');
    std::size_t integerIndex = 0, fractionIndex = 0, exponentIndex = 0;
    bool inExponent = false, inFraction = false;
    bool exponentWritten = false;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        switch (token.kind) {
            case Kind::kLiteral: out += token.text; break;
            case Kind::kDigit:
                if (inExponent) {
                    // The first exponent placeholder writes the whole exponent, and the others
                    // write nothing.
                    if (!exponentWritten) {
                        out += exponentText;
                        exponentWritten = true;
                    }
                    ++exponentIndex;
                } else if (inFraction) {
                    out += fractionOut[fractionIndex++];
                } else {
                    out += integerOut[integerIndex++];
                }
                break;
            case Kind::kPoint:
                if (!inExponent) {
                    // The point is written even if all decimals after it were dropped, so 5 in
                    // "0.##" gives "5.".
                    inFraction = true;
                    out.push_back('.');
                }
                break;
            case Kind::kComma:
                if (inFraction || inExponent) out.push_back(',');
                break;
            case Kind::kPercent: out.push_back('%'); break;
            case Kind::kExponent:
                inExponent = true;
                out.push_back('E');
                // "E+" shows a plus for powers of zero and above. A minus is already in
                // exponentText and shows for both "E+" and "E-".
                if (token.text == "+" && (exponentText.empty() || exponentText[0] != '-')) out.push_back('+');
                break;
            // The magnitude is used, because the minus was already written above.
            case Kind::kGeneral: out += GeneralNumber(std::fabs(value)); break;
            default: break;
        }
    }
    (void)exponentIndex;
    return out;
}

// ---- Dates -------------------------------------------------------------------------

struct CivilDate {
    // For the 1900 system day can be 0 and the date can be 29 February 1900, so this need not be a
    // real calendar date.
    std::int64_t year;
    int month;
    int day;
};

// Days since 1970-01-01 to a date of the proleptic Gregorian calendar.
CivilDate FromDays(std::int64_t days) {
    // Moves the start to 1 March of year 0. Counting years from March puts the leap day last, so
    // month lengths do not depend on it.
    days += 719468;
    // An era is 400 years, or 146097 days. The correction for negative days makes the division
    // round down, so dayOfEra lies between 0 and 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // The leap days passed so far are taken out before dividing by 365. For 1970-01-01 dayOfEra is
    // 135080, which gives (135080 - 92 + 3 - 0) / 365 = 369.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, and five months in a row have 153 days. Day 306 of the year
    // gives month 10, day 1, which is 1 January.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March year before, hence the extra 1: era 4 and year 369
    // give 1969, and January makes it 1970.
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

// Counting from 30 December 1899 makes serials from 61 on correct in spite of the extra day in
// 1900. Serials below 60 get one day more in RenderDate, so 1 is 1 January 1900.
constexpr std::int64_t kDays1899_12_30 = -25569;  // days from 1970-01-01
constexpr std::int64_t kDays1904_01_01 = -24107;
// The first serial past the last date with a four-digit year, so it is itself excluded.
constexpr double kLastSerial = 2958466;  // 10000-01-01 in the 1900 system

constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kChineseMonths = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                                        "七月", "八月", "九月", "十月", "十一月", "十二月"};
constexpr std::array<const char*, 7> kChineseDays = {"日", "一", "二", "三", "四", "五", "六"};

std::string TwoDigits(std::int64_t n) {
    // Numbers of 10 and above keep all their digits, as elapsed hours such as 123 need.
    std::string digits = std::to_string(n);
    if (n >= 0 && n < 10) digits.insert(digits.begin(), '0');
    return digits;
}

// Expects a serial of at least 0 and below the limit that FormatNumber checks, so the divisions
// and remainders below give no negative parts. The whole part of the serial is the day, the rest
// the time.
std::string RenderDate(const Parsed& parsed, double serial, bool date1904) {
    const std::vector<Token>& tokens = parsed.tokens;
    // Digits of seconds shown decide where the time is rounded.
    int secondDecimals = 0;
    // Counts the zeros that follow a point directly after a seconds run: "mm:ss.0" gives 1,
    // "h:mm:ss" gives 0.
    for (std::size_t t = 0; t + 1 < tokens.size(); ++t) {
        if (tokens[t].kind == Kind::kDatePart &&
            (tokens[t].text[0] == 's' || tokens[t].text == "[s]" || tokens[t].text == "[ss]") &&
            tokens[t + 1].kind == Kind::kPoint) {
            for (std::size_t k = t + 2; k < tokens.size() && tokens[k].kind == Kind::kDigit && tokens[k].text == "0";
                 ++k)
                ++secondDecimals;
        }
    }
    // At most milliseconds are worked out. Zeros beyond the third are written as they stand.
    secondDecimals = std::min(secondDecimals, 3);
    const double unitsPerSecond = std::pow(10.0, secondDecimals);
    const double unitsPerDay = 86400.0 * unitsPerSecond;
    // Rounding happens once, before the split, so that a carry reaches every part: 0.999999 of a
    // day is 86399.9136 seconds and becomes 86400, which is midnight of the next day and not
    // 23:59:60.
    const auto totalUnits = static_cast<std::int64_t>(std::llround(serial * unitsPerDay));
    const std::int64_t dayNumber = totalUnits / static_cast<std::int64_t>(unitsPerDay);
    const std::int64_t dayUnits = totalUnits % static_cast<std::int64_t>(unitsPerDay);
    const auto perSecond = static_cast<std::int64_t>(unitsPerSecond);
    const std::int64_t secondOfDay = dayUnits / perSecond;
    const std::int64_t subsecond = dayUnits % perSecond;
    const std::int64_t hour = secondOfDay / 3600, minute = secondOfDay / 60 % 60, second = secondOfDay % 60;

    CivilDate date{};
    int weekday = 0;  // 0: Sunday
    if (date1904) {
        date = FromDays(kDays1904_01_01 + dayNumber);
        // Day 0 of this system, 1 January 1904, was a Friday, which is 5.
        weekday = static_cast<int>((dayNumber + 5) % 7);
    } else {
        // The 1900 system counts a 29 February 1900 that never was, and day 0.
        if (dayNumber == 0)
            date = {1900, 1, 0};
        else if (dayNumber == 60)
            date = {1900, 2, 29};
        else
            date = FromDays(kDays1899_12_30 + dayNumber + (dayNumber < 60 ? 1 : 0));
        // The weekday runs on through the day that never was. Serial 61, 1 March 1900, gives 67 %
        // 7 = 4, a Thursday as in the calendar; serials before 60 come out one weekday early.
        weekday = static_cast<int>((dayNumber + 6) % 7);
    }

    bool twelveHour = false;
    // Looked for in advance, because an AM/PM mark usually stands after the hour it changes.
    for (const Token& token : tokens) twelveHour = twelveHour || token.kind == Kind::kAmPm;

    // Which m runs are minutes: after an hour or before a second.
    std::vector<bool> minute_(tokens.size(), false);
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const std::string& text = tokens[t].text;
        // Runs of three or more are month names, and "[m]" begins with a bracket, so neither can
        // be a clock minute.
        if (tokens[t].kind != Kind::kDatePart || text[0] != 'm' || text.size() > 2) continue;
        for (std::size_t k = t; k-- > 0;) {
            // Literals and colons are passed over, and the nearest date part decides. In "yyyy/m/d
            // h:mm" the first m lies between y and d and stays a month, while "mm" follows h and
            // is minutes.
            if (tokens[k].kind != Kind::kDatePart) continue;
            if (tokens[k].text[0] == 'h' || tokens[k].text.starts_with("[h")) minute_[t] = true;
            break;
        }
        for (std::size_t k = t + 1; k < tokens.size(); ++k) {
            if (tokens[k].kind != Kind::kDatePart) continue;
            if (tokens[k].text[0] == 's' || tokens[k].text.starts_with("[s")) minute_[t] = true;
            break;
        }
    }

    std::string out;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        const std::string& text = token.text;
        switch (token.kind) {
            case Kind::kLiteral: out += text; break;
            case Kind::kPoint:
                out.push_back('.');
                for (int k = 0; k < secondDecimals && t + 1 < tokens.size() && tokens[t + 1].kind == Kind::kDigit;
                     ++k) {
                    // With two decimals perSecond is 100. A subsecond of 37 gives 37 / 10 = 3 and
                    // then 37 / 1 = 7. The digit tokens used are stepped over here, so the outer
                    // loop does not write them again.
                    const std::int64_t scale = perSecond / static_cast<std::int64_t>(std::pow(10.0, k + 1));
                    out.push_back(static_cast<char>('0' + (subsecond / std::max<std::int64_t>(scale, 1)) % 10));
                    ++t;
                }
                break;
            case Kind::kDigit: out += text; break;  // a lone 0 in a date section
            case Kind::kAmPm: {
                // Noon counts as pm and midnight as am.
                const bool pm = hour >= 12;
                if (text == "上午/下午")
                    out += pm ? "下午" : "上午";
                else if (text.size() == 5)
                    out += pm ? text.substr(3, 2) : text.substr(0, 2);
                else
                    out += pm ? text.substr(2, 1) : text.substr(0, 1);
                break;
            }
            case Kind::kDatePart: {
                if (text == "[h]" || text == "[hh]") {
                    // Elapsed hours include the whole days: serial 1.5 is one day and 12 hours, so
                    // "[h]:mm:ss" shows "36:00:00". Minutes and seconds below work the same way.
                    const std::int64_t hours = dayNumber * 24 + hour;
                    out += text == "[hh]" ? TwoDigits(hours) : std::to_string(hours);
                } else if (text == "[m]" || text == "[mm]") {
                    const std::int64_t minutes = (dayNumber * 24 + hour) * 60 + minute;
                    out += text == "[mm]" ? TwoDigits(minutes) : std::to_string(minutes);
                } else if (text == "[s]" || text == "[ss]") {
                    const std::int64_t seconds = ((dayNumber * 24 + hour) * 60 + minute) * 60 + second;
                    out += text == "[ss]" ? TwoDigits(seconds) : std::to_string(seconds);
                } else if (text[0] == 'y' || text[0] == 'e') {
                    // One or two y give the last two digits, so 2005 shows as "05"; longer runs
                    // and e give the full year.
                    out +=
                        (text[0] == 'y' && text.size() <= 2) ? TwoDigits(date.year % 100) : std::to_string(date.year);
                } else if (text[0] == 'm' && minute_[t]) {
                    out += text.size() == 2 ? TwoDigits(minute) : std::to_string(minute);
                } else if (text[0] == 'm') {
                    const auto index = static_cast<std::size_t>(date.month - 1);
                    if (text.size() == 1)
                        out += std::to_string(date.month);
                    else if (text.size() == 2)
                        out += TwoDigits(date.month);
                    else if (parsed.chineseNames)
                        out += text.size() == 3 ? std::to_string(date.month) + "月" : kChineseMonths[index];
                    else if (text.size() == 3)
                        out += std::string(kMonths[index]).substr(0, 3);
                    else if (text.size() == 4)
                        out += kMonths[index];
                    else
                        out += std::string(kMonths[index]).substr(0, 1);
                } else if (text[0] == 'd') {
                    // 0 is Sunday, which is also the first entry of both name tables.
                    const auto index = static_cast<std::size_t>(weekday);
                    if (text.size() == 1)
                        out += std::to_string(date.day);
                    else if (text.size() == 2)
                        out += TwoDigits(date.day);
                    else if (parsed.chineseNames)
                        out += (text.size() == 3 ? "周" : "星期") + std::string(kChineseDays[index]);
                    else if (text.size() == 3)
                        out += std::string(kDays[index]).substr(0, 3);
                    else
                        out += kDays[index];
                } else if (text[0] == 'a') {
                    const auto index = static_cast<std::size_t>(weekday);
                    // "aaa" gives the bare Chinese weekday and "aaaa" puts 星期 before it, whatever
                    // the locale switch says.
                    out += (text.size() >= 4 ? "星期" : "") + std::string(kChineseDays[index]);
                } else if (text[0] == 'h') {
                    std::int64_t shown = hour;
                    // Midnight and noon both show as 12, and 13 shows as 1.
                    if (twelveHour) shown = hour % 12 == 0 ? 12 : hour % 12;
                    out += text.size() >= 2 ? TwoDigits(shown) : std::to_string(shown);
                } else if (text[0] == 's') {
                    out += text.size() >= 2 ? TwoDigits(second) : std::to_string(second);
                }
                break;
            }
            // Other tokens show their text. This is how the slash of "yyyy/m/d" gets out, since
            // Tokenize marks it as a fraction.
            default: out += text; break;
        }
    }
    return out;
}

}  // namespace

std::string GeneralNumber(double value) {
    if (!std::isfinite(value)) return "#NUM!";
    if (value == 0) return "0";
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && magnitude >= 1e-9) {
        // Fifteen significant digits are kept: 1234.5 has four digits before the point and gets 11
        // decimals, 0.00123 counts as -2 and gets 17. This hides binary noise, so the sum of 0.1
        // and 0.2 shows as "0.3".
        const int digitsBefore = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
        const int decimals = std::clamp(15 - digitsBefore, 0, 24);
        std::string text = TrimFraction(Fixed(value, decimals));
        if (text == "-0") text = "0";
        return text;
    }
    char buffer[64];
    // One digit before the point and 14 after it make 15 significant digits again. 1e20 prints as
    // "1.00000000000000E+20", and trimming the mantissa leaves "1E+20".
    std::snprintf(buffer, sizeof buffer, "%.14E", value);
    std::string text = buffer;
    const std::size_t e = text.find('E');
    std::string mantissa = TrimFraction(text.substr(0, e));
    std::string power = text.substr(e + 1);  // sign and at least two digits
    return mantissa + "E" + power;
}

// Returns views of string literals, so they stay valid for the whole program. Id 0 and ids not
// listed give "General".
std::string_view BuiltinNumberFormat(int id) {
    switch (id) {
        case 1: return "0";
        case 2: return "0.00";
        case 3: return "#,##0";
        case 4: return "#,##0.00";
        // The second section writes its own minus, which is why FormatNumber hands over the
        // magnitude for it.
        case 5: return "\"¥\"#,##0;\"¥\"\\-#,##0";
        case 6: return "\"¥\"#,##0;[Red]\"¥\"\\-#,##0";
        case 7: return "\"¥\"#,##0.00;\"¥\"\\-#,##0.00";
        case 8: return "\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00";
        case 9: return "0%";
        case 10: return "0.00%";
        case 11: return "0.00E+00";
        case 12: return "# ?/?";
        // "\?" is a plain '?'. It is escaped because two of them before '/' form a trigraph for a
        // backslash in compilers that still replace trigraphs.
        case 13: return "# ?\?/?\?";
        case 14: return "yyyy/m/d";
        case 15: return "d-mmm-yy";
        case 16: return "d-mmm";
        case 17: return "mmm-yy";
        case 18: return "h:mm AM/PM";
        case 19: return "h:mm:ss AM/PM";
        case 20: return "h:mm";
        case 21: return "h:mm:ss";
        case 22: return "yyyy/m/d h:mm";
        case 27:
        case 36:
        case 50:
        case 52:
        case 57: return "yyyy\"年\"m\"月\"";
        case 28:
        case 29:
        case 51:
        case 53:
        case 54:
        case 58: return "m\"月\"d\"日\"";
        case 30: return "m-d-yy";
        case 31: return "yyyy\"年\"m\"月\"d\"日\"";
        case 32: return "h\"时\"mm\"分\"";
        case 33: return "h\"时\"mm\"分\"ss\"秒\"";
        case 34:
        case 55: return "上午/下午h\"时\"mm\"分\"";
        case 35:
        case 56: return "上午/下午h\"时\"mm\"分\"ss\"秒\"";
        case 37: return "#,##0 ;(#,##0)";
        case 38: return "#,##0 ;[Red](#,##0)";
        case 39: return "#,##0.00;(#,##0.00)";
        case 40: return "#,##0.00;[Red](#,##0.00)";
        // Sections for positive, negative and zero values, and for text. 1234 shows as " 1,234 ",
        // -1234 as " (1,234)" and 0 as " - "; the spaces come from the underscores.
        case 41: return "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)";
        case 42: return "_(\"¥\"* #,##0_);_(\"¥\"* \\(#,##0\\);_(\"¥\"* \"-\"_);_(@_)";
        case 43: return "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"?\?_);_(@_)";
        case 44: return "_(\"¥\"* #,##0.00_);_(\"¥\"* \\(#,##0.00\\);_(\"¥\"* \"-\"?\?_);_(@_)";
        case 45: return "mm:ss";
        case 46: return "[h]:mm:ss";
        case 47: return "mm:ss.0";
        case 48: return "##0.0E+0";
        case 49: return "@";
        default: break;
    }
    return "General";
}

std::string FormatNumber(double value, std::string_view code, bool date1904) {
    if (!std::isfinite(value)) return GeneralNumber(value);
    // The views point into code, which must stay alive until the text is made.
    const std::vector<std::string_view> sections = Sections(code);
    std::string_view section = sections[0];
    bool signShown = true;  // the section shows the value's own sign
    bool anyCondition = false;
    // Conditions are looked for in the first two sections. If either has one, the usual split by
    // sign no longer applies.
    for (std::size_t i = 0; i < sections.size() && i < 2; ++i)
        anyCondition = anyCondition || ConditionOf(sections[i]).present;
    if (anyCondition) {
        std::size_t chosen = sections.size();
        // The first condition that holds wins, so the order of the sections matters when ranges
        // overlap.
        for (std::size_t i = 0; i < sections.size() && i < 2; ++i) {
            const Condition condition = ConditionOf(sections[i]);
            if (condition.present && condition.Holds(value)) {
                chosen = i;
                break;
            }
        }
        if (chosen == sections.size()) {
            // No condition held, so the first section without one takes the value. In
            // "[<1]0.00;[>=100]0;0.0" the value 5 fails both tests and shows as "5.0" by the
            // third.
            for (std::size_t i = 0; i < sections.size() && i < 3; ++i)
                if (!ConditionOf(sections[i]).present) {
                    chosen = i;
                    break;
                }
        }
        if (chosen == sections.size()) return GeneralNumber(value);
        section = sections[chosen];
        signShown = chosen == 0 || !ConditionOf(sections[chosen]).present;
        if (chosen != 0 && value < 0) signShown = false;
    } else if (sections.size() >= 3 && value == 0) {
        // Zero has its own section from three sections on; with two it is shown by the first.
        section = sections[2];
        signShown = false;
    } else if (sections.size() >= 2 && value < 0) {
        // The section is written for negative values and brings its own sign or brackets: -12.5 in
        // "0.0;(0.0)" shows as "(12.5)", without a minus.
        section = sections[1];
        signShown = false;
    }
    const Parsed parsed = Tokenize(section);
    // An empty section hides the value, as ";;;" does for every number.
    if (parsed.tokens.empty()) return {};
    // A slash is a fraction bar unless the section holds a date, where it is a separator. So 0.5
    // in "# ?/?" shows as "0.5".
    for (const Token& token : parsed.tokens)
        if (token.kind == Kind::kFraction && !parsed.date) return GeneralNumber(value);
    if (parsed.date) {
        // Serials outside the calendar are shown as plain numbers. The 1904 system starts 1462
        // days later, so its limit is lower by as much.
        if (value < 0 || value >= kLastSerial - (date1904 ? 1462 : 0)) return GeneralNumber(value);
        return RenderDate(parsed, value, date1904);
    }
    bool placeholders = false;
    for (const Token& token : parsed.tokens)
        placeholders = placeholders || token.kind == Kind::kDigit || token.kind == Kind::kGeneral;
    std::string text = RenderNumber(parsed.tokens, signShown ? value : std::fabs(value));
    (void)placeholders;
    return text;
}

}  // namespace roster_io::detail
