/*
 * Writes the XML parts of an XLSX package as strings. WorksheetXml collects cell markup row by row
 * as Cell and TextCell are called, keeps the used range as it goes, and Finish wraps both into a
 * complete worksheet part. The remaining functions produce the workbook, relationship, content
 * type, style and property parts. These must agree with one another: sheet numbers run from 1 in
 * part names, relationship ids and content types alike, and the style numbers written into cells
 * are positions in the list that StylesXml writes.
 */
#include "roster_io/xlsx_parts.h"

#include <charconv>
#include <cstdio>

#include "roster_io/errors.h"
#include "roster_io/plain_decimal.h"

namespace roster_io::detail {
namespace {

// Count of decimals a plain decimal number format can show, and thus of styles.
constexpr std::size_t kNumberFormats = 16;
constexpr int kFirstCustomFormat = 164;  // ids below are the reader's built-in formats
// Cell styles are positions in the cellXfs list of StylesXml: 0 plain, 1 bold, then 2 + d for d
// decimals, up to 17. A change to either side must be made in both.
constexpr int kBoldStyle = 1;
constexpr int kFirstNumberStyle = 2;  // then one style per count of decimals

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelationshipNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

void AppendNumber(std::string& out, std::size_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// A1-style reference of a 0-based cell.
void AppendCellReference(std::string& out, std::size_t row, std::size_t column) {
    char letters[4];
    std::size_t count = 0;
    // Letters come out last first, so they are stored and then pushed in reverse: column 27 makes
    // c 28, giving B, then 1, giving A, for AB.
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26) letters[count++] = static_cast<char>('A' + (c - 1) % 26);
    while (count > 0) out.push_back(letters[--count]);
    AppendNumber(out, row + 1);
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A text as XML character data of a workbook string. Characters XML cannot
// hold (control characters other than tab and line feed) are written as
// _xHHHH_, as readers expect; a text that holds such a sequence literally has
// its underscore written as _x005F_ so that readers give it back unchanged.
// The XML specials are escaped; quotes need not be outside attributes.
void AppendCellText(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The characters that may need replacing lie at or below '>' in ASCII, apart from the
        // underscore, so letters and the bytes of multibyte UTF-8 characters leave here.
        if (byte > '>' && byte != '_') continue;
        std::string_view replacement;
        char control[8] = {'_', 'x', '0', '0', 0, 0, '_', 0};
        if (byte == '&') {
            replacement = "&amp;";
        } else if (byte == '<') {
            replacement = "&lt;";
        } else if (byte == '>') {
            replacement = "&gt;";
        } else if (byte < 0x20 && byte != '\t' && byte != '\n') {
            // A vertical tab, 0x0B, becomes _x000B_; a carriage return is coded too, since an XML
            // parser would otherwise turn it into a line feed.
            control[4] = kHex[byte >> 4];
            control[5] = kHex[byte & 0xF];
            replacement = std::string_view(control, 7);
        } else if (byte == '_' && i + 6 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
                   IsHex(text[i + 2]) && IsHex(text[i + 3]) && IsHex(text[i + 4]) && IsHex(text[i + 5]) &&
                   text[i + 6] == '_') {
            // Just the underscore is replaced and the rest copied as plain text, so _x0041_ is
            // written as _x005F_x0041_ and decodes to the original seven characters.
            replacement = "_x005F_";
        } else {
            continue;
        }
        out.append(text.data() + plainStart, i - plainStart);
        out.append(replacement);
        plainStart = i + 1;
    }
    out.append(text.data() + plainStart, text.size() - plainStart);
}

// A text as an XML attribute value (sheet names).
void AppendAttribute(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.push_back(c);
        }
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx), so a Chinese character of
// three bytes counts once.
std::size_t CountChars(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// A width in characters as stored: whole pixels of the default font (7
// pixels a digit, 5 of padding), in 1/256 of a character.
double StoredWidth(double characters) {
    constexpr double kDigitPixels = 7;
    constexpr double kPaddingPixels = 5;
    if (characters <= 0) return 0;
    // Under one character the padding shrinks in proportion, and both formulas give 12 pixels at
    // exactly 1. A width of 10 makes 70 + 5 = 75 pixels, stored as 2742 / 256 = 10.7109375.
    const double pixels = characters < 1 ? static_cast<int>(characters * (kDigitPixels + kPaddingPixels) + 0.5)
                                         : static_cast<int>(characters * kDigitPixels + 0.5) + kPaddingPixels;
    return static_cast<int>(pixels / kDigitPixels * 256.0) / 256.0;
}

}  // namespace

// Both ends are inclusive and become 1-based in the XML. Elements gather in cols_ in the order of
// the calls, apart from the rows, because Finish has to put them ahead of the cells.
void WorksheetXml::Width(std::size_t first, std::size_t last, double width) {
    char number[32];
    std::snprintf(number, sizeof number, "%.16g", StoredWidth(width));
    cols_ += "<col min=\"";
    AppendNumber(cols_, first + 1);
    cols_ += "\" max=\"";
    AppendNumber(cols_, last + 1);
    cols_ += "\" width=\"";
    cols_ += number;
    cols_ += "\" customWidth=\"1\"/>";
}

// Indexes are 0-based, so the first refused row is 1048576 itself. Keeping that value out of the
// cells is also what lets openRow_ use it to mean that no row is open.
void WorksheetXml::Check(std::size_t row, std::size_t column) const {
    if (row >= kMaxSheetRows) throw WriteError(WriteErrorCode::kTooManyRowsForXlsx);
    if (column >= kMaxSheetColumns) throw WriteError(WriteErrorCode::kTooManyColumnsForXlsx);
}

// Opens a row element when the row changes and closes the one before. Cells must therefore arrive
// row by row: returning to an earlier row would write a second element for it. The cell's r
// attribute is left without its closing quote, so the text each caller appends next begins with
// one.
void WorksheetXml::StartCell(std::size_t row, std::size_t column) {
    if (row != openRow_) {
        if (openRow_ != kMaxSheetRows) rows_ += "</row>";
        rows_ += "<row r=\"";
        AppendNumber(rows_, row + 1);
        rows_ += "\">";
        openRow_ = row;
    }
    minRow_ = std::min(minRow_, row);
    maxRow_ = std::max(maxRow_, row);
    minColumn_ = std::min(minColumn_, column);
    maxColumn_ = std::max(maxColumn_, column);
    rows_ += "<c r=\"";
    AppendCellReference(rows_, row, column);
}

void WorksheetXml::Cell(std::size_t row, std::size_t column, std::string_view text, bool bold) {
    if (!IsPlainDecimal(text)) return TextCell(row, column, text, bold);
    Check(row, column);
    StartCell(row, column);
    const std::size_t point = text.find('.');
    // 20.50 has its point at 2 and a length of 5, so 5 - 2 - 1 = 2 decimals and style 4, whose
    // format is 0.00.
    const std::size_t decimals = point == std::string_view::npos ? 0 : text.size() - point - 1;
    rows_ += "\" s=\"";
    AppendNumber(rows_, kFirstNumberStyle + decimals);
    // The text itself is the value, less the zeros its format shows again
    // (20.50 as 20.5): a plain decimal is a valid XML Schema double, and
    // readers parse it to the double nearest to what was typed.
    std::string_view value = text;
    // Zeros are cut just after a point, as those of 100 carry value. 20.00 shrinks to "20." and
    // then loses the point too.
    if (point != std::string_view::npos) {
        value = value.substr(0, value.find_last_not_of('0') + 1);
        if (value.back() == '.') value.remove_suffix(1);
    }
    rows_ += "\"><v>";
    rows_ += value;
    rows_ += "</v></c>";
}

void WorksheetXml::TextCell(std::size_t row, std::size_t column, std::string_view text, bool bold) {
    // Checked before the empty text returns, so a table too large for a sheet fails even where its
    // outer cells are blank.
    Check(row, column);
    if (text.empty()) return;  // an empty cell is no cell
    // A text has at least as many bytes as characters, so the slower count is needed just for
    // texts whose bytes exceed the limit.
    if (text.size() > kMaxStringChars && CountChars(text) > kMaxStringChars)
        throw WriteError(WriteErrorCode::kCellTooLongForXlsx, 0, static_cast<std::int64_t>(row + 1),
                         static_cast<std::int64_t>(column + 1));
    StartCell(row, column);
    rows_ += bold ? "\" s=\"1\" t=\"inlineStr\"><is><t" : "\" t=\"inlineStr\"><is><t";
    // The style number is spelled out in the literal above; this stops the build if the constant
    // moves away from it.
    static_assert(kBoldStyle == 1);
    // Without this attribute a reader may drop blanks at either end of the text.
    if (IsBlank(text.front()) || IsBlank(text.back())) rows_ += " xml:space=\"preserve\"";
    rows_ += '>';
    AppendCellText(rows_, text);
    rows_ += "</t></is></c>";
}

std::string WorksheetXml::Finish(const SheetView& view) {
    if (openRow_ != kMaxSheetRows) rows_ += "</row>";
    std::string out;
    out.reserve(rows_.size() + cols_.size() + 1024);
    out += kXmlDeclaration;
    out += "<worksheet xmlns=\"";
    out += kMainNamespace;
    out += "\" xmlns:r=\"";
    out += kRelationshipNamespace;
    out += "\"><dimension ref=\"";
    // The bounds start crossed, with the minimum at the sheet's limit and the maximum at 0, and
    // stay so when no cell was written.
    if (minRow_ > maxRow_) {
        out += "A1";
    } else {
        AppendCellReference(out, minRow_, minColumn_);
        if (minRow_ != maxRow_ || minColumn_ != maxColumn_) {
            out += ':';
            AppendCellReference(out, maxRow_, maxColumn_);
        }
    }
    out += "\"/><sheetViews><sheetView";
    if (view.selected) out += " tabSelected=\"1\"";
    out += " workbookViewId=\"0\"";
    if (view.freezeTopRow)
        out +=
            "><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
            "<selection pane=\"bottomLeft\"/></sheetView>";
    else
        out += "/>";
    out += "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    // The schema wants at least one col inside cols, so an empty list is left out altogether.
    if (!cols_.empty()) {
        out += "<cols>";
        out += cols_;
        out += "</cols>";
    }
    if (rows_.empty()) {
        out += "<sheetData/>";
    } else {
        out += "<sheetData>";
        out += rows_;
        out += "</sheetData>";
    }
    out +=
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
        "</worksheet>";
    // Swapping with a temporary frees the memory at once, where clear would keep the capacity. The
    // other members keep their state, so the builder cannot start a new sheet.
    std::string().swap(rows_);
    return out;
}

void CheckSheetName(std::string_view name) {
    const bool fits = !name.empty() && CountChars(name) <= 31 &&
                      name.find_first_of("[]:*?/\\") == std::string_view::npos && name.front() != '\'' &&
                      name.back() != '\'';
    if (!fits) throw WriteError(WriteErrorCode::kXlsxLibraryFailed, 0, 0, 0, "工作表名称无效");
}

std::string WorksheetPartName(std::size_t n) {
    std::string name = "xl/worksheets/sheet";
    AppendNumber(name, n);
    return name + ".xml";
}

// The position in the list decides the numbers: the sheet at index 0 gets sheetId 1 and rId1,
// which WorkbookRelsXml points at sheet1.xml.
std::string WorkbookXml(const std::vector<std::string>& sheetNames) {
    std::string out(kXmlDeclaration);
    out += "<workbook xmlns=\"";
    out += kMainNamespace;
    out += "\" xmlns:r=\"";
    out += kRelationshipNamespace;
    out += "\"><bookViews><workbookView/></bookViews><sheets>";
    for (std::size_t i = 0; i < sheetNames.size(); ++i) {
        out += "<sheet name=\"";
        AppendAttribute(out, sheetNames[i]);
        out += "\" sheetId=\"";
        AppendNumber(out, i + 1);
        out += "\" r:id=\"rId";
        AppendNumber(out, i + 1);
        out += "\"/>";
    }
    out += "</sheets></workbook>";
    return out;
}

std::string WorkbookRelsXml(std::size_t sheets) {
    std::string out(kXmlDeclaration);
    out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 1; i <= sheets; ++i) {
        out += "<Relationship Id=\"rId";
        AppendNumber(out, i);
        out += "\" Type=\"";
        out += kRelationshipNamespace;
        out += "/worksheet\" Target=\"worksheets/sheet";
        AppendNumber(out, i);
        out += ".xml\"/>";
    }
    // Styles take the id after the last sheet, rId4 with three sheets, so sheet ids stay equal to
    // their numbers.
    out += "<Relationship Id=\"rId";
    AppendNumber(out, sheets + 1);
    out += "\" Type=\"";
    out += kRelationshipNamespace;
    out += "/styles\" Target=\"styles.xml\"/></Relationships>";
    return out;
}

