/*
 * Writes a run record as JSON text and computes the SHA-256 that goes with it. WriteRecord
 * produces the text for saving and for hashing alike; the two differ in the closing contentSha256
 * entry, which the hashed text leaves out since a digest cannot cover itself. The digest covers
 * exact bytes, so key order, tabs and line feeds are part of the format. To save a record, set
 * contentSha256 from ContentSha256 after the last change to the other fields, then call
 * SaveRecord.
 */
#include <stdexcept>

#include "run_record/figures_text.h"
#include "run_record/json_text.h"
#include "run_record/plan_json.h"
#include "run_record/record_design.h"
#include "run_record/record_file.h"
#include "run_record/record_search.h"
#include "run_record/record_writer.h"

namespace run_record {

namespace detail {

namespace {

using Writer = JsonWriter;

// Any rule other than kEveryPair is written as neighbouring-groups, so a new enum value needs its
// own name here.
const char* RuleName(core::BalanceRule rule) {
    return rule == core::BalanceRule::kEveryPair ? "every-pair" : "neighbouring-groups";
}

// Appends to out through both the writer and helpers that take the string itself, so the calls
// must stay in the order of the output. A non-null figuresText is inserted as it stands in place
// of the rendered figures.
void WriteRecord(std::string& out, const RunRecord& record, bool withContentHash, const std::string* figuresText) {
    // Room for the whole text at once: growing a text of megabytes copies it.
    std::size_t estimate = 4096 + (figuresText != nullptr ? figuresText->size() : 400 * record.figures.groups.size());
    // IDs and weights count twice because they appear in the roster and again among the group
    // members. A 4-byte ID with a 2-byte weight reserves 2 * 6 + 96 = 108 bytes. A low estimate
    // costs a reallocation, not correctness.
    for (const core::RosterRow& row : record.roster) estimate += 2 * (row.id.size() + row.weight.size()) + 96;
    for (const std::vector<std::string>& cells : record.designCells) {
        for (const std::string& cell : cells) estimate += 2 * cell.size() + 8;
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
    // Version 1 text has no such key; adding it there would change the bytes and so the digest of
    // an older record.
    if (record.formatVersion >= 2)
        w.Key("weightReading").Ascii(WeightReadingName(record.parameters.weights)).Raw(",\n\t");
    w.Key("attempts").Number(record.parameters.attempts).Raw(",\n\t");
    w.Key("failures").Number(record.parameters.failures).Raw(",\n\t");
    // No comma is written here or before the next key, so WriteRecordSearch has to end with its
    // own separator.
    if (record.search) WriteRecordSearch(out, *record.search);
    w.Key("rosterSha256").Text(record.rosterSha256).Raw(",\n\t");
    w.Key("roster").Raw("[");
    for (std::size_t r = 0; r < record.roster.size(); ++r) {
        // The comma goes before every element but the first, which leaves none trailing; an empty
        // roster still gives a valid empty array.
        w.Raw(r ? ",\n\t\t{" : "\n\t\t{").Key("row").Number(r + 1).Raw(", ");
        w.Key("id").Text(record.roster[r].id).Raw(", ").Key("weight").Text(record.roster[r].weight);
        // When the design is written, a roster row without its entry in designCells makes at()
        // throw std::out_of_range instead of yielding a short record.
        if (WritesDesign(record)) WriteRowCells(out, record.designCells.at(r));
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
    if (figuresText != nullptr)
        out += *figuresText;
    else
        AppendFiguresText(out, record.figures, record.formatVersion);
    // The figures end without a comma, so the design and plan helpers must begin with one, as the
    // contentSha256 entry below does.
    if (WritesDesign(record)) WriteRecordDesign(out, record, nullptr);
    if (record.plan) WriteRecordPlan(out, *record.plan);
    if (withContentHash) w.Raw(",\n\t").Key("contentSha256").Text(record.contentSha256);
    w.Raw("\n}\n");
}

}  // namespace

std::string WriteRecordText(const RunRecord& record, bool withContentHash) {
    std::string out;
    WriteRecord(out, record, withContentHash, nullptr);
    return out;
}

// Gives the same bytes as WriteRecordText without the hash, provided figuresText is exactly what
// AppendFiguresText would write for this record and format version.
std::string WriteHashedRecordText(const RunRecord& record, const std::string& figuresText) {
    std::string out;
    WriteRecord(out, record, false, &figuresText);
    return out;
}

std::string Sha256Hex(std::string_view bytes, const Sha256Function& sha256) {
    const std::string digest = sha256(bytes);
    // A digest of any other length is rejected before it can end up in a record as a plausible but
    // wrong hex string.
    if (digest.size() != 32) throw std::invalid_argument("the SHA-256 function must return 32 bytes");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Reading the bytes as unsigned keeps both indexes within 0 to 15: 0xA7 gives "a7", and 32
    // bytes give 64 digits.
    for (unsigned char c : digest) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

}  // namespace detail

// Ignores whatever record.contentSha256 holds, so it can be called before that field is set or to
// check it afterwards.
std::string ContentSha256(const RunRecord& record, const Sha256Function& sha256) {
    return detail::Sha256Hex(detail::WriteRecordText(record, false), sha256);
}

// Writes contentSha256 as stored, without recomputing it.
std::string SaveRecord(const RunRecord& record) { return detail::WriteRecordText(record, true); }

}  // namespace run_record
