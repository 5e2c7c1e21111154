#pragma once

class DesignFeature;
class TForm1;

// Gives every run the window's design, around the run hooks attached so far
// (their questions and the end of the run go on to them).
void AttachDesignToRuns(TForm1& form, DesignFeature& design);
