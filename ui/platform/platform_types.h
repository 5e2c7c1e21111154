#pragma once

// Small vocabulary shared by the widget layer: the sender type of event
// handlers, the handler type, and the enumerations of alignment and bevels.

#include <QObject>
#include <functional>

using TObject = QObject;
using TNotifyEvent = std::function<void(TObject* Sender)>;

// How a control is placed inside its parent's client area when the parent is
// arranged: glued to one side (keeping its other extent) or filling what is left.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TBevelCut { bvNone, bvLowered, bvRaised };
