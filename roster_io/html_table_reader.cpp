/*
 * Walks HTML once from front to back and hands the cells of its tables to a BlockBuilder as rows
 * of text. Read looks at the current character: markup goes to OnMarkup, which opens and closes
 * rows and cells, while text, entities and blanks build up cell_. A cell is handed over when it
 * closes, and the next cell, row or table end closes it too, so end tags may be absent. The row
 * and cell flags, the column count and the row span counters are shared by these steps.
 */
#include "roster_io/html_table_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "limits/limits.h"
#include "roster_io/block_builder.h"
#include "roster_io/errors.h"
#include "roster_io/text_decoding.h"

namespace roster_io {
namespace {

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// prefix must already be lower case, and at must not exceed text.size(), or the unsigned
// difference wraps round.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[at + i]) != prefix[i]) return false;
    return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Zero, surrogates and values past the last code point become U+FFFD, so &#0; puts no zero
    // byte into a cell.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+4E2D takes this branch: its bits split into 4, 38 and 2D (hex), giving the bytes E4 B8
        // AD.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// ReadTag appends to name and sets just the fields it finds, so it needs a fresh Tag for every
// call. A span that is absent stays 1.
struct Tag {
    std::string name;  // lower case
    bool closing = false;
    std::size_t colspan = 1;
    std::size_t rowspan = 1;
};

// A span attribute's value, clamped to what HTML allows.
std::size_t SpanValue(std::string_view value, std::size_t max) {
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < value.size() && IsHtmlSpace(value[i])) ++i;
    bool any = false;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        any = true;
        // Clamping at each digit keeps a long number from overflowing: "99999" with max 1000 goes
        // 9, 99, 999, 1000, 1000.
        n = std::min(max, n * 10 + static_cast<std::size_t>(value[i] - '0'));
    }
    // A value without digits, or 0, counts as a span of 1.
    return any && n > 0 ? n : 1;
}

// Reads the tag starting at html[pos] == '<'; returns the index after '>',
// or npos for a tag that never ends.
std::size_t ReadTag(std::string_view html, std::size_t pos, Tag& tag) {
    std::size_t i = pos + 1;
    if (i < html.size() && html[i] == '/') {
        tag.closing = true;
        ++i;
    }
    while (i < html.size() && (std::isalnum(static_cast<unsigned char>(html[i])) != 0))
        tag.name.push_back(Lower(html[i++]));
    // Attributes: name, optionally = and a value, quoted or not.
    while (i < html.size() && html[i] != '>') {
        // A slash between attributes is skipped like a blank, so a br tag written with a closing
        // slash still reads as br.
        if (IsHtmlSpace(html[i]) || html[i] == '/') {
            ++i;
            continue;
        }
        std::string attribute;
        while (i < html.size() && !IsHtmlSpace(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/')
            attribute.push_back(Lower(html[i++]));
        while (i < html.size() && IsHtmlSpace(html[i])) ++i;
        std::string_view value;
        if (i < html.size() && html[i] == '=') {
            ++i;
            while (i < html.size() && IsHtmlSpace(html[i])) ++i;
            if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                const char quote = html[i++];
                // A '>' inside the quotes belongs to the value. An unclosed quote runs to the end
                // of the HTML, which makes the result npos.
                const std::size_t end = html.find(quote, i);
                const std::size_t stop = end == std::string_view::npos ? html.size() : end;
                value = html.substr(i, stop - i);
                i = stop == html.size() ? stop : stop + 1;
            } else {
                const std::size_t start = i;
                while (i < html.size() && !IsHtmlSpace(html[i]) && html[i] != '>') ++i;
                value = html.substr(start, i - start);
            }
        }
        if (attribute == "colspan")
            tag.colspan = SpanValue(value, 1000);
        else if (attribute == "rowspan")
            tag.rowspan = SpanValue(value, 65534);
    }
    return i < html.size() ? i + 1 : std::string_view::npos;
}

// The character of an entity at html[pos] == '&', and the index after it;
// false when it is not one we know (the '&' is then an ordinary character).
bool ReadEntity(std::string_view html, std::size_t pos, std::string& out, std::size_t& next) {
    const std::size_t semicolon = html.find(';', pos + 1);
    // The name may have at most 11 characters, enough for "#x10FFFF"; a semicolon further on
    // belongs to other text.
    if (semicolon == std::string_view::npos || semicolon - pos > 12) return false;
    const std::string_view name = html.substr(pos + 1, semicolon - pos - 1);
    if (name.size() >= 2 && name[0] == '#') {
        char32_t cp = 0;
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        for (const char c : digits) {
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F')
                digit = static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
            // The cap, one past the last code point, keeps long numbers from overflowing;
            // AppendUtf8 then writes U+FFFD for it.
            cp = std::min<char32_t>(cp * (hex ? 16 : 10) + digit, 0x110000);
        }
        AppendUtf8(out, cp);
        next = semicolon + 1;
        return true;
    }
    struct Named {
        std::string_view name, text;
    };
    // Names match in lower case only. The space for nbsp goes straight into the cell, so it is
    // neither merged with other blanks nor trimmed.
    constexpr Named kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "},
    };
    for (const auto& entity : kNamed) {
        if (name == entity.name) {
            out.append(entity.text);
            next = semicolon + 1;
            return true;
        }
    }
    return false;
}

