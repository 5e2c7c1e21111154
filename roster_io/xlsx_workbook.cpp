/*
 * Opens an XLSX package and reads one worksheet of it into a Block. OpenXlsx follows the package
 * relationships to the workbook part, then that part's own relationships to the sheets, and
 * returns an XlsxWorkbook that refers to the package without owning it. ReadSheet parses styles
 * and shared strings before the sheet, since a cell is turned into its shown text as soon as its
 * element ends. The parts are read by event handlers that carry their state in members between
 * Start, Text and End, and the caller's UnpackBudget goes into each parse.
 */
#include "roster_io/xlsx_workbook.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "limits/limits.h"
#include "roster_io/errors.h"
#include "roster_io/number_format.h"
#include "roster_io/sheet_rows.h"
#include "roster_io/xml_part_parser.h"

namespace roster_io::detail {
namespace {

// Row and column stay 0, as the fault lies in the package and not in a cell; ReadSheet then passes
// the error on without adding a sheet name.
[[noreturn]] void Damaged(const std::string& what) {
    throw ReadError(ReadErrorCode::kDamagedWorkbook, 0, 0, 0, 0, what);
}

std::string Attribute(const XmlAttributes& attributes, std::string_view local, std::string_view ns = {}) {
    const char* value = attributes.Find(local, ns);
    return value != nullptr ? value : std::string();
}

// ---- Package relationships ----------------------------------------------------

struct Relationship {
    std::string type;    // the URI's last segment: officeDocument, worksheet, sharedStrings, styles, ...
    std::string target;  // the part's name within the package
};

std::string Directory(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// The target of a relationship as a part name: relative to the source's
// folder, or from the root with a leading '/'.
std::string ResolveTarget(std::string_view sourceDirectory, std::string_view target) {
    std::string path =
        target.starts_with('/') ? std::string(target.substr(1)) : std::string(sourceDirectory) + std::string(target);
    std::vector<std::string> segments;
    std::size_t start = 0;
    // The loop also runs with start at the very end, where a path ending in a slash yields an
    // empty segment that is dropped. From xl/, the target ../xl/styles.xml becomes xl/styles.xml;
    // a .. above the root is ignored.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string joined;
    for (const std::string& segment : segments) joined += (joined.empty() ? "" : "/") + segment;
    return joined;
}

class RelationshipsHandler : public XmlPartHandler {
public:
    explicit RelationshipsHandler(std::string sourceDirectory) : directory_(std::move(sourceDirectory)) {}
    void Start(const XmlName& name, const XmlAttributes& attributes) override {
        // External targets are addresses outside the package, so there is no part to resolve.
        if (name.local != "Relationship" || Attribute(attributes, "TargetMode") == "External") return;
        std::string type = Attribute(attributes, "Type");
        // Keeping the last segment lets the transitional and strict forms of the type URI match
        // alike. Without a slash rfind gives npos, and npos + 1 wraps to 0, keeping the whole
        // text.
        type = type.substr(type.rfind('/') + 1);
        relationships[Attribute(attributes, "Id")] = {type, ResolveTarget(directory_, Attribute(attributes, "Target"))};
    }
    void End(const XmlName&) override {}
    void Text(std::string_view) override {}

    std::map<std::string, Relationship> relationships;

private:
    std::string directory_;
};

// The relationships of xl/workbook.xml lie in xl/_rels/workbook.xml.rels, and those of the package
// itself, asked for with an empty name, in _rels/.rels. When the part is absent the map is empty
// and the caller decides what that means.
std::map<std::string, Relationship> ReadRelationships(const ZipPackage& package, UnpackBudget& budget,
                                                      std::string_view sourcePart) {
    const std::string directory = Directory(sourcePart);
    const std::string file = std::string(sourcePart.substr(directory.size()));
    RelationshipsHandler handler(directory);
    if (const auto entry = package.Find(directory + "_rels/" + file + ".rels"))
        ParseXmlPart(package, *entry, budget, handler);
    return handler.relationships;
}

// ---- The workbook part -----------------------------------------------------------

struct SheetEntry {
    std::string name;
    std::string part;  // empty: its relationship is missing
};

class WorkbookHandler : public XmlPartHandler {
public:
    void Start(const XmlName& name, const XmlAttributes& attributes) override {
        if (name.local == "workbook") sawWorkbook = true;
        if (name.local == "workbookPr" || name.local == "workbookPR") {
            const std::string value = Attribute(attributes, "date1904");
            date1904 = value == "1" || value == "true";
        }
        // The relationship id, and not sheetId, leads to the part. Document order is kept, as it
        // is the order of the tabs.
        if (name.local == "sheet")
            sheets.push_back({Attribute(attributes, "name"), Attribute(attributes, "id", "relationships")});
    }
    void End(const XmlName&) override {}
    void Text(std::string_view) override {}

    bool sawWorkbook = false;
    bool date1904 = false;
    std::vector<std::pair<std::string, std::string>> sheets;  // name, relationship id
};

// ---- Styles: the number format of each cell style ------------------------------------

class StylesHandler : public XmlPartHandler {
public:
    void Start(const XmlName& name, const XmlAttributes& attributes) override {
        if (name.local == "numFmt") {
            const std::int64_t id = DecimalCount(Attribute(attributes, "numFmtId"), 1 << 30);
            if (id >= 0) codes[id] = Attribute(attributes, "formatCode");
        } else if (name.local == "cellXfs") {
            // xf elements also occur in cellStyleXfs, but a cell's s attribute counts those in
            // cellXfs.
            inCellXfs_ = true;
        } else if (name.local == "xf" && inCellXfs_) {
            // A bad id is stored as -1 and not skipped, since later styles would otherwise shift
            // to a wrong position.
            cellFormats.push_back(DecimalCount(Attribute(attributes, "numFmtId"), 1 << 30));
        }
    }
    void End(const XmlName& name) override {
        if (name.local == "cellXfs") inCellXfs_ = false;
    }
    void Text(std::string_view) override {}

    std::map<std::int64_t, std::string> codes;
    std::vector<std::int64_t> cellFormats;  // by style index: the format id (-1: none)

private:
    bool inCellXfs_ = false;
};

// ---- Shared strings ----------------------------------------------------------------

// Kept end to end in one string: a table of many short strings costs its
// text and one offset each, no string object apiece.
struct SharedStrings {
    std::string text;
    // ends[i] is the offset just past string i, which starts where string i - 1 ended. ID, an
    // empty string and Wt give IDWt with 2, 2, 4.
    std::vector<std::size_t> ends;

    // An index of -1, as DecimalCount gives for a bad number, is refused like one past the end.
    // The view points into text and holds until text changes.
    std::optional<std::string_view> At(std::int64_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= ends.size()) return std::nullopt;
        const std::size_t begin = index == 0 ? 0 : ends[static_cast<std::size_t>(index) - 1];
        return std::string_view(text).substr(begin, ends[static_cast<std::size_t>(index)] - begin);
    }
};

// Text of <t> elements inside a string item, leaving out phonetic runs.
class StringItemText {
public:
    // Phonetic runs hold a reading aid for the same characters; collecting their t elements would
    // add the reading to the cell. The runs of rich text each have their own t, so their texts
    // join.
    void Start(std::string_view local) {
        if (local == "rPh") ++phonetic_;
        if (local == "t" && phonetic_ == 0) inText_ = true;
    }
    void End(std::string_view local) {
        if (local == "rPh" && phonetic_ > 0) --phonetic_;
        if (local == "t") inText_ = false;
    }
    bool Collecting() const { return inText_; }

private:
    int phonetic_ = 0;
    bool inText_ = false;
};

class SharedStringsHandler : public XmlPartHandler {
public:
    explicit SharedStringsHandler(SharedStrings& strings) : strings_(strings) {}
    void Start(const XmlName& name, const XmlAttributes&) override {
        if (name.local == "si") inItem_ = true;
        if (inItem_) item_.Start(name.local);
    }
    void End(const XmlName& name) override {
        if (inItem_) item_.End(name.local);
        if (name.local == "si") {
            inItem_ = false;
            // Pushed for every item, even one without text, so that position and shared index stay
            // equal.
            strings_.ends.push_back(strings_.text.size());
        }
    }
    void Text(std::string_view text) override {
        if (inItem_ && item_.Collecting()) strings_.text.append(text);
    }

private:
    SharedStrings& strings_;
    bool inItem_ = false;
    StringItemText item_;
};

// ---- Cell references ------------------------------------------------------------------

struct CellPlace {
    std::int64_t row = 0;  // 0: not given
    std::int64_t column = 0;
};

// "B12" → row 12, column 2; nothing for a reference out of the sheet's grid.
std::optional<CellPlace> ParseReference(std::string_view reference) {
    CellPlace place;
    std::size_t i = 0;
    while (i < reference.size() && reference[i] == '$') ++i;
    const std::size_t lettersStart = i;
    while (i < reference.size() && std::isalpha(static_cast<unsigned char>(reference[i])) != 0) {
        // Base 26 without a zero: AB is 1 * 26 + 2 = 28. The test inside the loop stops a long run
        // of letters before it can overflow.
        place.column = place.column * 26 + (std::toupper(static_cast<unsigned char>(reference[i])) - 'A' + 1);
        if (place.column > kMaxSheetColumns) return std::nullopt;
        ++i;
    }
    if (i == lettersStart) return std::nullopt;
    while (i < reference.size() && reference[i] == '$') ++i;
    // Saturating one above the limit makes a huge row number fail the range test, and -1 for
    // missing or odd digits fails it below.
    place.row = DecimalCount(reference.substr(i), kMaxSheetRows + 1);
    if (place.row < 1 || place.row > kMaxSheetRows) return std::nullopt;
    return place;
}

// ---- A worksheet ------------------------------------------------------------------------

struct SheetContext {
    const SharedStrings& strings;
    const StylesHandler& styles;
    bool date1904;
    std::string part;
};

// Turns the sheet's element events into cells for SheetRows. Flags record which element is open:
// rows count inside sheetData, cells inside a row, and v, f and is inside a cell. A cell's content
// is gathered first and converted in EndCell, because its type and style apply to the complete
// value.
class WorksheetHandler : public XmlPartHandler {
public:
    WorksheetHandler(const SheetContext& context, SheetRows& rows) : context_(context), rows_(rows) {}

