#pragma once

#include <QStyledItemDelegate>

// Draws a grid cell's text whole or cut with an ellipsis, by one measure that
// the grid's tooltip and its fit-to-texts sizing ask as well: what is drawn
// cut always has a tooltip, and what has none is drawn whole.
class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    struct Fit {
        QString shown;  // the text as drawn
        bool clipped;   // shown is cut
        int overhead;   // the cell's width less the width its text may take
    };

    // `viewOption` is the option the view paints the cell with (its rect
    // the cell's own, inside the grid lines); `text` the cell's whole text.
    Fit FitText(const QStyleOptionViewItem& viewOption, const QModelIndex& index, const QString& text) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
