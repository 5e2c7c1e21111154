#pragma once

#include "roster_io/text_table.h"

namespace roster_io {

// Whether a line of fields reads as a roster heading: its first or second
// field, without surrounding blanks and a unit in brackets ("(g)", "（g）",
// "[g]", "/g"), is one of the known captions, ignoring case: ID, No, 编号,
// 动物编号, 序号, subject, animal, name, 名称, weight, body weight, mass, BW,
// 体重, 重量, 质量.
bool LooksLikeHeading(const Row& fields);

}  // namespace roster_io
