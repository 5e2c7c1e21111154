/*
 * Turns a run's record into JSON text and reads such text back, refusing it unless its roster,
 * groups and figures agree with one another. Saving appends the text by hand through a small
 * chaining writer; reading parses the text into a JSON tree and then walks it member by member.
 * The figures in the text are not taken over: they are computed afresh from the roster and groups
 * and compared, as JSON, with what the text holds, so the two functions that lay out figures must
 * change together. The checks run in an order that later ones rely on: the roster and its hash,
 * the group sizes and row numbers, the members' texts, then the figures.
 */
#include "run_record/record_file.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/grouping_run.h"
#include "core/number_text.h"
#include "core/run_error.h"

namespace run_record {

namespace {

using Json = nlohmann::ordered_json;

// ---- Texts: a string when valid UTF-8, else {"hex": …} -----------------------

bool IsValidUtf8(std::string_view text) {
    // Decodes one code point per turn of the loop: the lead byte gives the length and the top
    // bits, each following byte adds six more. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9. An
    // empty text is valid.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length;
        std::uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // Lead bytes C0 and C1 fall through to the refusal, since they could only begin an
            // overlong form of an ASCII character.
            length = 2, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the loop below would
        // read past it.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        const std::uint32_t smallest = length == 2 ? 0x80 : (length == 3 ? 0x800 : 0x10000);
        // The lead byte alone cannot rule these out. E0 80 80 decodes to 0, below the 0x800 that
        // three bytes must reach; ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000,
        // beyond Unicode's end.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// The JSON value that AppendText writes as characters. The two must choose between string and hex
// alike and use the same lowercase digits, or a partly read weight in the figures would no longer
// equal its saved form.
Json TextValue(const std::string& text) {
    if (IsValidUtf8(text)) return text;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return Json{{"hex", hex}};
}

// ---- Numbers kept exactly as text ----------------------------------------------

std::string DoubleText(double value) {
    // 17 significant digits tell any two different doubles apart, so equal texts mean equal
    // values: 0.1 becomes 0.10000000000000001. The longest result, with sign, point and a
    // three-digit exponent, stays far below 64 characters.
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// As DoubleText, for long double: 21 digits are enough to tell values with a 64-bit significand
// apart. The result is only compared as text and not read back into a number.
std::string ExtendedText(core::Extended value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", value);
    return text;
}

// An absent value becomes null, which keeps it distinct from a zero. Doubles go in as strings so
// that no JSON number parsing can change a digit; integers stay numbers. WriteOptionalDouble and
// WriteOptionalInt keep the same convention.
Json OptionalDouble(const std::optional<double>& value) { return value ? Json(DoubleText(*value)) : Json(nullptr); }
Json OptionalInt(const std::optional<std::int32_t>& value) { return value ? Json(*value) : Json(nullptr); }

// Names stored in the file. ReadRecord spells out the same two strings, so a renamed or added rule
// has to be changed in both places.
const char* RuleName(core::BalanceRule rule) {
    return rule == core::BalanceRule::kEveryPair ? "every-pair" : "neighbouring-groups";
}

// The switch has no default, so a compiler can warn when a new kind is added without a name. These
// names are part of the saved figures: changing one makes existing records fail the comparison in
// ReadRecord.
const char* KindName(balance::DeviationKind kind) {
    switch (kind) {
        case balance::DeviationKind::kDivisionByZero: return "division-by-zero";
        case balance::DeviationKind::kUndefined: return "undefined";
        case balance::DeviationKind::kValue: break;
    }
    return "value";
}

// Builds the form that ReadRecord compares with the file's figures member. An ordered_json object
// compares its members in sequence, so names, order and value types all count, and a change here
// needs the same change in WriteFigures.
Json FiguresJson(const balance::BalanceFigures& figures) {
    Json groups = Json::array();
    for (const balance::GroupFigures& g : figures.groups) {
        groups.push_back({{"group", g.group},
                          {"members", g.memberCount},
                          {"sum", DoubleText(g.sum)},
                          {"mean", OptionalDouble(g.mean)},
                          {"standardDeviation", OptionalDouble(g.standardDeviation)},
                          {"minimum", OptionalInt(g.minimum)},
                          {"maximum", OptionalInt(g.maximum)}});
    }
    Json neighbours = Json::array();
    for (const balance::NeighbourDeviation& n : figures.neighbours) {
        // Two numbers in inner braces become a JSON array, while a list of pairs that each start
        // with a string becomes an object; the library decides by that shape.
        neighbours.push_back({{"groups", {n.firstGroup, n.secondGroup}},
                              {"kind", KindName(n.kind)},
                              {"deviation", ExtendedText(n.deviation)},
                              {"exceedsTolerance", n.exceedsTolerance}});
    }
    // Stays null when there is no largest difference, as WriteFigures writes it; leaving the
    // member out would make the comparison fail.
    Json largest = nullptr;
    if (figures.largest.present) {
        const balance::LargestDifference& l = figures.largest;
        largest = {{"groups", {l.largerGroup, l.smallerGroup}},
                   {"kind", KindName(l.kind)},
                   {"deviation", ExtendedText(l.deviation)},
                   {"exceedsTolerance", l.exceedsTolerance},
                   {"exceedsAlthoughPassed", l.exceedsAlthoughPassed}};
    }
    Json partly = Json::array();
    for (const balance::PartlyReadWeight& p : figures.partlyRead) {
        partly.push_back({{"row", p.row}, {"text", TextValue(p.text)}, {"counted", p.counted}, {"errorPos", p.errorPos}});
    }
    Json repeated = Json::array();
    for (const balance::RepeatedIdRow& r : figures.repeatedIds) {
        repeated.push_back({{"row", r.row}, {"countedRow", r.countedRow}});
    }
    return {{"groups", std::move(groups)},
            {"neighbours", std::move(neighbours)},
            {"largestDifference", std::move(largest)},
            {"partlyReadWeights", std::move(partly)},
            {"repeatedIds", std::move(repeated)}};
}

// ---- Writing: by hand, one roster row or member a line --------------------------

void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// The parser refuses a string holding invalid UTF-8, so such bytes are saved as a hex object
// instead: the bytes FF 41 become {"hex": "ff41"}. ReadText turns them back into the same bytes.
void AppendText(std::string& out, const std::string& text) {
    if (IsValidUtf8(text)) {
        AppendEscaped(out, text);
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

// Appends JSON pieces to a string it refers to but does not own, so that string must outlive it.
// Each method returns the writer for chaining. It tracks no nesting and adds no commas or
// brackets: callers supply them through Raw.
class Writer {
public:
    std::string& out;

    // The name is copied without escaping, so it has to be plain text without quotes or
    // backslashes.
    Writer& Key(const char* name) {
        out += '"';
        out += name;
        out += "\": ";
        return *this;
    }
    Writer& Text(const std::string& text) {
        AppendText(out, text);
        return *this;
    }
    // Skips the UTF-8 check that Text makes, so texts from the roster or the user's input must go
    // through Text.
    Writer& Ascii(const std::string& text) {  // texts this program made: digits, names
        AppendEscaped(out, text);
        return *this;
    }
    template <typename Integer>
    Writer& Number(Integer value) {
        out += std::to_string(value);
        return *this;
    }
    Writer& Bool(bool value) {
        out += value ? "true" : "false";
        return *this;
    }
    Writer& Raw(const char* text) {
        out += text;
        return *this;
    }
};

void WriteOptionalDouble(Writer& w, const std::optional<double>& value) {
    if (value) w.Ascii(DoubleText(*value));
    else w.Raw("null");
}

void WriteOptionalInt(Writer& w, const std::optional<std::int32_t>& value) {
    if (value) w.Number(*value);
    else w.Raw("null");
}

// Members in the order FiguresJson gives them: the reader compares the two.
void WriteFigures(Writer& w, const balance::BalanceFigures& figures) {
    w.Raw("{\n\t\t\"groups\": [");
    for (std::size_t i = 0; i < figures.groups.size(); ++i) {
        const balance::GroupFigures& g = figures.groups[i];
        // The comma is written before every entry but the first, so no comma trails the last one
        // and an empty list still closes as valid JSON. The other lists below do the same.
        w.Raw(i ? ",\n\t\t\t{" : "\n\t\t\t{").Key("group").Number(g.group).Raw(", ");
        w.Key("members").Number(g.memberCount).Raw(", ").Key("sum").Ascii(DoubleText(g.sum)).Raw(", ").Key("mean");
        WriteOptionalDouble(w, g.mean);
        w.Raw(", ").Key("standardDeviation");
        WriteOptionalDouble(w, g.standardDeviation);
        w.Raw(", ").Key("minimum");
        WriteOptionalInt(w, g.minimum);
        w.Raw(", ").Key("maximum");
        WriteOptionalInt(w, g.maximum);
        w.Raw("}");
    }
    w.Raw("\n\t\t],\n\t\t\"neighbours\": [");
    for (std::size_t i = 0; i < figures.neighbours.size(); ++i) {
        const balance::NeighbourDeviation& n = figures.neighbours[i];
        w.Raw(i ? ",\n\t\t\t{" : "\n\t\t\t{").Key("groups").Raw("[").Number(n.firstGroup).Raw(", ");
        w.Number(n.secondGroup).Raw("], ").Key("kind").Ascii(KindName(n.kind)).Raw(", ");
        w.Key("deviation").Ascii(ExtendedText(n.deviation)).Raw(", ").Key("exceedsTolerance").Bool(n.exceedsTolerance);
        w.Raw("}");
    }
    w.Raw("\n\t\t],\n\t\t").Key("largestDifference");
    if (figures.largest.present) {
        const balance::LargestDifference& l = figures.largest;
        w.Raw("{").Key("groups").Raw("[").Number(l.largerGroup).Raw(", ").Number(l.smallerGroup).Raw("], ");
        w.Key("kind").Ascii(KindName(l.kind)).Raw(", ").Key("deviation").Ascii(ExtendedText(l.deviation)).Raw(", ");
        w.Key("exceedsTolerance").Bool(l.exceedsTolerance).Raw(", ");
        w.Key("exceedsAlthoughPassed").Bool(l.exceedsAlthoughPassed).Raw("}");
    } else {
        w.Raw("null");
    }
    w.Raw(",\n\t\t\"partlyReadWeights\": [");
    for (std::size_t i = 0; i < figures.partlyRead.size(); ++i) {
        const balance::PartlyReadWeight& p = figures.partlyRead[i];
        w.Raw(i ? ",\n\t\t\t{" : "\n\t\t\t{").Key("row").Number(p.row).Raw(", ").Key("text").Text(p.text).Raw(", ");
        w.Key("counted").Number(p.counted).Raw(", ").Key("errorPos").Number(p.errorPos).Raw("}");
    }
    w.Raw("\n\t\t],\n\t\t\"repeatedIds\": [");
    for (std::size_t i = 0; i < figures.repeatedIds.size(); ++i) {
        const balance::RepeatedIdRow& r = figures.repeatedIds[i];
        w.Raw(i ? ",\n\t\t\t{" : "\n\t\t\t{").Key("row").Number(r.row).Raw(", ");
        w.Key("countedRow").Number(r.countedRow).Raw("}");
    }
    w.Raw("\n\t\t]\n\t}");
}

// Writes the members ReadRecord asks for. A member added here must also be read there and put in
// its final list of known names, or the program would refuse its own records.
std::string WriteRecord(const RunRecord& record) {
    std::string out;
    // A guess that spares repeated reallocation, not a limit. Each row's texts count twice because
    // they appear once in the roster and once more in a group; the 96 allows for the keys and
    // punctuation around them.
    std::size_t estimate = 4096 + 160 * record.figures.groups.size();
    for (const RecordedRow& row : record.roster) estimate += 2 * (row.id.size() + row.weight.size()) + 96;
    out.reserve(estimate);
    Writer w{out};
    w.Raw("{\n\t").Key("format").Ascii(kRecordFormatName).Raw(",\n\t");
    w.Key("version").Number(kRecordFormatVersion).Raw(",\n\t");
    w.Key("dateTime").Text(record.dateTime).Raw(",\n\t");
    w.Key("programVersion").Text(record.programVersion).Raw(",\n\t");
    w.Key("runNumber").Number(record.runNumber).Raw(",\n\t");
    w.Key("seedAtStart").Number(record.seedAtStart).Raw(",\n\t");
    w.Key("seedAtEnd").Number(record.seedAtEnd).Raw(",\n\t");
    // The text and its value are both saved. The reader derives the value from the text again and
    // refuses the record if the two differ; the same holds for total and groupCount.
    w.Key("tolerance").Raw("{").Key("text").Text(record.toleranceText).Raw(", ");
    w.Key("value").Ascii(DoubleText(record.tolerance)).Raw("},\n\t");
    w.Key("total").Raw("{").Key("text").Text(record.totalText).Raw(", ").Key("value").Number(record.total);
    w.Raw("},\n\t");
    w.Key("groupCount").Raw("{").Key("text").Text(record.groupCountText).Raw(", ");
    w.Key("value").Number(record.groupCount).Raw("},\n\t");
    w.Key("rule").Ascii(RuleName(record.rule)).Raw(",\n\t");
    w.Key("attempts").Number(record.attempts).Raw(",\n\t");
    w.Key("failures").Number(record.failures).Raw(",\n\t");
    w.Key("rosterSha256").Text(record.rosterSha256).Raw(",\n\t");
    w.Key("roster").Raw("[");
    for (std::size_t r = 0; r < record.roster.size(); ++r) {
        // Row and group numbers in the file count from 1, and the reader requires them to be index
        // + 1.
        w.Raw(r ? ",\n\t\t{" : "\n\t\t{").Key("row").Number(r + 1).Raw(", ");
        w.Key("id").Text(record.roster[r].id).Raw(", ").Key("weight").Text(record.roster[r].weight).Raw("}");
    }
    w.Raw("\n\t],\n\t").Key("groups").Raw("[");
    for (std::size_t g = 0; g < record.groups.size(); ++g) {
        w.Raw(g ? ",\n\t\t{" : "\n\t\t{").Key("group").Number(g + 1).Raw(", ").Key("members").Raw("[");
        const auto& members = record.groups[g].members;
        for (std::size_t m = 0; m < members.size(); ++m) {
            w.Raw(m ? ",\n\t\t\t{" : "\n\t\t\t{").Key("row").Number(members[m].row).Raw(", ");
            w.Key("id").Text(members[m].id).Raw(", ").Key("weight").Text(members[m].weight).Raw("}");
        }
        w.Raw("\n\t\t]}");
    }
    w.Raw("\n\t],\n\t").Key("figures");
    // Writes the figures the record holds, without computing them. They must be what
    // ComputeFigures gives for this roster and these groups, or the saved text will not read back.
    WriteFigures(w, record.figures);
    w.Raw("\n}\n");
    return out;
}

// ---- Reading, every fault named ---------------------------------------------------

[[noreturn]] void Refuse(const std::string& message) { throw RecordError(message); }

std::string Quoted(const std::string& name) { return "“" + name + "”"; }

// Returns a reference into the parsed tree, so it is valid only while that tree lives. The prefix
// in where ends with its dot, so a message can name the full path, such as roster[3].weight.
const Json& Member(const Json& object, const char* name, const std::string& where) {
    const auto it = object.find(name);
    if (it == object.end()) Refuse("记录不完整：缺少" + Quoted(where + name) + "项。");
    return *it;
}

// Called before Member, whose find gives no hit on a value that is not an object and would report
// a missing member instead of a wrong type.
void RequireObject(const Json& value, const std::string& name) {
    if (!value.is_object()) Refuse("记录中" + Quoted(name) + "项的类型不对。");
}

// Needed before the size is used: a JSON null has size 0 and would otherwise pass for an empty
// list.
void RequireArray(const Json& value, const std::string& name) {
    if (!value.is_array()) Refuse("记录中" + Quoted(name) + "项的类型不对。");
}

// Accepts the two forms AppendText writes. The hex object must hold nothing but that one string,
// with an even number of lowercase digits; "ff41" gives the bytes 255 (15 * 16 + 15) and 65.
std::string ReadText(const Json& value, const std::string& name) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_object() && value.size() == 1 && value.contains("hex") && value["hex"].is_string()) {
        const std::string hex = value["hex"].get<std::string>();
        auto digit = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        std::string bytes;
        if (hex.size() % 2 != 0) Refuse("记录中" + Quoted(name) + "项的值无效。");
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int high = digit(hex[i]), low = digit(hex[i + 1]);
            if (high < 0 || low < 0) Refuse("记录中" + Quoted(name) + "项的值无效。");
            bytes += static_cast<char>(high * 16 + low);
        }
        return bytes;
    }
    Refuse("记录中" + Quoted(name) + "项的类型不对。");
}

// Takes whole numbers only; 1.0 is refused as the wrong type. Both bounds are inclusive, and high
// must not be negative because it is cast to unsigned below.
std::int64_t ReadInteger(const Json& value, const std::string& name, std::int64_t low, std::int64_t high) {
    if (!value.is_number_integer()) Refuse("记录中" + Quoted(name) + "项的类型不对。");
    // Has to come before the signed conversion: 18446744073709551615 would turn into -1 there and
    // pass a range that allows negative numbers, such as that of total.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) {
        Refuse("记录中" + Quoted(name) + "项的值无效。");
    }
    const auto number = value.get<std::int64_t>();
    if (number < low || number > high) Refuse("记录中" + Quoted(name) + "项的值无效。");
    return number;
}

std::int64_t ReadMember(const Json& object, const char* name, const std::string& where, std::int64_t low,
                        std::int64_t high) {
    return ReadInteger(Member(object, name, where), where + name, low, high);
}

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// Every expected member has been read: an object holding more has one this
// program does not know.
void NoOtherMembers(const Json& object, std::initializer_list<const char*> names, const std::string& where) {
    // Equal sizes are enough only because the caller has already found each listed name in the
    // object. The loop runs just to name the stranger in the message.
    if (object.size() == names.size()) return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* name : names) known = known || it.key() == name;
        if (!known) Refuse("记录中有本程序不认识的" + Quoted(where + it.key()) + "项。");
    }
}

