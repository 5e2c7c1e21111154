/*
 * Builds CSV text in memory for a roster, the long form or a whole table. Each writer starts with
 * the byte-order mark and sends its lines through AppendCsvLine, which joins cells with commas and
 * passes them to AppendCsvField for guarding and quoting. A flag for the first line travels down
 * with them, because the very first cell stands right after the mark.
 */
#include "roster_io/csv_writers.h"

#include "roster_io/formula_guard.h"

namespace roster_io {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// RFC 4180 quoting, and also semicolons and tabs, so that a reader weighing
// separators finds only the commas; a cell a spreadsheet would run as a
// formula first gets its apostrophe (formula_guard.h).
void AppendCsvField(std::string& out, std::string_view cell, bool firstOfFile) {
    // Guarding comes before quoting, so the test below sees the text as it will be written. The
    // view points into this string, which must outlive it.
    const std::string guarded = GuardFormula(cell);
    const std::string_view field = guarded;
    const bool quote =
        field.find_first_of(",;\"\t\r\n") != std::string_view::npos || (firstOfFile && field.starts_with(kUtf8Bom));
    if (!quote) {
        out += field;
        return;
    }
    out.push_back('"');
    for (const char c : field) {
        // A quote inside is doubled: the cell 5"x is written as "5""x".
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

template <typename Fields>
void AppendCsvLine(std::string& out, const Fields& fields, bool firstOfFile) {
    // Tells the first field apart for both the comma and the mark check. An empty row writes only
    // CR LF.
    bool first = true;
    for (const auto& field : fields) {
        if (!first) out.push_back(',');
        AppendCsvField(out, field, firstOfFile && first);
        first = false;
    }
    out += "\r\n";
}

using Line3 = std::initializer_list<std::string_view>;

}  // namespace

std::string WriteRosterCsv(std::span<const core::RosterRow> roster) {
    std::string out(kUtf8Bom);
    out.reserve(out.size() + 16 + roster.size() * 16);
    AppendCsvLine(out, Line3{kIdHeading, kWeightHeading}, true);
    for (const core::RosterRow& entry : roster) AppendCsvLine(out, Line3{entry.id, entry.weight}, false);
    return out;
}

std::string WriteLongFormCsv(std::span<const LongFormRow> rows, std::span<const std::string> otherHeadings) {
    std::string out(kUtf8Bom);
    out.reserve(out.size() + 24 + rows.size() * 20);
    if (otherHeadings.empty()) {
        AppendCsvLine(out, Line3{kGroupHeading, kIdHeading, kWeightHeading}, true);
        for (const LongFormRow& row : rows) AppendCsvLine(out, Line3{row.group, row.id, row.weight}, false);
        return out;
    }
    Row line = {kGroupHeading, kIdHeading, kWeightHeading};
    line.insert(line.end(), otherHeadings.begin(), otherHeadings.end());
    AppendCsvLine(out, line, true);
    for (const LongFormRow& row : rows) {
        line.assign({row.group, row.id, row.weight});
        // Runs over the headings, not the row's own cells, so every line has as many fields as the
        // heading line. With two headings and one further cell the last field is empty; cells
        // beyond the headings are not written.
        for (std::size_t c = 0; c < otherHeadings.size(); ++c)
            line.push_back(c < row.others.size() ? row.others[c] : std::string());
        AppendCsvLine(out, line, false);
    }
    return out;
}

// An empty table gives the byte-order mark alone.
std::string WriteCsv(const TextTable& table) {
    std::string out(kUtf8Bom);
    bool first = true;
    for (const Row& row : table) {
        AppendCsvLine(out, row, first);
        first = false;
    }
    return out;
}

}  // namespace roster_io
