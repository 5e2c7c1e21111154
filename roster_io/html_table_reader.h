#pragma once

#include <string_view>

#include "roster_io/block_reader.h"

namespace roster_io {

// Reads the table of an HTML clipboard flavour (as spreadsheets and browsers
// offer it) into rows of cell texts, with the same options, limits, heading
// rule and errors as ReadBlock (lines in messages are table rows).
//
// - Each <tr> is a row, each <td> or <th> a cell; colspan adds empty cells
//   after the text, rowspan empty cells below it. Text outside cells, tags
//   other than these, comments and the contents of <head>, <style>, <script>
//   and <title> are ignored.
// - Whitespace as HTML shows it: runs of spaces, tabs and line breaks become
//   one space, none at a cell's two ends. <br> is a line break (LF) in the
//   cell. Entities &amp; &lt; &gt; &quot; &apos; &#NNN; &#xHH; are the
//   characters; &nbsp; is an ordinary space that is kept where it stands;
//   unknown entities stay as written.
// - Tables nested in a cell are read as rows of their own.
// - The separator reported is kTab (cells were given one by one).
// - Zero bytes or bytes that are not UTF-8 in a cell are errors (kNulByte,
//   kUnknownEncoding) naming the table row.
// - HTML that breaks off inside a tag, a comment, a declaration or a style,
//   script or title is an error (kUnclosedHtmlMarkup) naming the table row it
//   broke off in, or the one it would have begun: what followed is lost. A
//   '<' that begins no tag name ('<' then a blank, or the end) is text.
Block ReadHtmlTable(std::string_view html, const ReadOptions& options = {});

}  // namespace roster_io
