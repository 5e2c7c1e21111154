/*
 * Reads an OpenDocument spreadsheet by walking content.xml as a stream of start, end and text
 * events. OpenOds checks the package and returns a workbook whose calls each parse content.xml
 * afresh: one handler gathers the table names, the other feeds the chosen table's cells to
 * SheetRows, which fills the Block. Both handlers pass each start and end to a TableTracker, whose
 * depth count tells sheets from tables nested in cells. The workbook keeps a reference to the
 * package, which has to outlive it.
 */
#include "roster_io/ods_workbook.h"

#include <algorithm>
#include <charconv>

#include "limits/limits.h"
#include "roster_io/errors.h"
#include "roster_io/number_format.h"
#include "roster_io/sheet_rows.h"
#include "roster_io/xml_part_parser.h"

namespace roster_io::detail {
namespace {

constexpr std::string_view kSpreadsheetType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kTableNs = ":table:1.0";
constexpr std::string_view kOfficeNs = ":office:1.0";
constexpr std::string_view kTextNs = ":text:1.0";
constexpr std::string_view kDrawNs = ":drawing:1.0";

bool Is(const XmlName& name, std::string_view nsSuffix, std::string_view local) {
    return name.local == local && name.ns.ends_with(nsSuffix);
}

std::string Attribute(const XmlAttributes& attributes, std::string_view local, std::string_view ns) {
    const char* value = attributes.Find(local, ns);
    return value != nullptr ? value : std::string();
}

// A repeat count; absent or unreadable counts once, huge ones are capped
// (beyond the sheet's grid nothing is kept anyway).
std::int64_t Repeat(const XmlAttributes& attributes, std::string_view local, std::int64_t cap) {
    const std::int64_t n = DecimalCount(Attribute(attributes, local, kTableNs), cap);
    return n < 1 ? 1 : n;
}

class ManifestHandler : public XmlPartHandler {
public:
    void Start(const XmlName& name, const XmlAttributes&) override {
        // Matched by local name alone, in whatever namespace; one entry with encryption data marks
        // the whole package as encrypted.
        if (name.local == "encryption-data") encrypted = true;
    }
    void End(const XmlName&) override {}
    void Text(std::string_view) override {}
    bool encrypted = false;
};

// Follows the nesting down to the spreadsheet's own tables (a table in a
// cell's text is no sheet).
class TableTracker {
public:
    // Returns the depth of the element just started.
    void Start(const XmlName& name) {
        // Depth counts from 1 at the root, so a spreadsheetDepth_ of 0 can mean that no
        // spreadsheet element is open. Just its direct children count as tables: with the
        // spreadsheet at depth 3, a table at depth 4 is a sheet and one at depth 7, inside a cell,
        // is not.
        ++depth_;
        if (spreadsheetDepth_ == 0 && Is(name, kOfficeNs, "spreadsheet")) spreadsheetDepth_ = depth_;
        if (spreadsheetDepth_ != 0 && depth_ == spreadsheetDepth_ + 1 && Is(name, kTableNs, "table")) {
            ++tables_;
            inTable_ = true;
        }
    }
    void End() {
        // Both tests need the depth of the closing element, so the decrement comes last.
        if (inTable_ && depth_ == spreadsheetDepth_ + 1) inTable_ = false;
        if (depth_ == spreadsheetDepth_) spreadsheetDepth_ = 0;
        --depth_;
    }
    bool InTable() const { return inTable_; }
    // Holds while the table element itself is the innermost one, so right after Start() it picks
    // out the table's own start tag.
    bool StartsTable() const { return inTable_ && depth_ == spreadsheetDepth_ + 1; }
    std::size_t Tables() const { return tables_; }  // begun so far

private:
    int depth_ = 0;
    int spreadsheetDepth_ = 0;
    bool inTable_ = false;
    std::size_t tables_ = 0;
};

class NamesHandler : public XmlPartHandler {
public:
    void Start(const XmlName& name, const XmlAttributes& attributes) override {
        tracker_.Start(name);
        if (tracker_.StartsTable()) names.push_back(Attribute(attributes, "name", kTableNs));
    }
    void End(const XmlName&) override { tracker_.End(); }
    void Text(std::string_view) override {}

