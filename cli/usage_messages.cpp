#include "cli/usage_messages.h"

#include <CLI/CLI.hpp>

namespace grouping_cli {

namespace {

std::string Before(const std::string& text, const std::string& marker) {
    const std::size_t at = text.find(marker);
    return at == std::string::npos ? text : text.substr(0, at);
}

std::string After(const std::string& text, const std::string& marker) {
    const std::size_t at = text.find(marker);
    return at == std::string::npos ? text : text.substr(at + marker.size());
}

// An option by its name, an argument by what it stands for.
std::string Named(const std::string& name) {
    if (name == "ROSTER") return "名单文件 ROSTER";      // the roster file
    if (name == "RECORD") return "运行记录文件 RECORD";  // the run record file
    // Some errors name an option without its dashes.
    return "选项 " + (name.starts_with('-') ? name : "--" + name);  // option
}

}  // namespace

std::string ExtrasMessage(const std::vector<std::string>& arguments) {
    std::string text = "无法识别的参数：";
    for (std::size_t i = 0; i < arguments.size(); ++i) text += (i > 0 ? "、“" : "“") + arguments[i] + "”";
    return text;
}

std::string UnknownCommandMessage(const std::string& command) {
    return "无法识别的命令“" + command + "”：请写 group（分组）或 verify（核对运行记录）";
}

std::string UsageMessage(const CLI::ParseError& error) {
    const std::string text = error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        return "无法识别的参数：" + After(text, "expected: ");  // arguments not understood
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        if (text.starts_with("A subcommand")) {
            return "缺少命令：请写 group（分组）或 verify（核对运行记录）";  // no command: group or verify
        }
        return "缺少" + Named(Before(text, " is required"));  // missing
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        const std::string name = Before(text, ":");
        if (text.find("At Most") != std::string::npos) return Named(name) + " 只能给一次";  // may be given once only
        if (text.find("flag override") != std::string::npos) return Named(Before(text, " was given")) + " 不带取值";
        return Named(name) + " 缺少取值";  // lacks its value
    }
    if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
        return Named(Before(text, ":")) + " 不带取值";  // takes no value
    }
    return "命令行有误：" + text;  // the command line is wrong
}

}  // namespace grouping_cli
