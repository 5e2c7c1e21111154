// Fuzz target: the roster readers (pasted and opened blocks, the HTML clipboard
// flavour, text decoding, the heading rule) and the writers that must give
// their texts back, on the input's bytes as one pasted block or file.
//
// Every reader runs twice: with the default options (every column, 10000
// rows), and with small limits taken from the first byte (maxRows = byte % 8,
// keptColumns = byte / 8 % 4, so also the roster's 2), so that the limit
// errors are reached by short inputs.
//
// Invariants:
// - only ReadError escapes; its code is one these readers raise, its line lies
//   in [1, lines of the input + 1] (table rows for HTML: '<' bytes + 1), its
//   column and limit fit its code, and what() is the non-empty UTF-8 message
//   RenderReadError gives, naming that line;
// - ReadBlock raises kNulByte for a zero byte and kUnknownEncoding for bytes
//   that are not UTF-8, before anything else; kUnclosedQuote only when some
//   reading leaves a quote open, kTooManyRows only for more lines than allowed;
// - a block that was read has no more data rows than allowed, rows of one
//   field at least and no more than the kept columns, cells and characters
//   within the limits, a first line for every row; its rows and first lines
//   are exactly what the model (roster_block_model.h) reads by the separator
//   the reader chose, cut to the kept columns: unquoted fields are the bytes
//   of the text between separators, quoted ones their unescaped content;
// - the separator: a tab is chosen only where a tab splits a line outside
//   quotes, and such a tab loses only to a comma or semicolon that holds every
//   tab inside quotes; the heading is exactly the heading rule (a known caption
//   in the first two fields, or a first weight without digits over weights
//   with digits in the next 100 lines);
// - for valid UTF-8 that does not begin with two marks, opening it as a file
//   (ReadBlockFromBytes) gives what pasting it gives, but for the apostrophe
//   the CSV writers put before formulas;
// - writer round trips, for every block read (up to kRoundTripCells cells, for
//   time): the first two columns written by WriteTsv read back as the same
//   rows, with the same heading where the heading was judged on those columns;
//   the first two columns as a roster by WriteRosterCsv read back as its
//   heading 编号,体重 and then exactly those texts, one row per entry (empty
//   entries and a trailing empty row included); every column through WriteCsv
//   and WriteHtmlTable reads back unchanged, and that HTML cut inside its last
//   tag is refused (kUnclosedHtmlMarkup);
// - DecodeText: the UTF-8 check agrees with the model; valid UTF-8 comes back
//   unchanged (without its mark); whatever it decodes is valid UTF-8, and from
//   GB18030 keeps every line break; damaged UTF-8 is named at its first bad
//   byte; valid UTF-8 cut in its last character, or with one stray byte among
//   at least two three- or four-byte characters, is refused as damaged UTF-8
//   at that byte, never decoded as GB18030;
// - ReadHtmlTable gives valid UTF-8 cells without zero bytes, whatever bytes
//   it was given;
// - LooksLikeHeading looks at the first two fields only and ignores ASCII case.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/utf8.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/roster_block_model.h"
#include "limits/limits.h"
#include "roster_io/roster_io.h"

