/*
 * Lays out the figures of a balance test as JSON text, in one of two layouts chosen by format
 * version. Version 1 is a single object of whole-number figures; version 2 separates what the test
 * counted from the weights as typed. Both go through the same helpers for neighbours, the largest
 * difference and repeated IDs, which take an indent where the depth differs. Everything is written
 * front to back through one writer, so the order of calls is the order of the members, and
 * brackets opened in one call are closed in a later one.
 */
#include "run_record/figures_text.h"

#include <cstdio>
#include <optional>

#include "run_record/json_text.h"

namespace run_record::detail {

namespace {

using Writer = JsonWriter;

// Prints up to 21 significant digits without trailing zeros, so one half is "0.5". Sign, digits,
// point and exponent stay far below 64 characters. The L in the format requires core::Extended to
// be long double. An infinity or NaN comes out as a word, which JSON has no number for; callers
// pass the result to Ascii, as they do the kind names, and not to Number.
std::string ExtendedText(core::Extended value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", value);
    return text;
}

// "value" is also the fallback for a kind without a case.
const char* KindName(balance::DeviationKind kind) {
    switch (kind) {
        case balance::DeviationKind::kDivisionByZero: return "division-by-zero";
        case balance::DeviationKind::kUndefined: return "undefined";
        case balance::DeviationKind::kValue: break;
    }
    return "value";
}

// An absent figure becomes null, which keeps it apart from a figure that is 0.
void WriteOptionalDouble(Writer& w, const std::optional<double>& value) {
    if (value)
        w.Ascii(DoubleText(*value));
    else
        w.Raw("null");
}

void WriteOptionalInt(Writer& w, const std::optional<std::int32_t>& value) {
    if (value)
        w.Number(*value);
    else
        w.Raw("null");
}

// Writes the elements only; the caller opens and closes the array. The indent is three tabs in
// version 1 and four in version 2, where the array sits one level deeper. With no neighbours
// nothing is written, and the caller's closing text puts the bracket on its own line.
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
    // Without a largest difference the member is still written, as null, so the set of members
    // stays the same.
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
        // Whole numbers here, unlike in version 2, where minimum and maximum go through
        // DoubleText.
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

// Goes through the groups twice, first for the tested figures and then for the typed ones, so a
// group appears once in each half under the same number.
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
        // Takes countedValue, where version 1 writes the whole-number field counted.
        w.Raw(", ").Key("counted").Ascii(DoubleText(p.countedValue)).Raw(", ").Key("errorPos").Number(p.errorPos);
        w.Raw("}");
    }
    w.Raw("\n\t\t\t]\n\t\t},\n\t\t").Key("weightsAsTyped").Raw("{\n\t\t\t\"groups\": [");
    for (std::size_t i = 0; i < figures.groups.size(); ++i) {
        const balance::GroupFigures& g = figures.groups[i];
        w.Raw(i ? ",\n\t\t\t\t{" : "\n\t\t\t\t{").Key("group").Number(g.group).Raw(", ");
        // Here members is the size of the whole group and readAsNumbers the count behind the
        // figures that follow: 8 and 7 mean that one member's weight is not in the mean. In the
        // first half, members is the tested count instead.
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
    // Repeated IDs belong to neither half and sit at the same depth as in version 1, hence the
    // same three tabs.
    WriteRepeatedIds(w, figures, "\t\t\t");
    w.Raw("\n\t\t]\n\t}");
}

void WriteFiguresOfVersion(Writer& w, const balance::BalanceFigures& figures, int formatVersion) {
    // Only 1 selects the old layout; any other number gets version 2, so an unsupported version
    // has to be refused before this point.
    if (formatVersion == 1)
        WriteFigures(w, figures);
    else
        WriteFiguresV2(w, figures);
}

}  // namespace

void AppendFiguresText(std::string& out, const balance::BalanceFigures& figures, int formatVersion) {
    // The writer has to work on the caller's string itself, since nothing is copied back
    // afterwards.
    Writer w{out};
    WriteFiguresOfVersion(w, figures, formatVersion);
}

std::string WriteFiguresText(const balance::BalanceFigures& figures, int formatVersion) {
    std::string out;
    AppendFiguresText(out, figures, formatVersion);
    return out;
}

}  // namespace run_record::detail
