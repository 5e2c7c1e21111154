#pragma once

#include <QRect>
#include <QWidget>

#include "ui/platform/platform_types.h"

// What every control of the layer adds to its Qt widget: an alignment that the
// parent honours and an exit event that the form fires when the focus leaves it
// for another control of the same window.
class TControl {
public:
    virtual ~TControl() = default;

    TAlign Align = alNone;
    TNotifyEvent OnExit;

    // The Qt widget of this control (every TControl is also a QWidget).
    QWidget* Widget() { return dynamic_cast<QWidget*>(this); }
};

// The innermost control of the layer that holds `widget` (the widget itself or
// one of its ancestors), or nullptr.
TControl* OwningControl(QWidget* widget);

// Places the aligned children of `parent` inside `client`: top-aligned children
// first, in creation order, then bottom, left, right, and last the client-aligned
// ones in the space that remains. Unaligned and hidden children stay put.
void ArrangeAlignedChildren(QWidget* parent, QRect client);
