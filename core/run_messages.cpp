/*
 * Joins the row number into the message refusing an incomplete decimal weight.
 */
#include "core/run_messages.h"

#include "core/number_text.h"

namespace core {

// Row 3 starts the text with 第3行.
std::string NotADecimalWeightMessage(std::int32_t row) {
    return "第" + FormatInteger(row) + "行的体重不是完整的数字，不能按实际体重检验!";
}

}  // namespace core
