#pragma once

#include <span>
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
// cells that are not plain numbers marked as text for LibreOffice Calc, WPS
// and Excel alike (so IDs such as 007 keep their zeros), plain numbers as
// numbers shown as typed (20.50). ReadHtmlTable gives the same texts back.
std::string WriteHtmlTable(const TextTable& table);

// The long form (组别, 编号, 体重, the further columns' headings, and one
// subject a line) as such a table.
std::string WriteLongFormHtml(std::span<const LongFormRow> rows, std::span<const std::string> otherHeadings = {});

}  // namespace roster_io