    void Start(const XmlName& name, const XmlAttributes& attributes) override {
        const std::string_view local = name.local;
        if (local == "sheetData") {
            inData_ = true;
        } else if (local == "row" && inData_) {
            StartRow(attributes);
        } else if (local == "c" && inRow_) {
            StartCell(attributes);
        } else if (inCell_) {
            if (local == "v") {
                inValue_ = true;
                hasValue_ = true;
            } else if (local == "f") {
                // The formula's text is not collected; the flag serves to tell a formula with no
                // saved result from an empty cell.
                hasFormula_ = true;
            } else if (local == "is") {
                inInline_ = true;
            } else if (inInline_) {
                inlineText_.Start(local);
            }
        } else if (local == "mergeCell") {
            // Ranges are stored here and judged later in RefuseMergedCells, which needs to know
            // the last row read. A reference without a colon covers one cell and is passed over.
            if (const auto range = ParseRange(Attribute(attributes, "ref"))) merges.push_back(*range);
        }
    }

    void End(const XmlName& name) override {
        const std::string_view local = name.local;
        if (local == "sheetData") {
            inData_ = false;
        } else if (local == "row" && inRow_) {
            rows_.EndRow();
            inRow_ = false;
        } else if (local == "c" && inCell_) {
            EndCell();
        } else if (inCell_) {
            if (local == "v")
                inValue_ = false;
            else if (local == "is")
                inInline_ = false;
            else if (inInline_)
                inlineText_.End(local);
        }
    }

