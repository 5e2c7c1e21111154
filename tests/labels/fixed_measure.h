#pragma once

#include <string_view>

#include "labels/text_measure.h"

// A face of fixed widths: an ASCII character is 0.2 mm wide per point (bold
// the same), any other character twice that; a line is 0.5 mm high per point.
class FixedMeasure : public labels::TextMeasure {
public:
    double Width(std::string_view text, double points, bool) const override {
        double units = 0;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80)
                units += 1;
            else if ((byte & 0xC0) == 0xC0)
                units += 2;  // the lead byte of a wider character
        }
        return units * points * 0.2;
    }
    double LineHeight(double points) const override { return points * 0.5; }
};