    std::vector<std::string> names;

private:
    TableTracker tracker_;
};

// Reads the chosen table in one pass over content.xml.
class TableHandler : public XmlPartHandler {
public:
    TableHandler(const SheetChoice& choice, const ReadOptions& options, SheetRows& rows)
        : choice_(choice),
          rows_(rows),
          keptColumns_(options.keptColumns == 0 ? kMaxSheetColumns : static_cast<std::int64_t>(options.keptColumns)) {}

    bool Found() const { return found_; }
    const std::string& Name() const { return name_; }
    std::size_t Tables() const { return tracker_.Tables(); }

    void Start(const XmlName& name, const XmlAttributes& attributes) override {
        tracker_.Start(name);
        ++depth_;
        if (tracker_.StartsTable() && !found_) {
            const std::string tableName = Attribute(attributes, "name", kTableNs);
            // The tracker has already counted this table, hence the + 1: index 0 fits when
            // Tables() is 1. Of several tables with the same name the first is read, since found_
            // stays set.
            if (choice_.name ? tableName == *choice_.name : tracker_.Tables() == choice_.index + 1) {
                found_ = reading_ = true;
                name_ = tableName;
                return;
            }
        }
        if (!reading_ || !tracker_.InTable()) return;
        // Whatever starts inside a cell goes to StartInCell, so a nested table's rows and cells
        // are not taken for the sheet's. Rows are matched at any depth, so those wrapped in a
        // header or group element count too.
        if (inCell_) {
            StartInCell(name, attributes);
        } else if (Is(name, kTableNs, "table-row") && !inRow_) {
            inRow_ = true;
            rowRepeat_ = Repeat(attributes, "number-rows-repeated", kMaxSheetRows * 16);
            column_ = 1;
            rows_.BeginRow(row_);
        } else if (inRow_ && (Is(name, kTableNs, "table-cell") || Is(name, kTableNs, "covered-table-cell"))) {
            StartCell(name, attributes);
        }
    }

    void End(const XmlName& name) override {
        // depth_ is still that of the closing element here, so the cell ends at its own end tag
        // and not at that of a cell nested in it.
        if (inCell_ && depth_ == cellDepth_) {
            EndCell();
        } else if (inCell_) {
            EndInCell(name);
        } else if (inRow_ && Is(name, kTableNs, "table-row") && reading_) {
            // A row without content adds nothing here; advancing row_ leaves a gap that SheetRows
            // fills with empty lines once a later row has content. After row 1, a blank row
            // repeated 3 times moves row_ from 2 to 5.
            rows_.EndRow(rowRepeat_);
            row_ += rowRepeat_;
            inRow_ = false;
        }
        --depth_;
        tracker_.End();
        // Leaving the chosen table ends the reading: Done() turns true and later tables are
        // ignored.
        if (reading_ && !tracker_.InTable()) {
            reading_ = false;
            done_ = true;
        }
    }

    void Text(std::string_view text) override {
        if (inCell_ && paragraphDepth_ != 0 && skipDepth_ == 0) text_.Append(text);
    }