// Holds the state of one pass and is meant for a single Read call. html_ is a view, so the text
// must outlive the reader.
class TableReader {
public:
    TableReader(std::string_view html, const ReadOptions& options, Block& block)
        : html_(html), builder_(options, block) {}

    void Read() {
        std::size_t pos = 0;
        const std::size_t n = html_.size();
        while (pos < n && !builder_.Full()) {
            const char c = html_[pos];
            if (c == '<') {
                pos = OnMarkup(pos);
            } else if (c == '&' && inCell_) {
                // When ReadEntity refuses, next still points just after the '&', and the name that
                // follows is read as ordinary text.
                std::size_t next = pos + 1;
                FlushSpace();
                if (!ReadEntity(html_, pos, cell_, next)) cell_.push_back('&');
                pos = next;
            } else if (IsHtmlSpace(c)) {
                // A blank is noted here and written by FlushSpace once more text follows. So a run
                // shrinks to one space, and a blank at the end of a cell vanishes.
                pendingSpace_ = true;
                ++pos;
            } else {
                // Runs of ordinary text are copied at once.
                std::size_t end = pos + 1;
                while (end < n && html_[end] != '<' && html_[end] != '&' && !IsHtmlSpace(html_[end])) ++end;
                if (inCell_) {
                    const std::string_view run = html_.substr(pos, end - pos);
                    if (std::memchr(run.data(), 0, run.size()) != nullptr)
                        throw ReadError(ReadErrorCode::kNulByte, rowNumber_);
                    // Runs end only at ASCII bytes, so a broken sequence lies within one.
                    if (!core::IsValidUtf8(run)) throw ReadError(ReadErrorCode::kUnknownEncoding, rowNumber_);
                    FlushSpace();
                    cell_.append(run);
                }
                pos = end;
            }
        }
        // Closes a cell and row still open at the end of the text, or when the builder is full,
        // before the block is finished.
        EndRow();
        builder_.Finish();
    }

private:
    // HTML that breaks off inside markup lost what came after: refused,
    // naming the table row it broke off in (or would have begun).
    [[noreturn]] void BrokenOff() const {
        throw ReadError(ReadErrorCode::kUnclosedHtmlMarkup, rowNumber_ + (inRow_ ? 0 : 1));
    }

    std::size_t OnMarkup(std::size_t pos) {
        // Comments are tested before other declarations because a comment may contain '>' and ends
        // at its own mark.
        if (html_.compare(pos, 4, "<!--") == 0) {
            const std::size_t end = html_.find("-->", pos + 4);
            if (end == std::string_view::npos) BrokenOff();
            return end + 3;
        }
        if (pos + 1 < html_.size() && (html_[pos + 1] == '!' || html_[pos + 1] == '?')) {
            const std::size_t end = html_.find('>', pos);
            if (end == std::string_view::npos) BrokenOff();
            return end + 1;
        }
        Tag tag;
        const std::size_t next = ReadTag(html_, pos, tag);
        if (next == std::string_view::npos) {
            // A '<' with neither name nor slash is text even when no '>' follows. With either of
            // them, the absent '>' means that input was lost.
            if (tag.name.empty() && !tag.closing) return OnLoneLessThan(pos);
            BrokenOff();
        }
        // ReadTag found a '>' further on, but reading resumes just after the '<', so the
        // characters between them are kept as text.
        if (tag.name.empty()) return OnLoneLessThan(pos);
        if (!tag.closing && (tag.name == "style" || tag.name == "script" || tag.name == "title")) {
            // The content is skipped as raw text, since a script may hold '<' or quoted tags that
            // would otherwise open cells.
            return SkipRawText(next, tag.name);
        }
        if (tag.name == "tr") {
            EndRow();
            if (!tag.closing) StartRow();
        } else if (tag.name == "td" || tag.name == "th") {
            EndCell();
            if (!tag.closing) {
                // A cell that stands outside a row begins one itself.
                if (!inRow_) StartRow();
                inCell_ = true;
                pendingSpace_ = false;
                colspan_ = tag.colspan;
                rowspan_ = tag.rowspan;
            }
        } else if (tag.name == "br") {
            if (inCell_) {
                cell_.push_back('\n');
                // Dropping the noted blank and setting afterBreak_ removes the blanks on both
                // sides of the break.
                pendingSpace_ = false;
                afterBreak_ = true;
            }
        } else if (tag.closing &&
                   (tag.name == "table" || tag.name == "tbody" || tag.name == "thead" || tag.name == "tfoot")) {
            EndRow();
        }
        return next;
    }