// Proves that the groups deal out the roster exactly: the sizes add up to the number of rows,
// every row number is in range and none repeats, so each row is in one group. CheckMemberTexts
// indexes by these row numbers and relies on this.
void CheckGroups(const RunRecord& record) {
    const std::size_t rows = record.roster.size();
    // A negative count becomes a huge unsigned number here and is refused by the upper bound
    // below. An empty roster still allows one group, which must then be empty.
    const auto groupCount = static_cast<std::size_t>(record.groupCount);
    if (groupCount < 1 || groupCount > std::max<std::size_t>(rows, 1)) {
        Refuse("记录中的组数" + std::to_string(record.groupCount) + "与名单的" + std::to_string(rows) + "行不符。");
    }
    if (record.groups.size() != groupCount) {
        Refuse("记录中有" + std::to_string(record.groups.size()) + "个组，与组数" + std::to_string(groupCount) +
               "不符。");
    }
    for (std::size_t g = 0; g < groupCount; ++g) {
        // The remainder goes to the first groups, one row each: 10 rows in 3 groups must give 4, 3
        // and 3.
        const std::size_t expected = rows / groupCount + (g < rows % groupCount ? 1 : 0);
        const std::size_t count = record.groups[g].members.size();
        if (count != expected) {
            Refuse("第" + std::to_string(g + 1) + "组有" + std::to_string(count) + "个成员，按发放顺序应为" +
                   std::to_string(expected) + "个。");
        }
    }
    std::vector<std::uint32_t> seen(rows, 0);
    for (std::size_t g = 0; g < groupCount; ++g) {
        const auto& members = record.groups[g].members;
        for (std::size_t m = 0; m < members.size(); ++m) {
            const std::string where = "第" + std::to_string(g + 1) + "组第" + std::to_string(m + 1) + "个成员";
            const std::uint32_t row = members[m].row;
            if (row < 1 || row > rows) Refuse(where + "的行号" + std::to_string(row) + "不在名单中。");
            // The count is still 0 at a row's first appearance; a second one finds 1 and is
            // refused. The range check above keeps the index inside the vector.
            if (seen[row - 1]++ != 0) Refuse("名单第" + std::to_string(row) + "行在分组中出现了不止一次。");
        }
    }
}