    void Text(std::string_view text) override {
        if (inValue_)
            value_.append(text);
        else if (inInline_ && inlineText_.Collecting())
            cellText_.Append(text);
    }

    // Signals an early stop once the rows are full. Merged ranges follow sheetData, so the list
    // may then be incomplete, and ReadSheetAt skips its check in that case.
    bool Done() const override { return rows_.Full(); }

    struct Range {
        CellPlace first, last;
    };
    std::vector<Range> merges;

private:
    [[noreturn]] void Bad(const std::string& what) const { Damaged(context_.part + "中" + what); }

    static std::optional<Range> ParseRange(std::string_view text) {
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        const auto first = ParseReference(text.substr(0, colon));
        const auto last = ParseReference(text.substr(colon + 1));
        if (!first || !last) return std::nullopt;
        return Range{{std::min(first->row, last->row), std::min(first->column, last->column)},
                     {std::max(first->row, last->row), std::max(first->column, last->column)}};
    }

    void StartRow(const XmlAttributes& attributes) {
        const std::string number = Attribute(attributes, "r");
        std::int64_t row = lastRow_ + 1;
        if (!number.empty()) {
            row = DecimalCount(number, kMaxSheetRows + 1);
            if (row < 1 || row > kMaxSheetRows) Bad("有无效的行号“" + number + "”");
        }
        // Rows must rise strictly, which rules out repeated numbers as well as backward ones,
        // while gaps are allowed.
        if (row <= lastRow_) Bad("第" + std::to_string(row) + "行的次序有误");
        lastRow_ = row;
        lastColumn_ = 0;
        inRow_ = true;
        rows_.BeginRow(row);
    }

