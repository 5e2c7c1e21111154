#pragma once

#include <cstdint>
#include <string>

namespace core {

// More failed attempts than this end the run with the limit message.
inline constexpr std::int32_t kMaxFailedAttempts = 100000;

// The messages a run ends with when it cannot group, shown as they stand.
inline constexpr const char* kMsgEnterGroupCount = "请输入分组数";
inline constexpr const char* kMsgTotalNotMultiple = "总数不是组数的倍数!,不能分组";
inline constexpr const char* kMsgEmptyId = "编号不能为空!";
inline constexpr const char* kMsgEmptyWeight = "体重不能为空!";
inline constexpr const char* kMsgTooManyAttempts =
    "分组超过100000次，没有满足指定误差范围内的分组！请增大误差范围或调整体重值。!";

// "第" + row + "行的体重不是完整的数字，不能按实际体重检验!" (the weight in row N is not a
// complete number; the groups cannot be tested on the actual weights): a run
// counting decimals refuses a weight text that ParseReal does not read whole.
std::string NotADecimalWeightMessage(std::int32_t row);

}  // namespace core