    bool Done() const override { return rows_.Full() || done_; }

private:
    void StartCell(const XmlName& name, const XmlAttributes& attributes) {
        const std::int64_t repeat = Repeat(attributes, "number-columns-repeated", kMaxSheetColumns * 16);
        // With two kept columns a covered cell at column 3 is let through, since it would not be
        // kept; one at column 2 is refused.
        if (name.local == "covered-table-cell") {
            // Cells hidden under a merged one: their place would read as empty.
            if (column_ <= keptColumns_) throw ReadError(ReadErrorCode::kMergedCell, row_, column_);
        }
        inCell_ = true;
        cellDepth_ = depth_;
        columnRepeat_ = repeat;
        paragraphs_ = 0;
        paragraphDepth_ = skipDepth_ = 0;
        text_.Clear();
        valueType_ = Attribute(attributes, "value-type", kOfficeNs);
        hasFormula_ = attributes.Find("formula", kTableNs) != nullptr;
        value_.clear();
        if (valueType_ == "float" || valueType_ == "currency" || valueType_ == "percentage") {
            value_ = Attribute(attributes, "value", kOfficeNs);
        } else if (valueType_ == "date") {
            value_ = Attribute(attributes, "date-value", kOfficeNs);
        } else if (valueType_ == "time") {
            value_ = Attribute(attributes, "time-value", kOfficeNs);
        } else if (valueType_ == "boolean") {
            const std::string value = Attribute(attributes, "boolean-value", kOfficeNs);
            value_ = value == "true" ? "TRUE" : value == "false" ? "FALSE" : value;
        } else if (valueType_ == "string") {
            value_ = Attribute(attributes, "string-value", kOfficeNs);
        }
    }

    void StartInCell(const XmlName& name, const XmlAttributes& attributes) {
        // Once a skipped element is open, nothing below it is examined until EndInCell sees its
        // end, so a paragraph in a comment is not counted as the cell's.
        if (skipDepth_ != 0) return;
        if (Is(name, kOfficeNs, "annotation") || name.ns.ends_with(kDrawNs)) {
            skipDepth_ = depth_;  // comments and drawings are not the cell's text
        } else if (paragraphDepth_ == 0 && depth_ == cellDepth_ + 1 &&
                   (Is(name, kTextNs, "p") || Is(name, kTextNs, "h"))) {
            if (paragraphs_++ > 0) text_.Append("\n");
            paragraphDepth_ = depth_;
        } else if (paragraphDepth_ != 0 && Is(name, kTextNs, "s")) {
            const std::int64_t count = DecimalCount(Attribute(attributes, "c", kTextNs), 1 << 30);
            // A run of blanks is stored as one element with a count: a c of 3 adds three spaces,
            // and no c at all means one.
            text_.AppendRepeated(' ', attributes.Find("c", kTextNs) == nullptr ? 1 : count);
        } else if (paragraphDepth_ != 0 && Is(name, kTextNs, "tab")) {
            text_.Append("\t");
        } else if (paragraphDepth_ != 0 && Is(name, kTextNs, "line-break")) {
            text_.Append("\n");
        }
    }

    void EndInCell(const XmlName&) {
        if (skipDepth_ == depth_)
            skipDepth_ = 0;
        else if (paragraphDepth_ == depth_)
            paragraphDepth_ = 0;
    }

    void EndCell() {
        inCell_ = false;
        std::string text = std::move(text_.Text());
        // The test is on paragraphs, not on text: a cell holding an empty paragraph stays empty
        // even if it has a value.
        if (paragraphs_ == 0) {
            // A cell saved without its shown text: its value stands for it.
            if (valueType_.empty() && hasFormula_) throw ReadError(ReadErrorCode::kFormulaWithoutValue, row_, column_);
            text = ShownValue();
        }
        // Empty cells are not handed over; advancing column_ is their whole effect. The repeat is
        // cut to one more than the widest sheet, still enough for SheetRows to throw
        // kTooManyColumns.
        if (!text.empty()) rows_.Cell(column_, std::move(text), std::min(columnRepeat_, kMaxSheetColumns + 1));
        column_ = std::min(column_ + columnRepeat_, kMaxSheetColumns * 64);
    }