    void StartCell(const XmlAttributes& attributes) {
        const std::string reference = Attribute(attributes, "r");
        std::int64_t column = lastColumn_ + 1;
        if (!reference.empty()) {
            const auto place = ParseReference(reference);
            // A cell names its row again, and the two must agree: B7 inside row 6 is refused.
            if (!place || place->row != lastRow_)
                Bad("第" + std::to_string(lastRow_) + "行有无效的单元格位置“" + reference + "”");
            column = place->column;
        }
        if (column <= lastColumn_ || column > kMaxSheetColumns)
            Bad("单元格" + ColumnLetters(column) + std::to_string(lastRow_) + "的次序有误");
        lastColumn_ = column;
        type_ = Attribute(attributes, "t");
        style_ = DecimalCount(Attribute(attributes, "s"), 1 << 30);
        inCell_ = true;
        // The handler is reused for each cell, so the state of the last one is reset; a leftover
        // value would show up in a cell that has none.
        hasValue_ = hasFormula_ = inValue_ = inInline_ = false;
        value_.clear();
        cellText_.Clear();
        inlineText_ = StringItemText();
    }

    std::string_view FormatCode() const {
        // Format 0 is General, used when the cell has no style or one beyond the list. Codes from
        // the styles part take precedence over the built-in ones.
        std::int64_t id = 0;
        if (style_ >= 0 && static_cast<std::size_t>(style_) < context_.styles.cellFormats.size())
            id = context_.styles.cellFormats[static_cast<std::size_t>(style_)];
        if (const auto custom = context_.styles.codes.find(id); custom != context_.styles.codes.end())
            return custom->second;
        return BuiltinNumberFormat(static_cast<int>(id));
    }

    [[noreturn]] void CellFault(const std::string& what) const {
        Bad("单元格" + ColumnLetters(lastColumn_) + std::to_string(lastRow_) + what);
    }

    std::optional<double> Number(std::string_view text) const {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
            text.remove_suffix(1);
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The number has to use up the whole text, so 12a is refused and not read as 12.
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
        return value;
    }

