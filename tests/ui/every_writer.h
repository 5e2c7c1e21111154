#pragma once

// Every way the program writes a file, each with content as a large run
// gives it and a test of whether bytes are a whole file of its kind: for the
// write-failure test and the kill stress program.

#include <functional>
#include <string>
#include <vector>

#include "roster_io/sheet.h"
#include "roster_io/text_table.h"
#include "run_record/run_record.h"
#include "ui/balance/strip_plot.h"

namespace every_writer {

struct SaveContent {
    std::vector<core::RosterRow> roster;
    std::vector<roster_io::LongFormRow> longForm;
    roster_io::TextTable grid;
    roster_io::Sheet recordSheet;
    run_record::RunRecord record;
    StripPlotData plot;
};

// A roster of `subjects` grouped into ten groups by the core, and what the
// window would save of it.
SaveContent MakeSaveContent(int subjects);

struct Writer {
    std::string name;      // "roster CSV", "record PDF", ...
    std::string fileName;  // the target's name in a folder
    // The library opens the new file by its name and writes it itself: its
    // writes do not pass the failure seam (a file size limit or a full disk
    // fails them).
    bool writesByName = false;
    // Saves to the path: "" when saved, otherwise the message the user sees.
    std::function<std::string(const std::string& path)> save;
    // Whether the bytes are a whole file as this writer writes it.
    std::function<bool(const std::string& bytes)> isWhole;
};

// The roster CSV, the CSV and XLSX exports, the record as JSON and as PDF,
// and the strip plot as PNG and SVG. The Qt writers need a QApplication.
std::vector<Writer> EveryWriter(const SaveContent& content);

}  // namespace every_writer