    std::string ShownValue() const {
        if (valueType_ == "float" || valueType_ == "currency" || valueType_ == "percentage") {
            double value = 0;
            const auto [end, error] = std::from_chars(value_.data(), value_.data() + value_.size(), value);
            // A value is reformatted only if it was read to its last character; an empty,
            // malformed or out-of-range one comes back unchanged. Percentages are stored as
            // fractions, so 0.25 is formatted as 25 with a percent sign.
            if (error != std::errc() || end != value_.data() + value_.size()) return value_;
            return valueType_ == "percentage" ? GeneralNumber(value * 100) + "%" : GeneralNumber(value);
        }
        return value_;
    }

    const SheetChoice& choice_;
    bool found_ = false, reading_ = false, done_ = false;
    std::string name_;
    SheetRows& rows_;
    std::int64_t keptColumns_;
    TableTracker tracker_;
    int depth_ = 0;
    bool inRow_ = false, inCell_ = false;
    std::int64_t row_ = 1, rowRepeat_ = 1, column_ = 1, columnRepeat_ = 1;
    int cellDepth_ = 0, paragraphDepth_ = 0, skipDepth_ = 0;
    int paragraphs_ = 0;
    CellText text_;
    std::string valueType_;
    std::string value_;
    bool hasFormula_ = false;
};

class OdsWorkbook : public Workbook {
public:
    OdsWorkbook(const ZipPackage& package, std::uint64_t content) : package_(package), content_(content) {}

    std::vector<std::string> SheetNames(UnpackBudget& budget) const override {
        NamesHandler names;
        ParseXmlPart(package_, content_, budget, names);
        if (names.names.empty()) throw ReadError(ReadErrorCode::kNoSheet, 0);
        return names.names;
    }

    Block ReadSheet(const SheetChoice& choice, const ReadOptions& options, UnpackBudget& budget) const override {
        Block block;
        SheetRows rows(options, block);
        TableHandler handler(choice, options, rows);
        try {
            ParseXmlPart(package_, content_, budget, handler);
            if (handler.Found()) rows.Finish();
        } catch (const ReadError& error) {
            // Errors that carry a line get the sheet's name added, including those thrown by
            // Finish(); the rest pass unchanged.
            if (error.line() > 0 && handler.Found()) throw error.InSheet(handler.Name());
            throw;
        }
        if (!handler.Found()) {
            // Without a match the handler does not stop early, so Tables() covers the whole
            // document: zero means it has no sheets, otherwise the choice fits none of them.
            if (handler.Tables() == 0) throw ReadError(ReadErrorCode::kNoSheet, 0);
            throw NoSuchSheet(choice);
        }
        return block;
    }

private:
    const ZipPackage& package_;
    std::uint64_t content_;
};

}  // namespace

// Either entry is enough, so a text document can pass here too and is then turned away by OpenOds
// with a message of its own.
bool IsOdfPackage(const ZipPackage& package) { return package.Find("mimetype") || package.Find("content.xml"); }

std::unique_ptr<Workbook> OpenOds(const ZipPackage& package, UnpackBudget& budget) {
    if (const auto mimetype = package.Find("mimetype")) {
        std::string type = package.ReadSmall(*mimetype, budget, 256);
        while (!type.empty() && (type.back() == '\n' || type.back() == '\r' || type.back() == ' ')) type.pop_back();
        // The prefix test also lets through the template type, which adds "-template". A package
        // without a mimetype entry skips this check.
        if (!type.starts_with(kSpreadsheetType))
            throw ReadError(ReadErrorCode::kNotAWorkbook, 0, 0, 0, 0, "这是OpenDocument文档，但不是电子表格");
    }
    if (const auto manifest = package.Find("META-INF/manifest.xml")) {
        ManifestHandler handler;
        ParseXmlPart(package, *manifest, budget, handler);
        if (handler.encrypted) throw ReadError(ReadErrorCode::kEncryptedWorkbook, 0);
    }
    const auto content = package.Find("content.xml");
    if (!content) throw ReadError(ReadErrorCode::kDamagedWorkbook, 0, 0, 0, 0, "缺少content.xml");
    return std::make_unique<OdsWorkbook>(package, *content);
}

}  // namespace roster_io::detail
