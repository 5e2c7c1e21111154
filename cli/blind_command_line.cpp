/*
 * Registers the blinding options with CLI11 and prepares the argument list for the one option
 * whose value may be left out. The options are bound by reference to the caller's objects, so the
 * parse fills these directly and they must outlive it. Values are kept as typed, with no check of
 * their spelling registered here. WithBlindCodingExplicit has to run on the arguments before the
 * parser sees them.
 */
#include "cli/blind_command_line.h"

#include <CLI/CLI.hpp>

namespace grouping_cli {

namespace {

// Chinese first, English under it, as every option's help.
std::string Help(const char* chinese, const char* english) { return std::string(chinese) + "\n" + english; }

}  // namespace

void AddBlindOptions(CLI::App& group, BlindOptions& options, const std::string& optionsGroup) {
    group
        .add_option("--treatments", options.treatments,
                    Help("各组的处理名称，按组的顺序以逗号分隔（默认 1组、2组……）",
                         "the groups' treatments in group order, separated by commas (default 1组, 2组, …)"))
        ->type_name("NAME,NAME,…")
        ->group(optionsGroup);
    // expected(0, 1) lets the option stand alone, but also lets it take the next word as its
    // value, whatever that is; hence the rewriting in WithBlindCodingExplicit.
    group
        .add_option("--blind", options.blind,
                    Help("盲法编码：各组以随机分配的字母（letters，默认）或三位数（digits）标记；须同时给出 --key",
                         "blind the groups with random letters (default) or three-digit codes; needs --key"))
        ->expected(0, 1)
        ->type_name("[letters|digits]")
        ->group(optionsGroup);
    group
        .add_option("--key", options.keyPath,
                    Help("把钥匙（编码→组别→处理）保存为 .csv 或 .xlsx 文件，请单独保管",
                         "save the key (code → group → treatment) as .csv or .xlsx; keep it apart"))
        ->type_name("FILE")
        ->group(optionsGroup);
    group
        .add_option("--coded-list", options.codedListPath,
                    Help("把编码名单（编号、体重、编码）保存为 .csv 或 .xlsx 文件，交给操作人员",
                         "save the coded list (ID, weight, code) as .csv or .xlsx for the technicians"))
        ->type_name("FILE")
        ->group(optionsGroup);
    group
        .add_option(
            "--coded-list-order", options.codedListOrder,
            Help("编码名单的排序：id 按编号（默认），code 按编码", "the coded list's order: id (default) or code"))
        ->type_name("id|code")
        ->group(optionsGroup);
    group
        .add_option("--methods", options.methods,
                    Help("在标准输出写出论文方法段落：zh 中文，en 英文",
                         "print the methods paragraph for a paper: zh Chinese, en English"))
        ->type_name("zh|en")
        ->group(optionsGroup);
    group
        .add_option("--study", options.study,
                    Help("研究名称或编号，写入记录、钥匙和编码名单",
                         "the study's name or number, kept in the record, the key and the coded list"))
        ->type_name("STUDY")
        ->group(optionsGroup);
}

// Replaces words in place and adds none, so an index means the same argument in both vectors. A
// --blind at the very end becomes --blind=letters, while --blind digits stays two words.
std::vector<std::string> WithBlindCodingExplicit(const std::vector<std::string>& arguments) {
    std::vector<std::string> explicitCoding = arguments;
    for (std::size_t i = 0; i < explicitCoding.size(); ++i) {
        if (explicitCoding[i] == "--") break;  // what follows is no option
        // A value already joined on, as in --blind=digits, differs from the bare option and is
        // left as it is.
        if (explicitCoding[i] != "--blind") continue;
        // The length test comes first, so the last argument has no successor read.
        const bool coding = i + 1 < arguments.size() && (arguments[i + 1] == "letters" || arguments[i + 1] == "digits");
        if (!coding) explicitCoding[i] = "--blind=letters";
    }
    return explicitCoding;
}

void AddVerifyKeyOption(CLI::App& verify, std::optional<std::string>& keyPath, const std::string& optionsGroup) {
    verify
        .add_option("--key", keyPath,
                    Help("同时核对钥匙文件是否属于这份记录", "also check that this key file belongs to the record"))
        ->type_name("FILE")
        ->group(optionsGroup);
}

}  // namespace grouping_cli
