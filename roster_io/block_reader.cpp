#include "roster_io/block_reader.h"

#include <algorithm>
#include <cstring>

#include "core/utf8.h"
#include "limits/limits.h"
#include "roster_io/block_builder.h"
#include "roster_io/errors.h"
#include "roster_io/field_scanner.h"
#include "roster_io/formula_guard.h"
#include "roster_io/text_decoding.h"

namespace roster_io {
namespace {

using detail::RawField;
using detail::ScanEnd;
using detail::ScanFields;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::int64_t LineOfIndex(std::string_view text, std::size_t index) {
    std::int64_t line = 1;
    for (std::size_t i = 0; i < index; ++i) {
        if (text[i] == '\n')
            ++line;
        else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            ++line;
    }
    return line;
}

// What one candidate separator makes of the lines, for choosing between them.
struct SeparatorTally {
    char separator;
    std::size_t stopAfterLines;
    std::size_t lines = 0;  // lines that are not empty
    std::size_t linesWithSeparator = 0;
    std::size_t firstCount = 0;  // fields of the first line that is not empty
    bool constantCount = true;
    bool valid = true;  // false when a quote does not close
    // Bytes of the other candidates that this reading leaves outside quotes.
    std::size_t tabsOutsideQuotes = 0;
    std::size_t commasOutsideQuotes = 0;
    std::size_t semicolonsOutsideQuotes = 0;
    std::size_t fields = 0;  // of the current line
    bool lineEmpty = true;

    bool Field(const RawField& field, std::int64_t) {
        ++fields;
        for (const char c : field.plain) {
            tabsOutsideQuotes += c == '\t';
            commasOutsideQuotes += c == ',';
            semicolonsOutsideQuotes += c == ';';
        }
        if (field.quoted || !field.plain.empty()) lineEmpty = false;
        return true;
    }
    bool EndLine(std::int64_t) {
        if (fields > 1 || !lineEmpty) {
            ++lines;
            if (fields > 1) ++linesWithSeparator;
            if (lines == 1)
                firstCount = fields;
            else if (fields != firstCount)
                constantCount = false;
        }
        fields = 0;
        lineEmpty = true;
        return lines < stopAfterLines;
    }
    bool FitsEveryLine() const { return valid && lines > 0 && linesWithSeparator == lines && constantCount; }
    // Splits lines and holds every byte of the other kind inside quoted fields.
    bool Quotes(std::size_t outsideQuotes) const { return valid && linesWithSeparator > 0 && outsideQuotes == 0; }
};

// Stops at the first line holding a tab outside quotes.
struct TabFinder {
    std::size_t stopAfterLines;
    std::size_t lines = 0;
    std::size_t fields = 0;
    bool found = false;

    bool Field(const RawField&, std::int64_t) {
        if (++fields > 1) {
            found = true;
            return false;
        }
        return true;
    }
    bool EndLine(std::int64_t) {
        fields = 0;
        return ++lines < stopAfterLines;
    }
};

SeparatorTally Tally(std::string_view text, char separator, std::size_t stopAfterLines) {
    SeparatorTally tally{separator, stopAfterLines};
    if (ScanFields(text, separator, tally).end == ScanEnd::kUnclosedQuote) tally.valid = false;
    return tally;
}

Separator ChooseSeparator(std::string_view text, std::size_t stopAfterLines) {
    bool tabSplits = false;
    if (text.find('\t') != std::string_view::npos) {
        TabFinder finder{stopAfterLines};
        ScanFields(text, '\t', finder);
        tabSplits = finder.found;
    }
    const bool hasComma = text.find(',') != std::string_view::npos;
    const bool hasSemicolon = text.find(';') != std::string_view::npos;
    if (!hasComma && !hasSemicolon) return tabSplits ? Separator::kTab : Separator::kNone;
    const SeparatorTally semicolon = hasSemicolon ? Tally(text, ';', stopAfterLines) : SeparatorTally{';', 0};
    const SeparatorTally comma = hasComma ? Tally(text, ',', stopAfterLines) : SeparatorTally{',', 0};
    if (tabSplits) {
        // Quotes begin at field starts, which depend on the separator: a tab
        // outside quotes read by tabs may sit inside a quoted CSV field. Only
        // then does a comma or semicolon beat it.
        const bool bySemicolon = semicolon.Quotes(semicolon.tabsOutsideQuotes);
        const bool byComma = comma.Quotes(comma.tabsOutsideQuotes);
        if (!bySemicolon && !byComma) return Separator::kTab;
        if (bySemicolon != byComma) return bySemicolon ? Separator::kSemicolon : Separator::kComma;
    }
    if (hasComma && hasSemicolon) {
        // The same between the two: "a;b" quoted in a comma file is outside
        // quotes when read by semicolons, which would split it.
        const bool byComma = comma.Quotes(comma.semicolonsOutsideQuotes);
        const bool bySemicolon = semicolon.Quotes(semicolon.commasOutsideQuotes);
        if (byComma != bySemicolon) return byComma ? Separator::kComma : Separator::kSemicolon;
    }
    // A semicolon on every line beats commas, which may be decimal commas.
    if (semicolon.FitsEveryLine()) return Separator::kSemicolon;
    if (comma.FitsEveryLine()) return Separator::kComma;
    const std::size_t semicolonLines = semicolon.valid ? semicolon.linesWithSeparator : 0;
    const std::size_t commaLines = comma.valid ? comma.linesWithSeparator : 0;
    if (semicolonLines == 0 && commaLines == 0) {
        // Only inside quotes, or every candidate leaves a quote open: the
        // plain reading reports that quote.
        if (!semicolon.valid || !comma.valid) return hasComma ? Separator::kComma : Separator::kSemicolon;
        return Separator::kNone;
    }
    return semicolonLines >= commaLines ? Separator::kSemicolon : Separator::kComma;
}

char SeparatorByte(Separator separator) {
    switch (separator) {
        case Separator::kTab: return '\t';
        case Separator::kComma: return ',';
        case Separator::kSemicolon: return ';';
        case Separator::kNone: break;
    }
    return '\0';  // zero bytes are refused before scanning, so it never splits
}

// Turns the scanned fields into texts for the builder.
struct RowCollector {
    detail::BlockBuilder& builder;

