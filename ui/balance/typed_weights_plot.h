#pragma once

#include "balance/balance_figures.h"
#include "ui/balance/strip_plot.h"

// The strip plot of a run's groups as the figures window and the printed
// record show it: dots at the weights as typed (a text that is not a number
// has none), their mean and ± 1 SD.
StripPlotData TypedWeightsPlot(const balance::BalanceFigures& figures);
