#pragma once

#include <string>
#include <vector>

namespace CLI {
class ParseError;
}

namespace grouping_cli {

// A Chinese sentence for what the command-line parser refused: an unknown
// option or argument, a missing option or value, a value given twice or to
// a switch, or no command.
std::string UsageMessage(const CLI::ParseError& error);

// "无法识别的参数：“x”、“--bogus”" (arguments not understood), in the order given.
std::string ExtrasMessage(const std::vector<std::string>& arguments);

// "无法识别的命令“grup”：请写 group（分组）或 verify（核对运行记录）" (unknown command).
std::string UnknownCommandMessage(const std::string& command);

// How to learn the usage, added under every usage message.
inline constexpr const char* kUsageHint = "运行 grouping-cli --help 查看用法。";  // run ... --help for the usage

}  // namespace grouping_cli
