#pragma once

#include <QString>
#include <memory>

#include "run_record/run_record.h"

class QTextDocument;
class QWidget;

// The run record on paper: the record library's text, one item a line, under
// a heading, in a fixed-pitch Chinese face so that its columns line up; page
// numbers at the foot of every page.
std::unique_ptr<QTextDocument> RecordDocument(const run_record::RunRecord& record);

// Writes the record as an A4 PDF. On failure returns false with the reason
// in *error.
bool WriteRecordPdf(const run_record::RunRecord& record, const QString& path, QString* error);

// Shows the record in the print preview, from which the user prints it.
void PrintRecordWithPreview(const run_record::RunRecord& record, QWidget* parent);
