#pragma once

class QWidget;

// For the start-up benchmark: when the environment variable
// GROUPING_FIRST_PAINT_FD names an open file descriptor, writes "painted\n"
// to it once the first paint pass of `window` has been handed to the display,
// then closes it. Without the variable nothing is installed.
void ReportFirstPaintWhenAsked(QWidget* window);
