/*
 * Lines up the fields of a file or pasted block with the roster's columns. The captions from
 * column 2 on are looked up in the block's heading, giving one field index per roster column;
 * opening a file uses these indexes directly, while ArrangeByHeadings rewrites the block's lines
 * by them.
 */
#include "ui/roster/roster_headings.h"

#include "core/number_text.h"
#include "ui/platform/string_grid.h"

std::vector<std::string> FurtherHeadings(const TStringGrid& roster) {
    std::vector<std::string> headings;
    for (std::int32_t col = 2; col < roster.ColCount(); ++col)
        headings.push_back(core::TrimBlanks(roster.Cells(col, 0)));
    return headings;
}

std::vector<std::size_t> FieldsByHeading(const roster_io::Block& block, const std::vector<std::string>& headings,
                                         std::string* missing) {
    // The first two columns go by position, whatever their headings say. This also keeps a
    // successful result from being empty.
    std::vector<std::size_t> fields = {0, 1};
    for (std::size_t j = 0; j < headings.size(); ++j) {
        if (!block.hasHeading) {
            fields.push_back(2 + j);
            continue;
        }
        const roster_io::Row& heading = block.rows.front();
        // heading.size() stands for "not found yet". The search skips the first two fields and
        // stops at the first match, so of two equal headings the left one wins. Captions B, A
        // against the heading ID, W, A, B give {0, 1, 3, 2}.
        std::size_t found = heading.size();
        for (std::size_t f = 2; f < heading.size() && found == heading.size(); ++f) {
            if (core::TrimBlanks(heading[f]) == headings[j]) found = f;
        }
        if (found == heading.size()) {
            *missing = headings[j];
            return {};
        }
        fields.push_back(found);
    }
    return fields;
}

bool ArrangeByHeadings(const TStringGrid& roster, roster_io::Block& block, std::string* missing) {
    // Without a heading, or with 编号 and 体重 alone, the block lands as it is.
    if (!block.hasHeading || block.rows.front().size() <= 2) return true;
    const std::vector<std::size_t> fields = FieldsByHeading(block, FurtherHeadings(roster), missing);
    if (fields.empty()) return false;
    for (roster_io::Row& row : block.rows) {
        // Built apart from `row`, since fields can swap places and overwriting in place would lose
        // texts still needed. The heading line is rearranged as well, and fields without a roster
        // column drop out.
        roster_io::Row arranged;
        arranged.reserve(fields.size());
        for (const std::size_t field : fields) arranged.push_back(field < row.size() ? row[field] : std::string());
        row = std::move(arranged);
    }
    return true;
}
