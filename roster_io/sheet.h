#pragma once

// A worksheet as rows of cells, for sheets laid out as captions and tables
// rather than as one grid (the workbook's run-record sheet).

#include <cstdint>
#include <string>
#include <vector>

namespace roster_io {

struct SheetCell {
    enum class Kind : std::uint8_t {
        kText,     // always written as this text (a caption, a word, a digest)
        kDecimal,  // a number when the text is a plain decimal, shown with as many
                   // decimals as the text has; any other text as it stands
    };
    std::string text;  // UTF-8; empty: no cell
    Kind kind = Kind::kText;
};

struct SheetRow {
    std::vector<SheetCell> cells;
    bool heading = false;  // captions of a table or a title: written in bold
};

struct Sheet {
    std::vector<SheetRow> rows;
    std::vector<double> columnWidths;  // in characters, from the first column; the rest keep the default
};

}  // namespace roster_io
