#pragma once

// What the PDF sheets' measuring and drawing share: one way of setting a line.

#include <string_view>

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace labels {

// The face the PDF sheets are set in; fontconfig falls back to another face
// for characters it lacks.
inline constexpr const char* kPdfLabelFamily = "Noto Sans CJK SC";

// No hinting and unrounded metrics: widths then scale with the size and do
// not depend on the surface.
void UseUnhintedText(PangoContext* context);

// One line of `text` (a forced break at its end left out) at `points`, in
// units of points; the caller unrefs it.
PangoLayout* LineLayout(PangoContext* context, std::string_view text, double points, bool bold);

}  // namespace labels
