#pragma once

class TForm1;

// Pairs each caption with the control it captions, so a screen reader
// announces the three boxes and the two grids by their captions; gives the
// result grid's cells their group and member as headings; tells the
// window's language. The status bar is left unnamed: its role already says
// what it is.
void DescribeWindowForScreenReaders(TForm1& form);