std::string ContentTypesXml(std::size_t sheets) {
    std::string out(kXmlDeclaration);
    out +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    for (std::size_t i = 1; i <= sheets; ++i) {
        out += "<Override PartName=\"/";
        out += WorksheetPartName(i);
        out += "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    out += "</Types>";
    return out;
}

std::string PackageRelsXml() {
    std::string out(kXmlDeclaration);
    out +=
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"";
    out += kRelationshipNamespace;
    out +=
        "/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
        "Target=\"docProps/core.xml\"/></Relationships>";
    return out;
}

std::string StylesXml() {
    std::string out(kXmlDeclaration);
    out += "<styleSheet xmlns=\"";
    out += kMainNamespace;
    out += "\"><numFmts count=\"";
    AppendNumber(out, kNumberFormats);
    out += "\">";
    // Format ids run from 164 to 179, and the xf loop below uses the same sum to refer to them.
    for (std::size_t decimals = 0; decimals < kNumberFormats; ++decimals) {
        out += "<numFmt numFmtId=\"";
        AppendNumber(out, kFirstCustomFormat + decimals);
        out += "\" formatCode=\"";
        out += decimals == 0 ? std::string("0") : "0." + std::string(decimals, '0');
        out += "\"/>";
    }
    // Spreadsheet programs reserve the first two fills for none and gray125, so both are listed
    // though no style uses the second.
    out +=
        "</numFmts><fonts count=\"2\">"
        "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
        "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"";
    AppendNumber(out, kFirstNumberStyle + kNumberFormats);
    out +=
        "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>";
    for (std::size_t decimals = 0; decimals < kNumberFormats; ++decimals) {
        out += "<xf numFmtId=\"";
        AppendNumber(out, kFirstCustomFormat + decimals);
        out += "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    }
    out +=
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";
    return out;
}

// The time is copied in as given, so it has to be in the W3CDTF form already; both stamps get the
// same value.
std::string CorePropertiesXml(std::string_view utcTime) {
    std::string out(kXmlDeclaration);
    out +=
        "<cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">";
    out += utcTime;
    out += "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
    out += utcTime;
    out += "</dcterms:modified></cp:coreProperties>";
    return out;
}

}  // namespace roster_io::detail