    // A '<' that begins no tag is text.
    std::size_t OnLoneLessThan(std::size_t pos) {
        if (inCell_) {
            FlushSpace();
            cell_.push_back('<');
        }
        return pos + 1;
    }

    std::size_t SkipRawText(std::size_t from, const std::string& name) {
        const std::string closing = "</" + name;
        for (std::size_t i = html_.find('<', from); i != std::string_view::npos; i = html_.find('<', i + 1)) {
            if (StartsWithNoCase(html_, i, closing)) {
                const std::size_t end = html_.find('>', i);
                if (end == std::string_view::npos) BrokenOff();
                return end + 1;
            }
        }
        BrokenOff();  // a style or script that never ends
    }

    // A space between words, none at the ends of a cell or a line.
    void FlushSpace() {
        // An empty cell_ means the blank stands at the start of the cell.
        if (pendingSpace_ && !cell_.empty() && !afterBreak_) cell_.push_back(' ');
        pendingSpace_ = false;
        afterBreak_ = false;
    }

    void StartRow() {
        inRow_ = true;
        ++rowNumber_;
        // A cell with rowspan 3 sets its counter in coveredNext_ to 2. The next row copies 2 and
        // leaves 1, the one after copies 1 and leaves 0, so exactly two rows below are covered.
        covered_ = coveredNext_;
        for (auto& rows : coveredNext_) rows = rows > 0 ? rows - 1 : 0;
        column_ = 0;
    }

    void EndCell() {
        if (!inCell_) return;
        inCell_ = false;
        // Columns held by cells above that span down stay empty here.
        while (column_ < covered_.size() && covered_[column_] > 0 && !builder_.Dropping()) AddCell({});
        // first is the column where the text lands. The colspan loop moves column_ past the whole
        // width, and the row span below is recorded for all columns between the two.
        const std::size_t first = column_;
        AddCell(std::move(cell_));
        // A moved-from string has unspecified content, so it is emptied for the next cell.
        cell_.clear();
        for (std::size_t k = 1; k < colspan_ && !builder_.Dropping(); ++k) AddCell({});
        if (rowspan_ > 1) {
            if (coveredNext_.size() < column_) coveredNext_.resize(column_, 0);
            for (std::size_t c = first; c < column_; ++c) coveredNext_[c] = std::max(coveredNext_[c], rowspan_ - 1);
        }
        pendingSpace_ = false;
        afterBreak_ = false;
    }

    void AddCell(std::string&& text) {
        builder_.AddField(std::move(text), rowNumber_);
        ++column_;
    }

    void EndRow() {
        // The open cell must be closed first, while rowNumber_ and column_ still belong to this
        // row.
        EndCell();
        if (!inRow_) return;
        // When the row had no cells its number is given back, so the next row takes it and
        // messages count the rows with cells.
        inRow_ = false;
        // A row without cells shows nothing and is left out.
        if (column_ > 0)
            builder_.EndRow(rowNumber_);
        else
            --rowNumber_;
    }

    std::string_view html_;
    detail::BlockBuilder builder_;
    bool inRow_ = false;
    bool inCell_ = false;
    bool pendingSpace_ = false;
    bool afterBreak_ = false;
    std::string cell_;
    std::size_t colspan_ = 1;
    std::size_t rowspan_ = 1;
    std::size_t column_ = 0;
    std::int64_t rowNumber_ = 0;
    std::vector<std::size_t> covered_;      // rows still covered from above, by column
    std::vector<std::size_t> coveredNext_;  // the same for the next row
};

}  // namespace

// The size is checked before any work; then the reader fills block in place.
Block ReadHtmlTable(std::string_view html, const ReadOptions& options) {
    if (html.size() > limits::kMaxInputBytes)
        throw ReadError(ReadErrorCode::kInputTooLarge, 0, 0, static_cast<std::int64_t>(limits::kMaxInputBytes));
    Block block;
    block.separator = Separator::kTab;
    TableReader(html, options, block).Read();
    return block;
}

}  // namespace roster_io
