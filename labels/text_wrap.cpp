/*
 * Breaks text greedily into lines, working in byte offsets into the caller's UTF-8. One ICU
 * iterator proposes line breaks and a second one character boundaries, the latter used just for a
 * word too wide for a line. The open line is the range from lineStart to lineEnd; it grows while
 * the measured text fits and is copied out when it is closed. Each closing checks the line limit,
 * which ends the work early.
 */
#include "labels/text_wrap.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>

namespace labels {

namespace {

// ICU break positions over UTF-8 text, as byte offsets.
class Breaks {
public:
    Breaks(std::string_view text, UBreakIteratorType type) {
        // ICU calls do nothing once the status holds an error, so one check after the three calls
        // covers them all. The UText reads the caller's bytes in place: they must outlive this
        // object.
        UErrorCode status = U_ZERO_ERROR;
        text_ = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        iterator_ = ubrk_open(type, "zh", nullptr, 0, &status);
        ubrk_setUText(iterator_, text_, &status);
        ok_ = U_SUCCESS(status);
    }
    ~Breaks() {
        if (iterator_ != nullptr) ubrk_close(iterator_);
        if (text_ != nullptr) utext_close(text_);
    }
    // The destructor closes both handles, so a copy would close them twice.
    Breaks(const Breaks&) = delete;
    Breaks& operator=(const Breaks&) = delete;

    bool Ok() const { return ok_; }
    // The first break after `offset`, or -1 at the end.
    int64_t After(int64_t offset) { return ubrk_following(iterator_, static_cast<int32_t>(offset)); }
    // Whether the break just returned is a forced one (a line end in the text).
    bool Forced() const { return ubrk_getRuleStatus(iterator_) >= UBRK_LINE_HARD; }

private:
    UText* text_ = nullptr;
    UBreakIterator* iterator_ = nullptr;
    bool ok_ = false;
};

std::string_view WithoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

// With characters 1 mm wide and a width of 5, "ab cd efg" has breaks at 3, 6 and 9. Bytes 0 to 6
// measure 5 without the trailing blank and fit, 0 to 9 do not, so the lines are "ab cd " and
// "efg".
std::optional<std::vector<std::string>> WrapText(std::string_view text, double width, double points, bool bold,
                                                 int maxLines, const TextMeasure& measure) {
    std::vector<std::string> lines;
    // Empty text needs no line, so it succeeds even when maxLines is 0.
    if (text.empty()) return lines;
    if (maxLines < 1) return std::nullopt;
    Breaks words(text, UBRK_LINE);
    Breaks characters(text, UBRK_CHARACTER);
    if (!words.Ok() || !characters.Ok()) return std::nullopt;
    const auto fits = [&](std::size_t from, std::size_t to) {
        return measure.Width(WithoutTrailingBlanks(text.substr(from, to - from)), points, bold) <= width;
    };
    const auto endLine = [&](std::size_t from, std::size_t to) {
        lines.emplace_back(text.substr(from, to - from));
        // The line is added before the count is compared: with maxLines 2, the third line is the
        // one that fails.
        return static_cast<int>(lines.size()) <= maxLines;
    };
    const auto size = static_cast<int64_t>(text.size());
    std::size_t lineStart = 0;
    std::size_t lineEnd = 0;  // the last break taken into the current line
    while (lineEnd < text.size()) {
        const int64_t next = words.After(static_cast<int64_t>(lineEnd));
        // Without a usable break the rest of the text counts as one word, so the loop still
        // reaches the end.
        const std::size_t wordEnd = next < 0 || next > size ? text.size() : static_cast<std::size_t>(next);
        const bool forced = next >= 0 && words.Forced() && wordEnd < text.size();
        if (fits(lineStart, wordEnd)) {
            lineEnd = wordEnd;
        } else if (lineEnd > lineStart) {
            // The word goes to a line of its own; look at it again from there.
            if (!endLine(lineStart, lineEnd)) return std::nullopt;
            // lineEnd stays put, so the next round asks for the same break and measures the word
            // from its new start.
            lineStart = lineEnd;
            continue;
        } else {
            // One word wider than a line: split it between characters.
            std::size_t at = lineStart;
            while (at < wordEnd) {
                int64_t after = characters.After(static_cast<int64_t>(at));
                std::size_t cluster = after < 0 || after > size ? wordEnd : static_cast<std::size_t>(after);
                if (cluster > wordEnd) cluster = wordEnd;
                // A line takes at least one character, even one wider than the line; otherwise
                // empty lines would be closed without end. At width 3, "abcdefg" closes "abc" and
                // "def".
                if (at > lineStart && !fits(lineStart, cluster)) {
                    if (!endLine(lineStart, at)) return std::nullopt;
                    lineStart = at;
                }
                at = cluster;
            }
            // The word's last piece ("g" above) stays open, so following words may join it.
            lineEnd = wordEnd;
        }
        if (forced) {
            if (!endLine(lineStart, lineEnd)) return std::nullopt;
            lineStart = lineEnd;
        }
    }
    // Closes the line still open at the end of the text, which also counts towards the limit.
    if (lineEnd > lineStart && !endLine(lineStart, lineEnd)) return std::nullopt;
    return lines;
}

}  // namespace labels
