#pragma once

#include "labels/text_measure.h"

typedef struct _PangoContext PangoContext;

namespace labels {

// Widths and line heights as pango sets the text in the PDF sheets: the same
// face, unhinted, so that the lines measured are the lines drawn.
class PangoMeasure : public TextMeasure {
public:
    PangoMeasure();
    ~PangoMeasure() override;
    PangoMeasure(const PangoMeasure&) = delete;
    PangoMeasure& operator=(const PangoMeasure&) = delete;

    double Width(std::string_view text, double points, bool bold) const override;
    double LineHeight(double points) const override;

private:
    PangoContext* context_;
};

}  // namespace labels
