/*
 * Measures text by laying it out with LineLayout and converting the layout's logical extents to
 * millimetres. One context, made unhinted in the constructor and released in the destructor,
 * serves all measurements.
 */
#include "labels/pango_measure.h"

#include <pango/pangocairo.h>

#include "labels/pango_text.h"

namespace labels {

namespace {

constexpr double kMillimetresPerPoint = 25.4 / 72;

}  // namespace

PangoMeasure::PangoMeasure() : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
    UseUnhintedText(context_);
}

PangoMeasure::~PangoMeasure() { g_object_unref(context_); }

double PangoMeasure::Width(std::string_view text, double points, bool bold) const {
    PangoLayout* layout = LineLayout(context_, text, points, bold);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    // Extents come in 1/PANGO_SCALE of a point: with a scale of 1024, 10240 units are 10 points,
    // about 3.53 mm.
    return logical.width / double(PANGO_SCALE) * kMillimetresPerPoint;
}

double PangoMeasure::LineHeight(double points) const {
    // A bold line of Latin and Chinese: the tallest a label's line is set in.
    PangoLayout* layout = LineLayout(context_, "Ag国", points, true);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.height / double(PANGO_SCALE) * kMillimetresPerPoint;
}

}  // namespace labels