namespace {

using fuzz::Fail;
using fuzz::Quoted;
using roster_io::Block;
using roster_io::ReadError;
using roster_io::ReadErrorCode;
using roster_io::ReadOptions;
using roster_io::Row;
using roster_io::Separator;
using roster_io::TextTable;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Round trips of larger blocks (a colspan makes a thousand cells of a few
// bytes) would spend the fuzzer's time on writing.
constexpr std::size_t kRoundTripCells = 50000;

std::string CodeName(ReadErrorCode code) { return std::to_string(static_cast<int>(code)); }

std::size_t CellCount(const TextTable& rows) {
    std::size_t cells = 0;
    for (const Row& row : rows) cells += row.size();
    return cells;
}

std::size_t CharCount(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

TextTable FirstColumns(const TextTable& rows, std::size_t columns) {
    TextTable cut;
    cut.reserve(rows.size());
    for (const Row& row : rows) cut.emplace_back(row.begin(), row.begin() + std::min(row.size(), columns));
    return cut;
}

// ---- Errors ----------------------------------------------------------------------

void CheckError(const ReadError& e, std::int64_t lineBound, const ReadOptions& options, const std::string& reader) {
    const auto where = [&] {
        return reader + " raised code " + CodeName(e.code()) + " line " + std::to_string(e.line()) + " column " +
               std::to_string(e.column()) + " (" + e.what() + ")";
    };
    switch (e.code()) {
        case ReadErrorCode::kUnknownEncoding:
        case ReadErrorCode::kDamagedUtf8:
        case ReadErrorCode::kNulByte:
        case ReadErrorCode::kUnclosedQuote:
        case ReadErrorCode::kTooManyRows:
        case ReadErrorCode::kTooManyColumns:
        case ReadErrorCode::kTooManyCells:
        case ReadErrorCode::kCellTooLong:
        case ReadErrorCode::kUnclosedHtmlMarkup: break;
        default: Fail(where() + ": not an error of reading text from memory");
    }
    FUZZ_REQUIRE(e.line() >= 1 && e.line() <= lineBound + 1,
                 where() + ", beyond " + std::to_string(lineBound) + " lines");
    // The encoding errors may name the byte within the line in the column.
    const bool byByte = e.code() == ReadErrorCode::kUnknownEncoding || e.code() == ReadErrorCode::kDamagedUtf8;
    FUZZ_REQUIRE(byByte || (e.code() == ReadErrorCode::kCellTooLong) == (e.column() != 0),
                 where() + ": column for this code");
    FUZZ_REQUIRE(e.column() >= 0 && (byByte || e.column() <= static_cast<std::int64_t>(limits::kMaxColumns)), where());
    std::int64_t limit = 0;
    if (e.code() == ReadErrorCode::kTooManyRows) limit = static_cast<std::int64_t>(options.maxRows);
    if (e.code() == ReadErrorCode::kTooManyColumns) limit = static_cast<std::int64_t>(limits::kMaxColumns);
    if (e.code() == ReadErrorCode::kTooManyCells) limit = static_cast<std::int64_t>(limits::kMaxCells);
    if (e.code() == ReadErrorCode::kCellTooLong) limit = static_cast<std::int64_t>(limits::kMaxCellChars);
    FUZZ_REQUIRE(e.limit() == limit, where() + ": limit " + std::to_string(e.limit()));
    const std::string message = e.what();
    FUZZ_REQUIRE(!message.empty() && fuzz::ModelValidUtf8(message), where() + ": message not UTF-8");
    FUZZ_REQUIRE(message == roster_io::RenderReadError(e.code(), e.line(), e.column(), e.limit(), e.sysError()),
                 where() + ": message is not the code's");
    FUZZ_REQUIRE(message.starts_with("第" + std::to_string(e.line()) + "行"), where() + ": message names no line");
}

// Runs a reader; a ReadError is checked and returned as nothing, anything else fails.
std::optional<Block> Read(const std::function<Block()>& read, std::int64_t lineBound, const ReadOptions& options,
                          const std::string& reader, std::optional<ReadError>* error = nullptr) {
    try {
        return read();
    } catch (const ReadError& e) {
        CheckError(e, lineBound, options, reader);
        if (error) error->emplace(e);
    } catch (const std::exception& e) {
        Fail(reader + " let escape " + e.what());
    }
    return std::nullopt;
}

// ---- Blocks ----------------------------------------------------------------------

bool HasAsciiDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool IsBlankText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// The heading rule on the lines' fields as the lines hold them (kept or not).
bool ModelHeading(const TextTable& rows) {
    if (rows.empty()) return false;
    if (roster_io::LooksLikeHeading(FirstColumns({rows[0]}, 2)[0])) return true;
    if (rows.size() < 2 || rows[0].size() < 2 || IsBlankText(rows[0][1]) || HasAsciiDigit(rows[0][1])) return false;
    std::size_t withDigit = 0;
    for (std::size_t r = 1; r < rows.size() && r <= 100; ++r) {
        if (rows[r].size() < 2 || IsBlankText(rows[r][1])) continue;
        if (!HasAsciiDigit(rows[r][1])) return false;
        ++withDigit;
    }
    return withDigit > 0;
}

// What holds for every block read, whichever reader read it.
void CheckLimits(const Block& block, const ReadOptions& options, const std::string& reader) {
    FUZZ_REQUIRE(block.rows.size() == block.firstLines.size(), reader + ": first lines do not match the rows");
    FUZZ_REQUIRE(!block.hasHeading || !block.rows.empty(), reader + ": a heading without rows");
    FUZZ_REQUIRE(block.DataRowCount() <= options.maxRows,
                 reader + ": " + std::to_string(block.DataRowCount()) + " data rows beyond the limit");
    const std::size_t kept = options.keptColumns == 0 ? limits::kMaxColumns : options.keptColumns;
    std::int64_t previousLine = 0;
    for (std::size_t r = 0; r < block.rows.size(); ++r) {
        const Row& row = block.rows[r];
        FUZZ_REQUIRE(!row.empty() && row.size() <= kept,
                     reader + ": row " + std::to_string(r + 1) + " has " + std::to_string(row.size()) + " fields");
        FUZZ_REQUIRE(block.firstLines[r] > previousLine, reader + ": first lines do not increase");
        previousLine = block.firstLines[r];
        for (const std::string& field : row) {
            FUZZ_REQUIRE(CharCount(field) <= limits::kMaxCellChars, reader + ": a field beyond the limit");
            FUZZ_REQUIRE(fuzz::ModelValidUtf8(field), reader + ": a field that is not UTF-8: " + Quoted(field));
            FUZZ_REQUIRE(field.find('\0') == std::string::npos, reader + ": a field with a zero byte");
        }
    }
    FUZZ_REQUIRE(CellCount(block.rows) <= limits::kMaxCells, reader + ": more cells than the limit");
}

char SeparatorByte(Separator separator) {
    switch (separator) {
        case Separator::kTab: return '\t';
        case Separator::kComma: return ',';
        case Separator::kSemicolon: return ';';
        case Separator::kNone: break;
    }
    return 0;
}

std::optional<Block> CheckPastedBlock(std::string_view text, const ReadOptions& options, const std::string& reader) {
    const std::string_view body = text.starts_with(kBom) ? text.substr(kBom.size()) : text;
    const std::int64_t lines = fuzz::LineCount(body);
    std::optional<ReadError> error;
    const auto block = Read([&] { return roster_io::ReadBlock(text, options); }, lines, options, reader, &error);

    const std::size_t zero = body.find('\0');
    const std::size_t invalid = fuzz::ModelFirstInvalidUtf8(body);
    if (zero != std::string_view::npos) {
        FUZZ_REQUIRE(
            error && error->code() == ReadErrorCode::kNulByte && error->line() == fuzz::LineCount(body.substr(0, zero)),
            reader + ": a zero byte not reported on its line");
        return std::nullopt;
    }
    if (invalid != body.size()) {
        FUZZ_REQUIRE(error && error->code() == ReadErrorCode::kUnknownEncoding &&
                         error->line() == fuzz::LineCount(body.substr(0, invalid)),
                     reader + ": bytes that are not UTF-8 not reported on their line");
        return std::nullopt;
    }
    const fuzz::ModelReading byTab = fuzz::ModelSplit(body, '\t');
    if (error) {
        if (error->code() == ReadErrorCode::kUnclosedQuote) {
            bool someOpen = false;
            for (const char separator : {'\0', '\t', ',', ';'}) {
                const auto m = fuzz::ModelSplit(body, separator);
                someOpen = someOpen || (m.unclosedQuote && m.unclosedLine == error->line());
            }
            FUZZ_REQUIRE(someOpen, reader + ": an unclosed quote where no reading leaves one open on that line");
        }
        if (error->code() == ReadErrorCode::kTooManyRows) {
            FUZZ_REQUIRE(static_cast<std::size_t>(lines) > options.maxRows, reader + ": too many rows in fewer lines");
        }
        FUZZ_REQUIRE(error->code() != ReadErrorCode::kNulByte && error->code() != ReadErrorCode::kUnknownEncoding,
                     reader + ": a zero byte or bad UTF-8 reported in clean UTF-8");
        return std::nullopt;
    }
    CheckLimits(*block, options, reader);

    const char separator = SeparatorByte(block->separator);
    FUZZ_REQUIRE(separator == 0 || body.find(separator) != std::string_view::npos,
                 reader + ": a separator the text does not hold");
    const fuzz::ModelReading model = fuzz::ModelSplit(body, separator);
    FUZZ_REQUIRE(!model.unclosedQuote, reader + ": read although a quote stays open");
    const std::size_t kept = options.keptColumns == 0 ? limits::kMaxColumns : options.keptColumns;
    FUZZ_REQUIRE(block->rows == FirstColumns(model.rows, kept),
                 reader + ": the rows are not the text's fields by separator " + std::to_string(separator));
    FUZZ_REQUIRE(block->firstLines == model.firstLines, reader + ": first lines differ from the text's");
    FUZZ_REQUIRE(block->hasHeading == ModelHeading(model.rows),
                 reader + ": heading " + std::to_string(block->hasHeading) + " against the heading rule");

    const bool tabSplits = !byTab.unclosedQuote && byTab.anyRowSplit;
    if (block->separator == Separator::kTab) {
        FUZZ_REQUIRE(tabSplits, reader + ": tab chosen where no tab splits a line");
    } else if (tabSplits) {
        FUZZ_REQUIRE(separator != 0 && model.tabsOutside == 0 && model.anyRowSplit,
                     reader + ": a tab outside quotes lost to a reading that leaves it outside quotes");
    }
    if (body.find_first_of(",;") == std::string_view::npos) {
        FUZZ_REQUIRE(block->separator == (tabSplits ? Separator::kTab : Separator::kNone),
                     reader + ": no comma or semicolon, yet separator " + std::to_string(separator));
    }
    return block;
}

// ---- Writers -----------------------------------------------------------------------

void CheckRoundTrips(const Block& block, const ReadOptions& options, const std::string& reader) {
    if (CellCount(block.rows) > kRoundTripCells) return;
    ReadOptions all;
    all.maxRows = block.rows.size() + 1;

    const TextTable twoColumns = FirstColumns(block.rows, 2);
    const std::string tsv = roster_io::WriteTsv(twoColumns);
    const auto back = Read([&] { return roster_io::ReadBlock(tsv, all); }, fuzz::LineCount(tsv), all, "WriteTsv");
    FUZZ_REQUIRE(back && back->rows == twoColumns,
                 reader + ": WriteTsv of two columns does not read back: " + Quoted(tsv));
    if (options.keptColumns != 1) {
        FUZZ_REQUIRE(back->hasHeading == block.hasHeading, reader + ": WriteTsv changed the heading");
    }

    std::vector<core::RosterRow> roster;
    roster.reserve(twoColumns.size());
    for (const Row& row : twoColumns) roster.push_back({row[0], row.size() > 1 ? row[1] : std::string()});
    const std::string csv = roster_io::WriteRosterCsv(roster);
    for (const bool asFile : {false, true}) {
        const auto read =
            Read([&] { return asFile ? roster_io::ReadBlockFromBytes(csv, all) : roster_io::ReadBlock(csv, all); },
                 fuzz::LineCount(csv), all, "WriteRosterCsv");
        FUZZ_REQUIRE(
            read && read->hasHeading && read->DataRowCount() == roster.size() && read->separator == Separator::kComma,
            reader + ": WriteRosterCsv does not read back as a roster with its heading: " + Quoted(csv));
        FUZZ_REQUIRE(read->rows[0] == (Row{roster_io::kIdHeading, roster_io::kWeightHeading}),
                     reader + ": WriteRosterCsv's heading changed");
        // Pasted, the text shows the apostrophe the writer put before a formula.
        const auto shown = [asFile](const std::string& cell) { return asFile ? cell : roster_io::GuardFormula(cell); };
        for (std::size_t i = 0; i < roster.size(); ++i) {
            FUZZ_REQUIRE(read->rows[i + 1] == (Row{shown(roster[i].id), shown(roster[i].weight)}),
                         reader + ": WriteRosterCsv entry " + std::to_string(i + 1) + " reads back as another");
        }
    }

    const std::string allCsv = roster_io::WriteCsv(block.rows);
    const auto csvBack =
        Read([&] { return roster_io::ReadBlockFromBytes(allCsv, all); }, fuzz::LineCount(allCsv), all, "WriteCsv");
    FUZZ_REQUIRE(csvBack && csvBack->rows == block.rows, reader + ": WriteCsv does not read back: " + Quoted(allCsv));
    const std::string html = roster_io::WriteHtmlTable(block.rows);
    const auto htmlBack =
        Read([&] { return roster_io::ReadHtmlTable(html, all); },
             static_cast<std::int64_t>(std::count(html.begin(), html.end(), '<')), all, "WriteHtmlTable");
    FUZZ_REQUIRE(htmlBack && htmlBack->rows == block.rows, reader + ": WriteHtmlTable does not read back");
    // Cut inside a tag (here the last row's "</tr"), the table is refused, never read short.
    const std::size_t lastRowEnd = html.rfind("</tr>");
    if (lastRowEnd != std::string::npos) {
        std::optional<ReadError> cutError;
        const auto cut = Read(
            [&] { return roster_io::ReadHtmlTable(std::string_view(html).substr(0, lastRowEnd + 4), all); },
            static_cast<std::int64_t>(std::count(html.begin(), html.end(), '<')), all, "WriteHtmlTable cut", &cutError);
        FUZZ_REQUIRE(!cut && cutError->code() == ReadErrorCode::kUnclosedHtmlMarkup,
                     reader + ": HTML cut inside a tag was not refused as broken off");
    }
}

// ---- Decoding and files -------------------------------------------------------------

// The line and the byte within it (both 1-based) of bytes[index].
std::pair<std::int64_t, std::int64_t> PlaceOf(std::string_view bytes, std::size_t index) {
    const std::string_view before = bytes.substr(0, index);
    const std::size_t lastBreak = before.find_last_of("\r\n");
    const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    return {fuzz::LineCount(before), static_cast<std::int64_t>(index - lineStart) + 1};
}

std::optional<roster_io::DecodedText> Decode(std::string_view bytes, std::optional<ReadError>& error) {
    try {
        return roster_io::DecodeText(bytes);
    } catch (const ReadError& e) {
        CheckError(e, fuzz::LineCount(bytes), ReadOptions{}, "DecodeText");
        FUZZ_REQUIRE(e.code() == ReadErrorCode::kUnknownEncoding || e.code() == ReadErrorCode::kDamagedUtf8,
                     "DecodeText raised another error than the encoding's");
        error.emplace(e);
    } catch (const std::exception& e) {
        Fail(std::string("DecodeText let escape ") + e.what());
    }
    return std::nullopt;
}

// A UTF-8 text damaged the two ways files are: one stray byte at a character
// boundary (among at least two three- or four-byte characters), or its last
// character cut short. Neither is ever decoded as another code; each is
// refused as damaged UTF-8 at the damaged byte.
void CheckDamagedUtf8(std::string_view utf8) {
    if (utf8.starts_with(kBom) || utf8.starts_with("\xFF\xFE") || utf8.starts_with("\xFE\xFF")) return;
    std::vector<std::size_t> boundaries;
    std::size_t wide = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) != 0x80) boundaries.push_back(i);
        wide += c >= 0xE0;
    }
    if (boundaries.empty()) return;
    const auto refusedAt = [](std::string_view damaged, std::size_t at, const std::string& what) {
        std::optional<ReadError> error;
        const auto decoded = Decode(damaged, error);
        FUZZ_REQUIRE(!decoded, what + " decoded as " +
                                   roster_io::EncodingName(decoded ? decoded->encoding : roster_io::Encoding::kUtf8) +
                                   ": " + Quoted(std::string(damaged)));
        const auto [line, byte] = PlaceOf(damaged, at);
        FUZZ_REQUIRE(error->code() == ReadErrorCode::kDamagedUtf8 && error->line() == line && error->column() == byte,
                     what + " refused as " + error->what() + ", expected damaged UTF-8 at line " +
                         std::to_string(line) + " byte " + std::to_string(byte));
    };
    const std::size_t last = boundaries.back();
    if (utf8.size() - last > 1) refusedAt(utf8.substr(0, utf8.size() - 1), last, "UTF-8 cut in its last character");
    if (wide >= 2) {
        // Position and byte from the text itself, so that each input tries one.
        const auto hash = static_cast<unsigned char>(utf8[utf8.size() / 2]);
        const std::size_t at = boundaries[hash % boundaries.size()];
        std::string stray(utf8);
        stray.insert(at, 1, static_cast<char>(0x80 | (hash * 37 % 0x80)));
        refusedAt(stray, at, "UTF-8 with a stray byte");
    }
}

