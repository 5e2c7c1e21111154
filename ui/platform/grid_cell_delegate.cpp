/*
 * Decides how much of a cell's text fits and draws exactly that. FitText measures with the style's
 * own text rectangle, and paint passes the shortened text on to the style with its eliding turned
 * off.
 */
#include "ui/platform/grid_cell_delegate.h"

#include <QApplication>
#include <QPainter>

namespace {

const QWidget* WidgetOf(const QStyleOptionViewItem& option) { return option.widget; }

// An option without a widget falls back to the application's style.
QStyle* StyleOf(const QStyleOptionViewItem& option) {
    return option.widget != nullptr ? option.widget->style() : QApplication::style();
}

}  // namespace

GridCellDelegate::Fit GridCellDelegate::FitText(const QStyleOptionViewItem& viewOption, const QModelIndex& index,
                                                const QString& text) const {
    QStyleOptionViewItem option = viewOption;
    initStyleOption(&option, index);
    option.text = text;
    QStyle* style = StyleOf(option);
    // Where the item view style puts the text, less the margin it keeps on
    // both sides when drawing it.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, WidgetOf(option));
    // For a frame margin of 2 the margin is 3, so a text rectangle 100 wide leaves 94 for the
    // text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, WidgetOf(option)) + 1;
    const int available = std::max(0, textRect.width() - 2 * margin);
    const QFontMetrics metrics(option.font);
    // A cell 110 wide with 94 available has an overhead of 16; text width plus overhead is the
    // width that shows it whole.
    Fit fit{text, false, option.rect.width() - available};
    if (!text.isEmpty() && metrics.horizontalAdvance(text) > available) {
        fit.clipped = true;
        fit.shown = metrics.elidedText(text, Qt::ElideRight, available);
    }
    return fit;
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem drawn = option;
    initStyleOption(&drawn, index);
    // Cut here, so that the style draws exactly what the measure decided.
    drawn.text = FitText(option, index, drawn.text).shown;
    drawn.textElideMode = Qt::ElideNone;
    StyleOf(drawn)->drawControl(QStyle::CE_ItemViewItem, &drawn, painter, WidgetOf(drawn));
}