    // An ISO 8601 date and time (t="d") as a serial number of the 1900 system.
    std::optional<double> IsoSerial(std::string_view text) const {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0;
        double second = 0;
        const std::string copy(text);
        const int read =
            std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf", &year, &month, &day, &hour, &minute, &second);
        // Three fields are enough: a plain date leaves the time at midnight.
        if (read < 3 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
        // Days from 1970-01-01 (proleptic Gregorian).
        const int y = year - (month <= 2);
        // Years are counted from March, which puts the leap day last, in eras of 400 years or
        // 146097 days. 2024-03-01 has era 5, yoe 24, doy 0 and doe 8766, so days is 19783 and the
        // serial 45352.
        const int era = (y >= 0 ? y : y - 399) / 400;
        const int yoe = y - era * 400;
        const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        const double days = era * 146097.0 + doe - 719468.0;
        double serial = days + 25569.0;
        // The 1900 system counts a 29 February 1900 as serial 60. True day counts agree from 1
        // March, serial 61, and before it are one too high: 28 February comes out as 60 and
        // becomes 59.
        if (serial < 61) serial -= 1;  // before the leap day that never was
        // Moves to the 1904 count, where 1904-01-01, serial 1462 until here, is 0; FormatNumber is
        // given the same flag.
        if (context_.date1904) serial -= 1462;
        return serial + (hour * 3600 + minute * 60 + second) / 86400.0;
    }

    // The order of the tests matters: a formula without a result is refused before the plain empty
    // cell is skipped, so a missing value is reported and not read as blank.
    void EndCell() {
        inCell_ = false;
        std::string text;
        if (type_ == "inlineStr") {
            if (!hasValue_ && cellText_.Text().empty() && hasFormula_)
                throw ReadError(ReadErrorCode::kFormulaWithoutValue, lastRow_, lastColumn_);
            text = std::move(cellText_.Text());
            if (text.empty() && hasValue_) text = value_;
        } else if (hasFormula_ && !hasValue_) {
            throw ReadError(ReadErrorCode::kFormulaWithoutValue, lastRow_, lastColumn_);
        } else if (!hasValue_) {
            return;  // a cell with a style only
        } else if (type_ == "s") {
            const auto shared = context_.strings.At(DecimalCount(value_, 1LL << 40));
            if (!shared) CellFault("引用了不存在的共享文本“" + value_.substr(0, 20) + "”");
            text = *shared;
        } else if (type_ == "str" || type_ == "e") {
            text = value_;
        } else if (type_ == "b") {
            const auto number = Number(value_);
            if (!number) CellFault("的逻辑值“" + value_.substr(0, 20) + "”无效");
            text = *number != 0 ? "TRUE" : "FALSE";
        } else if (type_ == "d") {
            const auto serial = IsoSerial(value_);
            const std::string_view code = FormatCode();
            text = serial && code != "General" ? FormatNumber(*serial, code, context_.date1904) : value_;
        } else if (type_.empty() || type_ == "n") {
            if (value_.empty()) {
                // <v/> under a formula: written by a program that does not calculate.
                if (hasFormula_) throw ReadError(ReadErrorCode::kFormulaWithoutValue, lastRow_, lastColumn_);
                return;
            }
            const auto number = Number(value_);
            if (!number) CellFault("的数值“" + value_.substr(0, 20) + "”无效");
            text = FormatNumber(*number, FormatCode(), context_.date1904);
        } else {
            // An unknown type stops the reading, since guessing could put a wrong text into the
            // roster.
            CellFault("的类型“" + type_.substr(0, 20) + "”无效");
        }
        if (!text.empty()) rows_.Cell(lastColumn_, std::move(text));
    }

    const SheetContext& context_;
    SheetRows& rows_;
    bool inData_ = false, inRow_ = false, inCell_ = false;
    bool inValue_ = false, inInline_ = false, hasValue_ = false, hasFormula_ = false;
    std::int64_t lastRow_ = 0, lastColumn_ = 0;
    std::string type_;
    std::int64_t style_ = -1;
    std::string value_;
    CellText cellText_;
    StringItemText inlineText_;
};

class XlsxWorkbook : public Workbook {
public:
    XlsxWorkbook(const ZipPackage& package, std::string workbookPart, std::vector<SheetEntry> sheets,
                 std::map<std::string, Relationship> relationships, bool date1904)
        : package_(package),
          workbookPart_(std::move(workbookPart)),
          sheets_(std::move(sheets)),
          relationships_(std::move(relationships)),
          date1904_(date1904) {
        // Read from sheets_, as the parameter has been moved from. names_ and sheets_ share their
        // positions, which ReadSheet relies on.
        for (const SheetEntry& sheet : sheets_) names_.push_back(sheet.name);
    }

    std::vector<std::string> SheetNames(UnpackBudget&) const override { return names_; }

    Block ReadSheet(const SheetChoice& choice, const ReadOptions& options, UnpackBudget& budget) const override {
        std::size_t index = choice.index;
        if (choice.name) {
            // A name wins over the index. When it is not found, find returns the end and index
            // equals the sheet count, which the next test refuses; of equal names the first is
            // taken.
            index = static_cast<std::size_t>(std::find(names_.begin(), names_.end(), *choice.name) - names_.begin());
        }
        if (index >= sheets_.size()) throw NoSuchSheet(choice);
        try {
            return ReadSheetAt(sheets_[index], options, budget);
        } catch (const ReadError& error) {
            if (error.line() > 0) throw error.InSheet(sheets_[index].name);
            throw;
        }
    }

private:
    Block ReadSheetAt(const SheetEntry& sheet, const ReadOptions& options, UnpackBudget& budget) const {
        const std::optional<std::uint64_t> entry = sheet.part.empty() ? std::nullopt : package_.Find(sheet.part);
        if (!entry)
            throw ReadError(ReadErrorCode::kMissingSheetPart, 0, 0, 0, 0,
                            "工作表“" + sheet.name + "”的内容" + (sheet.part.empty() ? "" : "（" + sheet.part + "）"));
        StylesHandler styles;
        SharedStrings strings;
        // The two parts are recognised by relationship type, not by file name. Either may be
        // absent: cells then fall back to format 0, and a reference to a shared string is reported
        // as a fault.
        for (const auto& [id, relationship] : relationships_) {
            const auto part = package_.Find(relationship.target);
            if (!part) continue;
            if (relationship.type == "styles") {
                ParseXmlPart(package_, *part, budget, styles);
            } else if (relationship.type == "sharedStrings") {
                SharedStringsHandler handler(strings);
                ParseXmlPart(package_, *part, budget, handler);
            }
        }
        Block block;
        SheetRows rows(options, block);
        const SheetContext context{strings, styles, date1904_, sheet.part};
        WorksheetHandler handler(context, rows);
        ParseXmlPart(package_, *entry, budget, handler);
        if (!rows.Full()) RefuseMergedCells(handler.merges, block, options);
        rows.Finish();
        return block;
    }

