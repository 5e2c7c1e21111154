#pragma once

#include <string_view>

namespace labels {

// How wide and high text is drawn, in millimetres: the window measures with
// the face it paints in, the tests with a face of fixed widths.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // The advance of the UTF-8 text `text` in one line at `points` (bold or not).
    virtual double Width(std::string_view text, double points, bool bold) const = 0;
    // The distance from one line's top to the next line's top at `points`.
    virtual double LineHeight(double points) const = 0;
};

}  // namespace labels