void CheckDecoding(std::string_view bytes) {
    const std::size_t invalid = fuzz::ModelFirstInvalidUtf8(bytes);
    FUZZ_REQUIRE(core::FirstInvalidUtf8(bytes) == invalid && core::IsValidUtf8(bytes) == (invalid == bytes.size()),
                 "FirstInvalidUtf8 gives " + std::to_string(core::FirstInvalidUtf8(bytes)) + ", the model " +
                     std::to_string(invalid) + " for " + Quoted(std::string(bytes)));
    std::optional<ReadError> error;
    const std::optional<roster_io::DecodedText> decoded = Decode(bytes, error);
    if (!decoded) {
        FUZZ_REQUIRE(invalid != bytes.size(), "DecodeText refused valid UTF-8");
        if (error->code() == ReadErrorCode::kDamagedUtf8) {
            // Damage is named where UTF-8 first breaks (after a mark, if any).
            const std::size_t mark = bytes.starts_with(kBom) ? kBom.size() : 0;
            const std::string_view body = bytes.substr(mark);
            const auto [line, byte] = PlaceOf(body, fuzz::ModelFirstInvalidUtf8(body));
            FUZZ_REQUIRE(error->line() == line && error->column() == byte,
                         std::string("damaged UTF-8 named elsewhere than its first bad byte: ") + error->what());
        }
        return;
    }
    FUZZ_REQUIRE(fuzz::ModelValidUtf8(decoded->text),
                 "DecodeText gave bytes that are not UTF-8 from " + Quoted(std::string(bytes)));
    if (invalid == bytes.size()) {
        const bool mark = bytes.starts_with(kBom);
        FUZZ_REQUIRE(decoded->text == bytes.substr(mark ? kBom.size() : 0) &&
                         decoded->encoding == (mark ? roster_io::Encoding::kUtf8WithBom : roster_io::Encoding::kUtf8),
                     "DecodeText changed valid UTF-8");
        CheckDamagedUtf8(bytes);
    }
    if (decoded->encoding == roster_io::Encoding::kGb18030) {
        for (const char lineBreak : {'\n', '\r'}) {
            FUZZ_REQUIRE(std::count(bytes.begin(), bytes.end(), lineBreak) ==
                             std::count(decoded->text.begin(), decoded->text.end(), lineBreak),
                         "GB18030 decoding changed the line breaks of " + Quoted(std::string(bytes)));
        }
    }
}

