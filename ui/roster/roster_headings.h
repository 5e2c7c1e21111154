#pragma once

#include <string>
#include <vector>

#include "roster_io/block.h"

class TStringGrid;

// A roster with further columns (the design's, after 编号 and 体重) takes a
// file's or a pasted block's columns by their headings.

// The trimmed headings of the roster's columns after 编号 and 体重; empty
// for the two-column roster.
std::vector<std::string> FurtherHeadings(const TStringGrid& roster);

// Which field of each line fills each roster column: 编号 and 体重 the first
// two, as always; the further columns by the block's heading (trimmed, as
// the design's captions are matched), or in order when it has none. Empty,
// with the missing heading in *missing, when the heading lacks one.
std::vector<std::size_t> FieldsByHeading(const roster_io::Block& block, const std::vector<std::string>& headings,
                                         std::string* missing);

// A pasted block with a heading of more than 编号 and 体重: its lines with
// their fields in the roster's column order, by FieldsByHeading (a field a
// line lacks is empty). False, with the missing heading in *missing and the
// block unchanged, when its heading lacks one. Any other block stays as it is.
bool ArrangeByHeadings(const TStringGrid& roster, roster_io::Block& block, std::string* missing);
