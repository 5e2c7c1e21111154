/*
 * Turns each group's figures into one plot column, in the order of figures.groups, labelled with
 * the group's number.
 */
#include "ui/balance/typed_weights_plot.h"

#include <limits>

StripPlotData TypedWeightsPlot(const balance::BalanceFigures& figures) {
    StripPlotData data;
    data.valueAxisTitle = QStringLiteral("体重（按输入）");  // weight (as typed)
    data.categoryAxisTitle = QStringLiteral("组别");         // group
    data.columns.reserve(figures.groups.size());
    for (const balance::GroupFigures& g : figures.groups) {
        StripPlotColumn column;
        column.label = QString::number(g.group);
        column.values = g.typedValues;
        // A missing mean or deviation becomes NaN, which the plot leaves unmarked; 0 would be
        // drawn as if it had been computed.
        column.mean = g.typed.mean.value_or(std::numeric_limits<double>::quiet_NaN());
        column.sd = g.typed.standardDeviation.value_or(std::numeric_limits<double>::quiet_NaN());
        data.columns.push_back(std::move(column));
    }
    return data;
}
