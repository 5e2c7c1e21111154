#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "core/utf8.h"
#include "run_record/record_file.h"
#include "run_record/record_writer.h"

namespace run_record {

namespace detail {

namespace {

// ---- Numbers kept exactly as text ----------------------------------------------

}  // namespace

std::string DoubleText(double value) {
    char text[64];
    if (std::isfinite(value)) {
        // The same digits as "%.17g" (to_chars with a precision is defined as
        // printf's conversion) in a fifth of the time: a record holds
        // thousands of them.
        const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr;
        return std::string(text, end);
    }
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

namespace {

std::string ExtendedText(core::Extended value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", value);
    return text;
}

const char* RuleName(core::BalanceRule rule) {
    return rule == core::BalanceRule::kEveryPair ? "every-pair" : "neighbouring-groups";
}

const char* KindName(balance::DeviationKind kind) {
    switch (kind) {
        case balance::DeviationKind::kDivisionByZero: return "division-by-zero";
        case balance::DeviationKind::kUndefined: return "undefined";
        case balance::DeviationKind::kValue: break;
    }
    return "value";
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

void AppendText(std::string& out, const std::string& text) {
    if (core::IsValidUtf8(text)) {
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

class Writer {
public:
    std::string& out;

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

void WriteNeighbours(Writer& w, const balance::BalanceFigures& figures, const char* indent) {
    for (std::size_t i = 0; i < figures.neighbours.size(); ++i) {
        const balance::NeighbourDeviation& n = figures.neighbours[i];
        w.Raw(i ? ",\n" : "\n").Raw(indent).Raw("{").Key("groups").Raw("[").Number(n.firstGroup).Raw(", ");
        w.Number(n.secondGroup).Raw("], ").Key("kind").Ascii(KindName(n.kind)).Raw(", ");
        w.Key("deviation").Ascii(ExtendedText(n.deviation)).Raw(", ").Key("exceedsTolerance").Bool(n.exceedsTolerance);
        w.Raw("}");
    }
}

void WriteLargest(Writer& w, const balance::BalanceFigures& figures) {
    if (figures.largest.present) {
        const balance::LargestDifference& l = figures.largest;
        w.Raw("{").Key("groups").Raw("[").Number(l.largerGroup).Raw(", ").Number(l.smallerGroup).Raw("], ");
        w.Key("kind").Ascii(KindName(l.kind)).Raw(", ").Key("deviation").Ascii(ExtendedText(l.deviation)).Raw(", ");
        w.Key("exceedsTolerance").Bool(l.exceedsTolerance).Raw(", ");
        w.Key("exceedsAlthoughPassed").Bool(l.exceedsAlthoughPassed).Raw("}");
    } else {
        w.Raw("null");
    }
}

void WriteRepeatedIds(Writer& w, const balance::BalanceFigures& figures, const char* indent) {
    for (std::size_t i = 0; i < figures.repeatedIds.size(); ++i) {
        const balance::RepeatedIdRow& r = figures.repeatedIds[i];
        w.Raw(i ? ",\n" : "\n").Raw(indent).Raw("{").Key("row").Number(r.row).Raw(", ");
        w.Key("countedRow").Number(r.countedRow).Raw("}");
    }
}

// Format version 1: the figures of the whole-number readings, the only ones
// such a record knows.
void WriteFigures(Writer& w, const balance::BalanceFigures& figures) {
    w.Raw("{\n\t\t\"groups\": [");
    for (std::size_t i = 0; i < figures.groups.size(); ++i) {
        const balance::GroupFigures& g = figures.groups[i];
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
    WriteNeighbours(w, figures, "\t\t\t");
    w.Raw("\n\t\t],\n\t\t").Key("largestDifference");
    WriteLargest(w, figures);
    w.Raw(",\n\t\t\"partlyReadWeights\": [");
    for (std::size_t i = 0; i < figures.partlyRead.size(); ++i) {
        const balance::PartlyReadWeight& p = figures.partlyRead[i];
        w.Raw(i ? ",\n\t\t\t{" : "\n\t\t\t{").Key("row").Number(p.row).Raw(", ").Key("text").Text(p.text).Raw(", ");
        w.Key("counted").Number(p.counted).Raw(", ").Key("errorPos").Number(p.errorPos).Raw("}");
    }
    w.Raw("\n\t\t],\n\t\t\"repeatedIds\": [");
    WriteRepeatedIds(w, figures, "\t\t\t");
    w.Raw("\n\t\t]\n\t}");
}

// ---- Format version 2: what the balance test counted, and the weights as typed --

void WriteWeightFigures(Writer& w, const balance::WeightFigures& f) {
    w.Key("sum").Ascii(DoubleText(f.sum)).Raw(", ").Key("mean");
    WriteOptionalDouble(w, f.mean);
    w.Raw(", ").Key("standardDeviation");
    WriteOptionalDouble(w, f.standardDeviation);
    w.Raw(", ").Key("minimum");
    WriteOptionalDouble(w, f.minimum);
    w.Raw(", ").Key("maximum");
    WriteOptionalDouble(w, f.maximum);
}

void WriteFiguresV2(Writer& w, const balance::BalanceFigures& figures) {
    w.Raw("{\n\t\t").Key("balanceTestCounted").Raw("{\n\t\t\t").Key("weightReading");
    w.Ascii(WeightReadingName(figures.reading)).Raw(",\n\t\t\t\"groups\": [");
    for (std::size_t i = 0; i < figures.groups.size(); ++i) {
        const balance::GroupFigures& g = figures.groups[i];
        w.Raw(i ? ",\n\t\t\t\t{" : "\n\t\t\t\t{").Key("group").Number(g.group).Raw(", ");
        w.Key("members").Number(g.tested.count).Raw(", ");
        WriteWeightFigures(w, g.tested);
        w.Raw("}");
    }
    w.Raw("\n\t\t\t],\n\t\t\t\"neighbours\": [");
    WriteNeighbours(w, figures, "\t\t\t\t");
    w.Raw("\n\t\t\t],\n\t\t\t").Key("largestDifference");
    WriteLargest(w, figures);
    w.Raw(",\n\t\t\t\"partlyReadWeights\": [");
    for (std::size_t i = 0; i < figures.partlyRead.size(); ++i) {
        const balance::PartlyReadWeight& p = figures.partlyRead[i];
        w.Raw(i ? ",\n\t\t\t\t{" : "\n\t\t\t\t{").Key("row").Number(p.row).Raw(", ").Key("text").Text(p.text);
        w.Raw(", ").Key("counted").Ascii(DoubleText(p.countedValue)).Raw(", ").Key("errorPos").Number(p.errorPos);
        w.Raw("}");
    }
    w.Raw("\n\t\t\t]\n\t\t},\n\t\t").Key("weightsAsTyped").Raw("{\n\t\t\t\"groups\": [");
    for (std::size_t i = 0; i < figures.groups.size(); ++i) {
        const balance::GroupFigures& g = figures.groups[i];
        w.Raw(i ? ",\n\t\t\t\t{" : "\n\t\t\t\t{").Key("group").Number(g.group).Raw(", ");
        w.Key("members").Number(g.memberCount).Raw(", ").Key("readAsNumbers").Number(g.typed.count).Raw(", ");
        WriteWeightFigures(w, g.typed);
        w.Raw("}");
    }
    w.Raw("\n\t\t\t],\n\t\t\t\"notNumbers\": [");
    for (std::size_t i = 0; i < figures.notNumbers.size(); ++i) {
        const balance::NotANumberWeight& n = figures.notNumbers[i];
        w.Raw(i ? ",\n\t\t\t\t{" : "\n\t\t\t\t{").Key("row").Number(n.row).Raw(", ").Key("text").Text(n.text);
        w.Raw(", ").Key("errorPos").Number(n.errorPos).Raw(", ").Key("outOfRange").Bool(n.outOfRange).Raw("}");
    }
    w.Raw("\n\t\t\t]\n\t\t},\n\t\t\"repeatedIds\": [");
    WriteRepeatedIds(w, figures, "\t\t\t");
    w.Raw("\n\t\t]\n\t}");
}

void WriteFiguresOfVersion(Writer& w, const balance::BalanceFigures& figures, int formatVersion) {
    if (formatVersion == 1) WriteFigures(w, figures);
    else WriteFiguresV2(w, figures);
}

}  // namespace

void AppendJsonText(std::string& out, const std::string& text) { AppendText(out, text); }

std::string WriteFiguresText(const balance::BalanceFigures& figures, int formatVersion) {
    std::string out;
    Writer w{out};
    WriteFiguresOfVersion(w, figures, formatVersion);
    return out;
}

const char* WeightReadingName(core::WeightReading reading) {
    return reading == core::WeightReading::kDecimal ? "decimal" : "whole-number";
}

namespace {

void WriteRecord(std::string& out, const RunRecord& record, bool withContentHash, const std::string* figuresText) {
    // Room for the whole text at once: growing a text of megabytes copies it.
    std::size_t estimate = 4096 + (figuresText != nullptr ? figuresText->size() : 400 * record.figures.groups.size());
    for (const core::RosterRow& row : record.roster) estimate += 2 * (row.id.size() + row.weight.size()) + 96;
    for (const core::RosterRow& row : record.roster) {
        for (const std::string& cell : row.further) estimate += 2 * cell.size() + 8;
    }
    out.reserve(estimate);
    Writer w{out};
    w.Raw("{\n\t").Key("format").Ascii(kRecordFormatName).Raw(",\n\t");
    w.Key("version").Number(record.formatVersion).Raw(",\n\t");
    w.Key("dateTime").Text(record.dateTime).Raw(",\n\t");
    w.Key("programVersion").Text(record.programVersion).Raw(",\n\t");
    w.Key("runNumber").Number(record.runNumber).Raw(",\n\t");
    w.Key("seedAtStart").Number(record.parameters.seedAtStart).Raw(",\n\t");
    w.Key("seedAtEnd").Number(record.parameters.seedAtEnd).Raw(",\n\t");
    w.Key("tolerance").Raw("{").Key("text").Text(record.parameters.toleranceText).Raw(", ");
    w.Key("value").Ascii(DoubleText(record.parameters.tolerance)).Raw("},\n\t");
    w.Key("total")
        .Raw("{")
        .Key("text")
        .Text(record.parameters.totalText)
        .Raw(", ")
        .Key("value")
        .Number(record.parameters.total);
    w.Raw("},\n\t");
    w.Key("groupCount").Raw("{").Key("text").Text(record.parameters.groupCountText).Raw(", ");
    w.Key("value").Number(record.parameters.groupCount).Raw("},\n\t");
    w.Key("rule").Ascii(RuleName(record.parameters.rule)).Raw(",\n\t");
    if (record.formatVersion >= 2)
        w.Key("weightReading").Ascii(WeightReadingName(record.parameters.weights)).Raw(",\n\t");
    w.Key("attempts").Number(record.parameters.attempts).Raw(",\n\t");
    w.Key("failures").Number(record.parameters.failures).Raw(",\n\t");
    w.Key("rosterSha256").Text(record.rosterSha256).Raw(",\n\t");
    w.Key("roster").Raw("[");
    for (std::size_t r = 0; r < record.roster.size(); ++r) {
        w.Raw(r ? ",\n\t\t{" : "\n\t\t{").Key("row").Number(r + 1).Raw(", ");
        w.Key("id").Text(record.roster[r].id).Raw(", ").Key("weight").Text(record.roster[r].weight);
        if (record.formatVersion >= kDesignedRecordFormatVersion) WriteRowCells(out, record.roster[r].further);
        w.Raw("}");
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
    if (figuresText != nullptr) out += *figuresText;
    else WriteFiguresOfVersion(w, record.figures, record.formatVersion);
    if (record.formatVersion >= kDesignedRecordFormatVersion) WriteRecordDesign(out, record, nullptr);
    if (withContentHash) w.Raw(",\n\t").Key("contentSha256").Text(record.contentSha256);
    w.Raw("\n}\n");
}

}  // namespace

std::string WriteRecordText(const RunRecord& record, bool withContentHash) {
    std::string out;
    WriteRecord(out, record, withContentHash, nullptr);
    return out;
}

std::string WriteHashedRecordText(const RunRecord& record, const std::string& figuresText) {
    std::string out;
    WriteRecord(out, record, false, &figuresText);
    return out;
}

std::string Sha256Hex(std::string_view bytes, const Sha256Function& sha256) {
    const std::string digest = sha256(bytes);
    if (digest.size() != 32) throw std::invalid_argument("the SHA-256 function must return 32 bytes");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : digest) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

}  // namespace detail

std::string ContentSha256(const RunRecord& record, const Sha256Function& sha256) {
    return detail::Sha256Hex(detail::WriteRecordText(record, false), sha256);
}

std::string SaveRecord(const RunRecord& record) {
    return detail::WriteRecordText(record, true);
}

}  // namespace run_record
