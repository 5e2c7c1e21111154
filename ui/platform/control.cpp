/*
 * Finds the layer's control around a Qt widget and lays out aligned children. The layout makes one
 * pass over the children per alignment, and each placed child cuts its strip off the client
 * rectangle that later ones share. Earlier passes therefore get the full width, and side panes
 * only the height left between top and bottom.
 */
#include "ui/platform/control.h"

#include <algorithm>

TControl* OwningControl(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* control = dynamic_cast<TControl*>(w)) return control;
        // Tested after the cast, so a window that is itself a control is still found, but the
        // search never goes on into its owner.
        if (w->isWindow()) break;
    }
    return nullptr;
}

void ArrangeAlignedChildren(QWidget* parent, QRect client) {
    static constexpr TAlign kPassOrder[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign pass : kPassOrder) {
        for (QObject* object : parent->children()) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (widget == nullptr || widget->isWindow() || widget->isHidden()) continue;
            auto* control = dynamic_cast<TControl*>(widget);
            if (control == nullptr || control->Align != pass) continue;
            QRect r = widget->geometry();
            switch (pass) {
                case alTop:
                    r = QRect(client.left(), client.top(), client.width(), r.height());
                    client.setTop(client.top() + r.height());
                    break;
                case alBottom:
                    // QRect's bottom is top + height - 1. In a client of rows 0 to 99, a child 20
                    // high starts at 80 and leaves 79 as the new bottom.
                    r = QRect(client.left(), client.bottom() + 1 - r.height(), client.width(), r.height());
                    client.setBottom(client.bottom() - r.height());
                    break;
                case alLeft:
                    r = QRect(client.left(), client.top(), r.width(), client.height());
                    client.setLeft(client.left() + r.width());
                    break;
                case alRight:
                    r = QRect(client.right() + 1 - r.width(), client.top(), r.width(), client.height());
                    client.setRight(client.right() - r.width());
                    break;
                default: r = client; break;
            }
            // A window shrunk below its panes gives them no room rather than a negative size.
            widget->setGeometry(r.x(), r.y(), std::max(0, r.width()), std::max(0, r.height()));
        }
    }
}