// The shown texts of each member are those of the first row bearing its ID.
void CheckMemberTexts(const RunRecord& record, const core::GroupingOutcome& outcome) {
    for (std::size_t g = 0; g < record.groups.size(); ++g) {
        const auto& members = record.groups[g].members;
        for (std::size_t m = 0; m < members.size(); ++m) {
            // Both row numbers count from 1, hence the two subtractions. For a member with row 5
            // whose countedRow is 2, entry 4 leads to entry 1, and the member must show that row's
            // ID and weight.
            const core::RosterRowReading& shown = outcome.roster[outcome.roster[members[m].row - 1].countedRow - 1];
            if (members[m].id != shown.idText || members[m].weight != shown.weightText) {
                Refuse("第" + std::to_string(g + 1) + "组第" + std::to_string(m + 1) + "个成员的编号或体重与名单第" +
                       std::to_string(members[m].row) + "行不符。");
            }
        }
    }
}

// Fills the record in stages and throws at the first fault. Format and version come first, so a
// foreign file or another version gets its own message rather than a complaint about some missing
// member.
RunRecord ReadRecord(const Json& root, const Sha256Function& sha256) {
    if (!root.is_object() || !root.contains("format")) Refuse("文件不是本程序的分组记录（没有格式名）。");
    const Json& format = root["format"];
    if (!format.is_string() || format.get<std::string>() != kRecordFormatName) {
        Refuse("文件不是本程序的分组记录（格式名为" + (format.is_string() ? Quoted(format.get<std::string>()) : format.dump()) + "）。");
    }
    const Json& version = Member(root, "version", "");
    if (!version.is_number_integer() || version.get<std::int64_t>() != kRecordFormatVersion) {
        Refuse("记录的格式版本为" + version.dump() + "，本程序只能读取版本" + std::to_string(kRecordFormatVersion) + "。");
    }

    RunRecord record;
    record.dateTime = ReadText(Member(root, "dateTime", ""), "dateTime");
    record.programVersion = ReadText(Member(root, "programVersion", ""), "programVersion");
    record.runNumber = ReadMember(root, "runNumber", "", 1, std::numeric_limits<std::int64_t>::max());
    record.seedAtStart = static_cast<std::uint32_t>(ReadMember(root, "seedAtStart", "", 0, 0xFFFFFFFF));
    record.seedAtEnd = static_cast<std::uint32_t>(ReadMember(root, "seedAtEnd", "", 0, 0xFFFFFFFF));

    const Json& tolerance = Member(root, "tolerance", "");
    RequireObject(tolerance, "tolerance");
    record.toleranceText = ReadText(Member(tolerance, "text", "tolerance."), "tolerance.text");
    const Json& toleranceValue = Member(tolerance, "value", "tolerance.");
    if (!toleranceValue.is_string()) Refuse("记录中" + Quoted("tolerance.value") + "项的类型不对。");
    try {
        // The tolerance comes from its text, not from the stored value, which is only compared
        // afterwards through the same 17-digit form it was saved in.
        record.tolerance = core::ParseReal(record.toleranceText).value;
    } catch (const core::RunError&) {
        Refuse("记录中的误差文字" + Quoted(record.toleranceText) + "无法读成数值。");
    }
    if (DoubleText(record.tolerance) != toleranceValue.get<std::string>()) {
        Refuse("记录中的误差值与误差文字" + Quoted(record.toleranceText) + "不符。");
    }
    NoOtherMembers(tolerance, {"text", "value"}, "tolerance.");
    // Both members share one shape and the int32 range, so one loop reads them and picks the
    // target field by name. Whether the group count suits the roster is left to CheckGroups.
    for (const char* name : {"total", "groupCount"}) {
        const Json& item = Member(root, name, "");
        RequireObject(item, name);
        const std::string text = ReadText(Member(item, "text", std::string(name) + "."), std::string(name) + ".text");
        const std::int64_t value = ReadMember(item, "value", std::string(name) + ".", kInt32Min, kInt32Max);
        NoOtherMembers(item, {"text", "value"}, std::string(name) + ".");
        if (core::ParseInteger(text).value != value) {
            Refuse("记录中" + Quoted(std::string(name) + ".value") + "项与其文字" + Quoted(text) + "不符。");
        }
        (std::string_view(name) == "total" ? record.totalText : record.groupCountText) = text;
        (std::string_view(name) == "total" ? record.total : record.groupCount) = static_cast<std::int32_t>(value);
    }
    const Json& rule = Member(root, "rule", "");
    // A value that is not a string compares unequal to both names and ends in the refusal too, so
    // no type check is needed.
    if (rule == "neighbouring-groups") record.rule = core::BalanceRule::kNeighbouringGroups;
    else if (rule == "every-pair") record.rule = core::BalanceRule::kEveryPair;
    else Refuse("记录中" + Quoted("rule") + "项的值无效。");
    record.attempts = static_cast<std::int32_t>(ReadMember(root, "attempts", "", 1, core::kMaxFailedAttempts + 1));
    record.failures = static_cast<std::int32_t>(ReadMember(root, "failures", "", 0, core::kMaxFailedAttempts));
    // Every attempt but the last one failed: 3 failures go with 4 attempts.
    if (record.attempts != record.failures + 1) Refuse("记录中的尝试次数与失败次数不符。");

    const Json& hash = Member(root, "rosterSha256", "");
    if (!hash.is_string()) Refuse("记录中" + Quoted("rosterSha256") + "项的类型不对。");
    record.rosterSha256 = hash.get<std::string>();

    const Json& roster = Member(root, "roster", "");
    RequireArray(roster, "roster");
    record.roster.reserve(roster.size());
    for (std::size_t r = 0; r < roster.size(); ++r) {
        const std::string where = "roster[" + std::to_string(r) + "].";
        RequireObject(roster[r], "roster[" + std::to_string(r) + "]");
        if (ReadMember(roster[r], "row", where, 1, kInt32Max) != static_cast<std::int64_t>(r + 1)) {
            Refuse("记录中" + Quoted(where + "row") + "项的值无效。");
        }
        record.roster.push_back({ReadText(Member(roster[r], "id", where), where + "id"),
                                 ReadText(Member(roster[r], "weight", where), where + "weight")});
        NoOtherMembers(roster[r], {"row", "id", "weight"}, where);
    }
    // The hash is taken over the texts as decoded, not over the file's bytes, so different
    // whitespace in the file does not matter here.
    if (RosterSha256(record.roster, sha256) != record.rosterSha256) {
        Refuse("名单的SHA-256校验值与记录不符：名单或校验值被改动过。");
    }

    const Json& groups = Member(root, "groups", "");
    RequireArray(groups, "groups");
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::string where = "groups[" + std::to_string(g) + "].";
        RequireObject(groups[g], "groups[" + std::to_string(g) + "]");
        if (ReadMember(groups[g], "group", where, 1, kInt32Max) != static_cast<std::int64_t>(g + 1)) {
            Refuse("记录中" + Quoted(where + "group") + "项的值无效。");
        }
        const Json& members = Member(groups[g], "members", where);
        RequireArray(members, where + "members");
        NoOtherMembers(groups[g], {"group", "members"}, where);
        RecordedGroup group;
        group.members.reserve(members.size());
        for (std::size_t m = 0; m < members.size(); ++m) {
            const std::string at = where + "members[" + std::to_string(m) + "].";
            RequireObject(members[m], where + "members[" + std::to_string(m) + "]");
            // This range only makes the cast to 32 bits lossless; CheckGroups later holds the
            // number against the roster.
            group.members.push_back({static_cast<std::uint32_t>(ReadMember(members[m], "row", at, 0, 0xFFFFFFFF)),
                                     ReadText(Member(members[m], "id", at), at + "id"),
                                     ReadText(Member(members[m], "weight", at), at + "weight")});
            NoOtherMembers(members[m], {"row", "id", "weight"}, at);
        }
        record.groups.push_back(std::move(group));
    }
    // Must precede the steps below, since CheckMemberTexts uses the row numbers as indexes without
    // checking them.
    CheckGroups(record);
    const core::GroupingOutcome outcome = OutcomeOf(record);
    CheckMemberTexts(record, outcome);
    record.figures = balance::ComputeFigures(outcome);
    // Compares the whole tree at once, so a missing, extra or reordered member inside figures is
    // refused as well as a changed number.
    if (Member(root, "figures", "") != FiguresJson(record.figures)) {
        Refuse("记录中的统计数字与分组不符：" + Quoted("figures") + "项被改动过。");
    }
    NoOtherMembers(root, {"format", "version", "dateTime", "programVersion", "runNumber", "seedAtStart", "seedAtEnd",
                          "tolerance", "total", "groupCount", "rule", "attempts", "failures", "rosterSha256",
                          "roster", "groups", "figures"}, "");
    return record;
}

}  // namespace

// Writes the record as it stands and checks nothing; the consistency rules are applied when the
// text is read by ParseRecord.
std::string SaveRecord(const RunRecord& record) {
    return WriteRecord(record);
}

// Size and blankness are tested before parsing, so an oversized text costs no parsing and an empty
// one gets a message of its own. Library exceptions are turned into refusals here, so callers need
// not know the JSON library.
RunRecord ParseRecord(std::string_view text, const Sha256Function& sha256) {
    if (text.size() > kMaxRecordFileBytes) Refuse("文件超过64 MB，不是本程序的分组记录。");
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) Refuse("文件是空的，不是分组记录。");
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        Refuse("文件不是完整的JSON文本（第" + std::to_string(e.byte) + "字节处出错），可能被截断或改动过。");
    }
    try {
        // The checks in ReadRecord name the faulty member where they can; the handlers below give
        // a general message for a structure the library itself rejects, or for an invalid_argument
        // thrown on the way.
        return ReadRecord(root, sha256);
    } catch (const Json::exception&) {
        Refuse("记录的结构不对，可能被改动过。");
    } catch (const std::invalid_argument&) {
        Refuse("记录的分组与名单不符，可能被改动过。");
    }
}

}  // namespace run_record