    bool Field(const RawField& field, std::int64_t line) {
        std::string text;
        if (field.quoted) {
            text.reserve(field.inQuotes.size() + field.plain.size());
            const std::string_view q = field.inQuotes;
            for (std::size_t i = 0; i < q.size(); ++i) {
                text.push_back(q[i]);
                if (q[i] == '"') ++i;  // the second of a doubled quote
            }
            text.append(field.plain);
        } else {
            text.assign(field.plain);
        }
        builder.AddField(std::move(text), line);
        return true;
    }
    bool EndLine(std::int64_t firstLine) {
        builder.EndRow(firstLine);
        return !builder.Full();
    }
};

}  // namespace

std::size_t Block::Width() const {
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.size());
    return width;
}

namespace {

// Reads text whose byte-order mark, if it had one, is already gone: a U+FEFF
// still at its start is content and stays in the first cell.
Block ReadMarklessBlock(std::string_view utf8, const ReadOptions& options) {
    if (utf8.size() > limits::kMaxInputBytes)
        throw ReadError(ReadErrorCode::kInputTooLarge, 0, 0, static_cast<std::int64_t>(limits::kMaxInputBytes));
    if (const void* zero = std::memchr(utf8.data(), 0, utf8.size()))
        throw ReadError(ReadErrorCode::kNulByte, LineOfIndex(utf8, static_cast<const char*>(zero) - utf8.data()));
    // Cells hold UTF-8 only: a broken sequence would be changed on its way
    // into the grid, so it is refused rather than stored.
    if (const std::size_t bad = core::FirstInvalidUtf8(utf8); bad != utf8.size())
        throw ReadError(ReadErrorCode::kUnknownEncoding, LineOfIndex(utf8, bad));

    // The heading and one row beyond the limit are all that is needed to
    // report a block that is too long; nothing further is read.
    const std::size_t stopAfterRows = detail::RowsToRead(options.maxRows);
    Block block;
    block.separator = ChooseSeparator(utf8, stopAfterRows);
    detail::BlockBuilder builder(options, block);
    RowCollector collector{builder};
    const auto scan = ScanFields(utf8, SeparatorByte(block.separator), collector);
    if (scan.end == ScanEnd::kUnclosedQuote) throw ReadError(ReadErrorCode::kUnclosedQuote, scan.line);
    builder.Finish();
    return block;
}

}  // namespace

Block ReadBlock(std::string_view utf8, const ReadOptions& options) {
    if (utf8.starts_with(kUtf8Bom)) utf8.remove_prefix(kUtf8Bom.size());
    return ReadMarklessBlock(utf8, options);
}

// Decoding has already taken the file's mark away.
Block ReadBlockFromBytes(std::string_view bytes, const ReadOptions& options) {
    const DecodedText decoded = DecodeText(bytes);
    Block block = ReadMarklessBlock(decoded.text, options);
    // What the CSV writers added against formulas comes off again.
    for (Row& row : block.rows)
        for (std::string& field : row) field = UnguardFormula(std::move(field));
    return block;
}

}  // namespace roster_io
