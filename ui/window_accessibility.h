#pragma once

class TForm1;

// Pairs each caption with the control it captions, so a screen reader
// announces the three boxes and the two grids by their captions.
void DescribeWindowForScreenReaders(TForm1& form);
