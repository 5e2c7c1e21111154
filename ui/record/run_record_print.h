#pragma once

#include <QString>

#include "run_record/run_record.h"

class QWidget;

// The run record on A4 pages: a heading block of captions and values, the
// groups as a table, the figures, the strip plot as a picture, then the
// roster; weights not read whole as a number are summed up before the roster
// and listed whole in an appendix. Page numbers at the foot of every page. The
// text is drawn in faces cut to the record's characters, so that a PDF reader
// searching or copying it gets the very characters shown.

// Writes the record as an A4 PDF. On failure returns false with the reason
// in *error.
bool WriteRecordPdf(const run_record::RunRecord& record, const QString& path, QString* error);

// The same pages painted into Qt's own PDF writer (as the print preview paints
// them): the measure the file above is compared with.
bool WriteRecordPdfThroughQt(const run_record::RunRecord& record, const QString& path, QString* error);

// Shows the record in the print preview, from which the user prints it.
void PrintRecordWithPreview(const run_record::RunRecord& record, QWidget* parent);
