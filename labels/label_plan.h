#pragma once

#include <optional>
#include <string>
#include <vector>

#include "labels/qr_matrix.h"
#include "labels/sheet_layout.h"
#include "labels/text_measure.h"

namespace labels {

// One line of a label's text before it is wrapped; an emphasised line (the
// ID) is drawn bold and larger.
struct LabelLine {
    std::string text;
    bool emphasised = false;
};

// What one label shows: its lines, and the text of its QR code (none when empty).
struct LabelContent {
    std::vector<LabelLine> lines;
    std::string qrText;
};

// The sizes a label's contents are fitted in.
struct LabelStyle {
    double padding = 1.5;          // white border inside the label, mm
    double qrGap = 1.5;            // between the QR code and the text, mm
    double qrShareOfWidth = 0.45;  // the QR code takes at most this part of the width
    double minModule = 0.3;        // the smallest module a label printer draws sharply, mm
    double largestPoints = 10;     // the text's size when it fits
    double smallestPoints = 5;     // the least it is shrunk to
    double pointsStep = 0.25;
    double emphasisRatio = 1.3;  // an emphasised line's size to the others'
};

// A wrapped line where it is drawn: the top left of its line box, in mm on the page.
struct PlacedLine {
    std::string text;
    double x = 0;
    double y = 0;
    double points = 0;
    bool bold = false;
};

struct LabelPlan {
    Rect label;
    std::optional<QrMatrix> qr;
    Rect qrArea;  // the code's modules, the quiet zone included
    std::vector<PlacedLine> lines;
};

// A label laid out, or why it cannot be (a sentence for the user).
struct PlannedLabel {
    LabelPlan plan;
    std::string fault;
};

// Lays `content` out in `label`: the QR code square at the left, the text
// beside it, every line wrapped to the width left and all of them shrunk
// together, from the style's largest size down to its smallest, until they
// fit the height. What fits in no size, or a QR code whose modules would be
// smaller than the style allows, is refused: nothing is ever cut.
PlannedLabel PlanLabel(const LabelContent& content, const Rect& label, const LabelStyle& style,
                       const TextMeasure& measure);

}  // namespace labels
