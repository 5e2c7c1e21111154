#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "labels/text_measure.h"

namespace labels {

// Breaks `text` into lines no wider than `width` millimetres at `points`:
// where Unicode's line-breaking rules allow (between Chinese characters,
// after a blank or hyphen), and between two characters where one word alone
// is wider than a line. A line's trailing blanks may hang past the width.
// Nothing is left out: the lines joined give `text` back byte for byte (a
// forced line break stays at the end of its line). Nullopt when more than
// `maxLines` lines would be needed; the text is not broken further then, so
// that a very long text costs no more than the lines that fit.
std::optional<std::vector<std::string>> WrapText(std::string_view text, double width, double points, bool bold,
                                                 int maxLines, const TextMeasure& measure);

}  // namespace labels
