/*
 * Fits one label's text and optional QR code into its rectangle. PlanLabel takes the padding off,
 * gives the code a square at the left and the rest to the text, then hands PlaceLines one font
 * size after another until the lines fit the height. Measuring goes through TextMeasure, so a plan
 * holds only for drawing that sets text the same way. A refusal is told by a non-empty `fault`,
 * and the plan beside it may be partly filled.
 */
#include "labels/label_plan.h"

#include <cmath>
#include <cstdio>

#include "labels/text_wrap.h"

namespace labels {

namespace {

// The lines wrapped at `points`, placed from the top of `area`; nullopt when
// they are higher than it.
std::optional<std::vector<PlacedLine>> PlaceLines(const std::vector<LabelLine>& lines, const Rect& area, double points,
                                                  double emphasisRatio, const TextMeasure& measure) {
    std::vector<PlacedLine> placed;
    double y = area.y;
    const double bottom = area.y + area.height;
    for (const LabelLine& line : lines) {
        const double size = line.emphasised ? points * emphasisRatio : points;
        const double height = measure.LineHeight(size);
        // The 1e-9 makes up for rounding in the division: three lines of 4 mm in 12 mm, come out
        // as 2.9999999999, still count as 3.
        const int room = static_cast<int>(std::floor((bottom - y) / height + 1e-9));
        // An empty line takes no height: `y` stays where it is.
        if (line.text.empty()) continue;
        const std::optional<std::vector<std::string>> wrapped =
            WrapText(line.text, area.width, size, line.emphasised, room, measure);
        if (!wrapped) return std::nullopt;
        for (const std::string& part : *wrapped) {
            placed.push_back({part, area.x, y, size, line.emphasised});
            y += height;
        }
    }
    return placed;
}

}  // namespace

PlannedLabel PlanLabel(const LabelContent& content, const Rect& label, const LabelStyle& style,
                       const TextMeasure& measure) {
    PlannedLabel result;
    result.plan.label = label;
    Rect inside{label.x + style.padding, label.y + style.padding, label.width - 2 * style.padding,
                label.height - 2 * style.padding};
    // With a padding of 1.5, a label 3 mm wide has nothing left inside and is refused.
    if (inside.width <= 0 || inside.height <= 0) {
        result.fault = "标签太小，放不下任何内容!";
        return result;
    }
    Rect text = inside;
    if (!content.qrText.empty()) {
        result.plan.qr = EncodeQr(content.qrText);
        if (!result.plan.qr) {
            result.fault =
                "二维码的内容有" + std::to_string(content.qrText.size()) + "个字节，超过二维码能容纳的。请不印二维码!";
            return result;
        }
        // A code of 25 modules counts 33 with its quiet zone and needs 9.9 mm at 0.3 mm each; an
        // inside of 40 × 20 mm offers min(20, 40 × 0.45) = 18 mm, so it fits.
        const int modules = result.plan.qr->size + 2 * kQrQuietModules;
        const double side = std::fmin(inside.height, inside.width * style.qrShareOfWidth);
        const double needed = modules * style.minModule;
        if (side < needed) {
            result.fault = "标签太小，放不下二维码：它有" + std::to_string(modules) + "×" + std::to_string(modules) +
                           "个模块，至少须" + Millimetres(needed) + "毫米见方，标签里只有" + Millimetres(side) +
                           "毫米。请选用更大的标签或不印二维码!";
            return result;
        }
        // Centred in the height: a side of 18 in 20 mm starts 1 mm down.
        result.plan.qrArea = {inside.x, inside.y + (inside.height - side) / 2, side, side};
        text.x += side + style.qrGap;
        text.width -= side + style.qrGap;
    }
    if (text.width <= 0) {
        result.fault = "标签太窄，二维码旁放不下文字!";
        return result;
    }
    // The slack lets the smallest size be tried even when repeated subtraction lands a hair below
    // it. The step must be above zero, or the loop would not end when nothing fits.
    for (double points = style.largestPoints; points >= style.smallestPoints - 1e-9; points -= style.pointsStep) {
        if (std::optional<std::vector<PlacedLine>> placed =
                PlaceLines(content.lines, text, points, style.emphasisRatio, measure)) {
            result.plan.lines = std::move(*placed);
            return result;
        }
    }
    char smallest[32];
    std::snprintf(smallest, sizeof smallest, "%g", style.smallestPoints);
    result.fault = std::string("标签上的文字缩到最小字号（") + smallest + "磅）也放不下。请选用更大的标签、" +
                   "更少的行列或不印二维码!";
    return result;
}

}  // namespace labels