// Opening valid UTF-8 as a file gives what pasting it gives.
void CheckFileAsPaste(std::string_view bytes, const ReadOptions& options, const std::string& reader) {
    const std::int64_t lines = fuzz::LineCount(bytes);
    std::optional<ReadError> fileError;
    const auto file =
        Read([&] { return roster_io::ReadBlockFromBytes(bytes, options); }, lines, options, reader, &fileError);
    if (file) CheckLimits(*file, options, reader);
    if (!fuzz::ModelValidUtf8(bytes)) return;
    std::optional<ReadError> pasteError;
    const auto paste =
        Read([&] { return roster_io::ReadBlock(bytes, options); }, lines, options, reader + " as paste", &pasteError);
    FUZZ_REQUIRE(file.has_value() == paste.has_value(), reader + ": file and paste differ in success");
    if (file) {
        // A file's cells lose the apostrophe the CSV writers put before formulas.
        TextTable unguarded = paste->rows;
        for (Row& row : unguarded)
            for (std::string& field : row) field = roster_io::UnguardFormula(std::move(field));
        FUZZ_REQUIRE(file->rows == unguarded && file->firstLines == paste->firstLines &&
                         file->separator == paste->separator && file->hasHeading == paste->hasHeading,
                     reader + ": file and paste read differently");
    } else {
        FUZZ_REQUIRE(fileError->code() == pasteError->code() && fileError->line() == pasteError->line(),
                     reader + ": file and paste fail differently");
    }
}

