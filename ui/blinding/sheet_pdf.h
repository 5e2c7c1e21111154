#pragma once

#include <QString>

#include "roster_io/sheet.h"

// A sheet laid out as captions and tables (the coded list, the key) as an A4
// PDF: `title` on top, `warning` (when not empty) below it, then the
// sheet: caption rows beside their values, each heading row starting a ruled
// table of the rows after it. Its text gives back the very characters shown.
// On failure returns false with the reason in *error.
bool WriteSheetPdf(const QString& path, const QString& title, const QString& warning, const roster_io::Sheet& sheet,
                   QString* error);
