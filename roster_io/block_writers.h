#pragma once

#include <string>

#include "roster_io/text_table.h"

namespace roster_io {

// Tab-separated lines for the clipboard, as a spreadsheet pastes them cell for
// cell: CR LF after every row (the last included). A field holding a tab, a
// line break or a quote, or (in a one-column table) a comma or a semicolon,
// is quoted as spreadsheets quote it ("" for a quote inside), so
// ReadBlock gives the same texts back.
std::string WriteTsv(const TextTable& table);

// The same table as an HTML document with one <table>: special characters as
// entities, line breaks as <br>, spaces that HTML would fold as &nbsp;, and
// cells that are not plain numbers marked as text for spreadsheets (so IDs
// such as 007 keep their zeros). ReadHtmlTable gives the same texts back.
std::string WriteHtmlTable(const TextTable& table);

}  // namespace roster_io
