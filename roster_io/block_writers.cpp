#include "roster_io/block_writers.h"

#include <algorithm>
#include <string_view>

#include "roster_io/csv_writers.h"
#include "roster_io/xlsx_writer.h"

namespace roster_io {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

void AppendQuoted(std::string& out, std::string_view field) {
    out.push_back('"');
    for (const char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

bool AnyRowWiderThanOne(const TextTable& table) {
    return std::any_of(table.begin(), table.end(), [](const Row& row) { return row.size() > 1; });
}

bool IsFoldedByHtml(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

void AppendHtmlCell(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\n': out += "<br style=\"mso-data-placement:same-cell\">"; break;
            case ' ': {
                // A single space between two visible characters survives; any
                // other would be folded away, so it is written as &nbsp;.
                const bool inner =
                    i > 0 && i + 1 < text.size() && !IsFoldedByHtml(text[i - 1]) && !IsFoldedByHtml(text[i + 1]);
                out += inner ? " " : "&nbsp;";
                break;
            }
            default:
                if (static_cast<unsigned char>(c) < 32) {
                    out += "&#" + std::to_string(static_cast<int>(c)) + ";";
                } else {
                    out.push_back(c);
                }
        }
    }
}

// A plain decimal is a number shown with the digits typed (20.50 keeps its
// zero); any other text is marked as text, so that 007 keeps its zeros and
// =1+1 stays a text. Each spreadsheet reads its own marks:
// - LibreOffice Calc: sdval, the value with a full stop whatever the locale,
//   and sdnum, "language;0;format" (1033 is en-US, "@" the text format);
// - Excel and WPS: mso-number-format ("\@" for text, from the class) with
//   x:num and x:str.
void AppendCellStart(std::string& out, std::string_view cell) {
    if (cell.empty()) {
        out += "<td>";
    } else if (IsPlainDecimal(cell)) {
        const std::string format = NumberFormatFor(cell);
        std::string excelFormat;
        for (const char c : format) {
            if (c == '.')
                excelFormat += "\\.";
            else
                excelFormat.push_back(c);
        }
        out += "<td sdval=\"";
        out += cell;
        out += "\" sdnum=\"1033;0;" + format + "\" x:num=\"";
        out += cell;
        out += "\" style='mso-number-format:\"" + excelFormat + "\"'>";
    } else {
        out += "<td class=\"text\" sdnum=\"1033;0;@\" x:str>";
    }
}

// With no tab on any line a reader weighs commas and semicolons as
// separators: in a one-column table cells holding them are quoted too.
void AppendTsvField(std::string& out, std::string_view field, bool oneColumn, bool firstOfText) {
    // Any quote: unquoted, one after a comma could open a field for a reader
    // weighing commas.
    const bool quote = field.find_first_of("\t\r\n\"") != std::string_view::npos ||
                       (oneColumn && field.find_first_of(",;") != std::string_view::npos) ||
                       (firstOfText && field.starts_with(kUtf8Bom));
    if (quote)
        AppendQuoted(out, field);
    else
        out += field;
}

}  // namespace

std::string WriteTsv(const TextTable& table) {
    const bool oneColumn = !AnyRowWiderThanOne(table);
    std::string out;
    bool first = true;
    for (const Row& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out.push_back('\t');
            AppendTsvField(out, row[c], oneColumn, first && c == 0);
        }
        out += "\r\n";
        first = false;
    }
    return out;
}

std::string WriteLongFormTsv(std::span<const LongFormRow> rows, std::span<const std::string> otherHeadings) {
    std::string out;
    out.reserve(32 + rows.size() * 20);
    out += std::string(kGroupHeading) + "\t" + kIdHeading + "\t" + kWeightHeading;
    for (const std::string& heading : otherHeadings) {
        out.push_back('\t');
        AppendTsvField(out, heading, false, false);
    }
    out += "\r\n";
    for (const LongFormRow& row : rows) {
        AppendTsvField(out, row.group, false, false);
        out.push_back('\t');
        AppendTsvField(out, row.id, false, false);
        out.push_back('\t');
        AppendTsvField(out, row.weight, false, false);
        for (std::size_t c = 0; c < otherHeadings.size(); ++c) {
            out.push_back('\t');
            if (c < row.others.size()) AppendTsvField(out, row.others[c], false, false);
        }
        out += "\r\n";
    }
    return out;
}

std::string WriteHtmlTable(const TextTable& table) {
    // The x: namespace is Excel's, for its cell type attributes.
    std::string out =
        "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><head><meta charset=\"utf-8\">"
        "<style>td.text{mso-number-format:\"\\@\";}</style></head><body><table>\n";
    for (const Row& row : table) {
        out += "<tr>";
        for (const std::string& cell : row) {
            AppendCellStart(out, cell);
            AppendHtmlCell(out, cell);
            out += "</td>";
        }
        out += "</tr>\n";
    }
    out += "</table></body></html>\n";
    return out;
}

std::string WriteLongFormHtml(std::span<const LongFormRow> rows, std::span<const std::string> otherHeadings) {
    TextTable table;
    table.reserve(rows.size() + 1);
    Row& heading = table.emplace_back(Row{kGroupHeading, kIdHeading, kWeightHeading});
    heading.insert(heading.end(), otherHeadings.begin(), otherHeadings.end());
    for (const LongFormRow& row : rows) {
        Row& line = table.emplace_back(Row{row.group, row.id, row.weight});
        for (std::size_t c = 0; c < otherHeadings.size(); ++c)
            line.push_back(c < row.others.size() ? row.others[c] : std::string());
    }
    return WriteHtmlTable(table);
}

}  // namespace roster_io