    // A merged range leaves its covered cells empty: a weight or ID that
    // seems to belong to several rows. The first covered cell that would be
    // read (in the kept columns) is named.
    static void RefuseMergedCells(const std::vector<WorksheetHandler::Range>& merges, const Block& block,
                                  const ReadOptions& options) {
        const auto kept = static_cast<std::int64_t>(options.keptColumns == 0 ? kMaxSheetColumns : options.keptColumns);
        const std::int64_t lastRow = block.firstLines.empty() ? 0 : block.firstLines.back();
        std::optional<CellPlace> first;
        for (const auto& range : merges) {
            CellPlace covered;
            // The first covered cell lies right of the corner, or below it when the range is one
            // column wide or its second column is not kept. B2:C3 gives C2 with three kept columns
            // and B3 with two.
            if (range.last.column > range.first.column && range.first.column + 1 <= kept) {
                covered = {range.first.row, range.first.column + 1};
            } else if (range.last.row > range.first.row && range.first.column <= kept) {
                covered = {range.first.row + 1, range.first.column};
            } else {
                continue;
            }
            if (covered.row > lastRow) continue;
            // The list need not be in sheet order, so the topmost and then leftmost cell is
            // searched for.
            if (!first || covered.row < first->row || (covered.row == first->row && covered.column < first->column))
                first = covered;
        }
        if (first) throw ReadError(ReadErrorCode::kMergedCell, first->row, first->column);
    }

    // Not owned: the package has to stay alive for as long as the workbook is used.
    const ZipPackage& package_;
    std::string workbookPart_;
    std::vector<SheetEntry> sheets_;
    std::map<std::string, Relationship> relationships_;
    bool date1904_;
    std::vector<std::string> names_;
};

}  // namespace

bool IsXlsxPackage(const ZipPackage& package) {
    // One hit is enough, and other Office packages pass too; OpenXlsx sorts them out by the
    // workbook element.
    return package.Find("[Content_Types].xml") || package.Find("_rels/.rels") || package.Find("xl/workbook.xml");
}

std::unique_ptr<Workbook> OpenXlsx(const ZipPackage& package, UnpackBudget& budget) {
    std::string workbookPart;
    for (const auto& [id, relationship] : ReadRelationships(package, budget, "")) {
        if (relationship.type == "officeDocument" && workbookPart.empty()) workbookPart = relationship.target;
    }
    if (workbookPart.empty() && package.Find("xl/workbook.xml")) workbookPart = "xl/workbook.xml";
    if (workbookPart.empty()) throw ReadError(ReadErrorCode::kNotAWorkbook, 0, 0, 0, 0, "压缩包中没有工作簿");
    // XLSB keeps its parts as binary records, which an XML parser cannot read.
    if (workbookPart.ends_with(".bin"))
        throw ReadError(ReadErrorCode::kNotAWorkbook, 0, 0, 0, 0, "这是二进制的XLSB工作簿，请另存为XLSX");
    const auto entry = package.Find(workbookPart);
    if (!entry) Damaged("缺少" + workbookPart);
    WorkbookHandler workbook;
    ParseXmlPart(package, *entry, budget, workbook);
    if (!workbook.sawWorkbook) throw ReadError(ReadErrorCode::kNotAWorkbook, 0, 0, 0, 0, "压缩包中的文档不是工作簿");
    auto relationships = ReadRelationships(package, budget, workbookPart);
    std::vector<SheetEntry> sheets;
    for (const auto& [name, id] : workbook.sheets) {
        const auto found = relationships.find(id);
        if (found == relationships.end()) {
            // The sheet stays in the list under its name, and the missing part is reported when it
            // is chosen.
            sheets.push_back({name, {}});
        } else if (found->second.type == "worksheet") {
            sheets.push_back({name, found->second.target});
        }
        // Chart sheets and dialog sheets hold no cells: not offered.
    }
    // A workbook made up of chart sheets alone ends here, so the XlsxWorkbook built below has at
    // least one sheet.
    if (sheets.empty()) throw ReadError(ReadErrorCode::kNoSheet, 0);
    return std::make_unique<XlsxWorkbook>(package, workbookPart, std::move(sheets), std::move(relationships),
                                          workbook.date1904);
}

}  // namespace roster_io::detail