// ---- HTML and the heading rule ---------------------------------------------------------

std::optional<Block> CheckHtml(std::string_view html, const ReadOptions& options, const std::string& reader) {
    const auto rowsBound = static_cast<std::int64_t>(std::count(html.begin(), html.end(), '<'));
    const auto block = Read([&] { return roster_io::ReadHtmlTable(html, options); }, rowsBound, options, reader);
    if (!block) return block;
    CheckLimits(*block, options, reader);  // UTF-8 and no zero byte in every cell
    FUZZ_REQUIRE(block->separator == Separator::kTab, reader + ": HTML cells reported with a separator other than tab");
    FUZZ_REQUIRE(block->firstLines.empty() || block->firstLines.back() <= rowsBound,
                 reader + ": more table rows than tags");
    if (options.keptColumns != 1) {
        FUZZ_REQUIRE(block->hasHeading == ModelHeading(block->rows), reader + ": heading against the heading rule");
    }
    return block;
}

std::string AsciiCase(std::string text, bool upper) {
    for (char& c : text) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void CheckHeadingRule(const Row& fields) {
    const bool heading = roster_io::LooksLikeHeading(fields);
    FUZZ_REQUIRE(heading == roster_io::LooksLikeHeading(FirstColumns({fields}, 2)[0]),
                 "LooksLikeHeading looks beyond the first two fields");
    for (const bool upper : {false, true}) {
        Row cased;
        for (const std::string& field : fields) cased.push_back(AsciiCase(field, upper));
        FUZZ_REQUIRE(roster_io::LooksLikeHeading(cased) == heading,
                     "LooksLikeHeading depends on ASCII case: " + Quoted(fields.empty() ? "" : fields[0]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadOptions small;
    if (size > 0) {
        small.maxRows = data[0] % 8;
        small.keptColumns = data[0] / 8 % 4;
    }
    CheckDecoding(bytes);
    const ReadOptions defaults;
    for (const auto& [options, name] :
         {std::pair<const ReadOptions&, const char*>{defaults, "ReadBlock"},
          std::pair<const ReadOptions&, const char*>{small, "ReadBlock (small limits)"}}) {
        CheckFileAsPaste(bytes, options, std::string(name) + " from bytes");
        if (const auto block = CheckPastedBlock(bytes, options, name)) {
            CheckRoundTrips(*block, options, name);
            for (std::size_t r = 0; r < block->rows.size() && r < 8; ++r) CheckHeadingRule(block->rows[r]);
        }
        if (const auto html = CheckHtml(bytes, options, std::string(name) + " as HTML")) {
            CheckRoundTrips(*html, options, std::string(name) + " as HTML");
        }
    }
    return 0;
}
