/*
 * Declares the command line with CLI11, parses it, and passes control to the group or the verify
 * command, returning the exit status. Options are bound to local variables; those that need
 * checking are held as optional texts and read after the parse, so that refusals can be worded
 * here and come before any file is read. The order matters: the first word is checked, --blind is
 * made explicit, the parse runs, leftovers are refused, and only then is a command chosen. Each
 * refusal goes to the error stream with the usage hint or the text-length message, and returns
 * kExitUsage.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <ostream>

#include "cli/blind_command_line.h"
#include "cli/exit_status.h"
#include "cli/label_options.h"
#include "cli/search_options.h"
#include "cli/usage_messages.h"
#include "cli/verify_command.h"
#include "core/best_of_search.h"
#include "grouping_version.h"
#include "limits/limits.h"
#include "run_record/record_clock.h"

namespace grouping_cli {

namespace {

// One heading for all options, also passed to the helpers that add the blinding and label options,
// so that the help shows a single list.
constexpr const char* kOptions = "选项";  // options

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10: 组1 is four
// bytes and counts as 2.
std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// The first argument of each label is the English word CLI11 looks up, so it must keep CLI11's
// spelling; the second is what the help shows.
std::shared_ptr<CLI::Formatter> ChineseFormatter() {
    auto formatter = std::make_shared<CLI::Formatter>();
    formatter->column_width(34);
    formatter->label("Usage", "用法");
    formatter->label("OPTIONS", "选项");
    formatter->label("SUBCOMMAND", "命令");
    formatter->label("SUBCOMMANDS", "命令");
    formatter->label("Positionals", "参数");
    // Said in the option's own line: a label here would cut the column's alignment.
    formatter->label("REQUIRED", "");
    formatter->label("TEXT", "文本");
    return formatter;
}

// Chinese first, English under it.
std::string Help(const char* chinese, const char* english) { return std::string(chinese) + "\n" + english; }

// These numbers describe what the commands return and have to be kept in step with the exit status
// constants.
constexpr const char* kFooter =
    "退出状态 / exit status:\n"
    "  0  分组完成；verify：记录与重算结果一致（搜索的记录：默认只重算最佳的一次尝试，--full 重算全部）\n"
    "     groups made; verify: the record and its recomputation agree (a search's record: its chosen attempt by\n"
    "     default, every attempt with --full)\n"
    "  1  分组以提示结束（提示原文见标准错误）；verify：结果不一致\n"
    "     the run ended with one of its messages (on standard error); verify: they differ\n"
    "  2  用法有误，或文件无法读取、写入；verify：记录被拒绝\n"
    "     bad usage, or a file cannot be read or written; verify: the record is refused\n"
    "  3  分组因运行错误停止（英文原文，如 Floating point division by zero.）\n"
    "     the run stopped with a run-time error (its English text)";

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, const CommandStreams& streams,
                   core::RandomSource& random) {
    CLI::App app(Help("把受试对象随机分成体重均衡的组，与“随机分组”窗口的分组相同。",
                      "Divides subjects at random into weight-balanced groups, as the window does."),
                 "grouping-cli");
    // CLI11 subcommands copy the parent's formatter and its allowance for extras when they are
    // created, so both must be set before the first add_subcommand.
    app.formatter(ChineseFormatter());
    app.set_help_flag("-h,--help", Help("显示本说明", "show this help"))->group(kOptions);
    // The two texts are joined by the compiler, which requires GROUPING_VERSION to be a string
    // literal.
    app.set_version_flag("--version", "grouping-cli " GROUPING_VERSION,
                         Help("显示程序版本", "show the program's version"))
        ->group(kOptions);
    app.footer(kFooter);
    // Exactly one subcommand has to be given, so after a successful parse a run that is not verify
    // is group.
    app.require_subcommand(1);
    // Told in Chinese once the parse is over, in the order given.
    app.allow_extras();

    // CLI11 keeps references to these variables and writes to them during the parse, so they must
    // live until it is over. An optional left empty means the option was not given.
    GroupRequest group;
    bool everyPair = false;
    std::optional<std::string> seedText;
    std::optional<std::string> totalText;
    std::optional<std::string> outPath;
    std::optional<std::string> recordPath;
    CLI::App* groupCommand = app.add_subcommand(
        "group", Help("读入名单并分组，结果以长格式输出", "read a roster and group it; the groups in long form"));
    groupCommand->group("命令");
    groupCommand->set_help_flag("-h,--help", Help("显示本说明", "show this help"))->group(kOptions);
    groupCommand
        ->add_option("ROSTER", group.rosterPath,
                     Help("名单文件（CSV、TSV、XLSX 或 ODS，与“打开名单”读法相同）；- 表示标准输入",
                          "the roster file (CSV, TSV, XLSX or ODS, read as 打开名单 reads it); - for standard input"))
        ->required()
        ->type_name("");
    groupCommand
        ->add_option(
            "--sheet", group.sheet,
            Help("工作簿（XLSX、ODS）中作为名单的工作表：名称，或从1起的序号；默认第一个",
                 "the workbook's sheet (XLSX, ODS) to read: its name, or its place from 1; default: the first"))
        ->type_name("NAME|N")
        ->group(kOptions);
    // Kept as text, like the total and the tolerance, so that the length check after the parse
    // sees exactly what was typed.
    groupCommand
        ->add_option("-g,--groups", group.groupCountText, Help("分组数（必需）", "the number of groups (required)"))
        ->required()
        ->type_name("G")
        ->group(kOptions);
    groupCommand
        ->add_option("-t,--total", totalText,
                     Help("总数量（默认：名单的受试对象数）", "the total (default: the roster's subjects)"))
        ->type_name("T")
        ->group(kOptions);
    // Without the option CLI11 leaves the variable as it was initialised, so the default named in
    // the help has to match that initial text.
    groupCommand
        ->add_option("-e,--tolerance", group.toleranceText, Help("误差（默认 0.05）", "the tolerance (default 0.05)"))
        ->type_name("X")
        ->group(kOptions);
    // Without disable_flag_override CLI11 would accept a value such as --every-pair=false; with it
    // the flag can only be switched on. The same holds for the other flags below.
    groupCommand
        ->add_flag("--every-pair", everyPair,
                   Help("所有组两两比较（默认只比较相邻组）", "compare every pair of groups (default: neighbours)"))
        ->disable_flag_override()
        ->group(kOptions);
    groupCommand
        ->add_option("-d,--design", group.design.designPath,
                     Help("按设计文件分组（“分组设计”保存的 JSON）；以下选项可覆盖其中的设定",
                          "group by a design file (JSON saved by 分组设计); the options below override it"))
        ->type_name("FILE")
        ->group(kOptions);
    groupCommand
        ->add_option("-s,--stratify", group.design.strata,
                     Help("按此列分层：每组该列每个取值的只数相同（可多次给出）",
                          "stratify on this column: every group gets as many of each value (repeatable)"))
        ->allow_extra_args(false)  // one column an option: the roster after it stays the roster
        ->type_name("COLUMN")
        ->group(kOptions);
    groupCommand
        ->add_flag("--within-strata", group.design.withinStrata,
                   Help("每个分层之内各组也须均衡", "every stratum's groups must balance too"))
        ->disable_flag_override()
        ->group(kOptions);
    // The column and its tolerance stay joined in one text here; nothing in this function splits
    // them.
    groupCommand
        ->add_option("-m,--measure", group.design.measures,
                     Help("此列作均衡指标（按小数读），误差如 0.1（可多次给出）",
                          "balance this column too (read as decimals), with its tolerance (repeatable)"))
        ->allow_extra_args(false)  // one column an option: the roster after it stays the roster
        ->type_name("COLUMN=TOLERANCE")
        ->group(kOptions);
    // Bound to a text because the value is either a number or the word random; ParseSeed reads it
    // once the parse is done.
    groupCommand
        ->add_option("--seed", seedText,
                     Help("随机种子：整数 0–4294967295，或 random（由操作系统取）；默认同窗口启动后第一次分组",
                          "the seed: 0-4294967295, or random (from the system); default: the window's first run"))
        ->type_name("N|random")
        ->group(kOptions);
    groupCommand
        ->add_flag("--decimal-weights", group.design.decimalWeights,
                   Help("按实际体重（含小数）检验", "test the actual weights, decimals included"))
        ->disable_flag_override()
        ->group(kOptions);
    // Both stay outside the request until they have been checked, separately and against each
    // other.
    std::optional<std::string> bestOfText;
    std::optional<std::string> threadsText;
    groupCommand
        ->add_option("--best-of", bestOfText,
                     Help("从N次尝试中选最均衡的一次（N为1–100000000；所有组两两比较），记录可完整核对",
                          "keep the most balanced of N attempts (N 1-100000000; every pair compared)"))
        ->type_name("N")
        ->group(kOptions);
    groupCommand
        ->add_option(
            "--threads", threadsText,
            Help("--best-of 所用线程数（1–256；默认全部核心）", "threads for --best-of (1-256; default: every core)"))
        ->type_name("K")
        ->group(kOptions);
    groupCommand
        ->add_option("-o,--out", outPath,
                     Help("把分组写入文件（.csv、.tsv 或 .xlsx），不写标准输出",
                          "write the groups to a .csv, .tsv or .xlsx file instead of standard output"))
        ->type_name("FILE")
        ->group(kOptions);
    groupCommand
        ->add_option("-r,--record", recordPath,
                     Help("把运行记录保存为 JSON 文件", "save the run record as a JSON file"))
        ->type_name("FILE.json")
        ->group(kOptions);
    groupCommand
        ->add_flag("--figures", group.figures,
                   Help("在标准输出写出分组统计", "print the figures of the groups on standard output"))
        ->disable_flag_override()
        ->group(kOptions);

    AddBlindOptions(*groupCommand, group.blinding, kOptions);
    AddLabelOptions(*groupCommand, group.labels, kOptions);

    // The names --key and --threads appear on both commands, but options belong to their
    // subcommand, so each has a variable of its own.
    std::string recordToVerify;
    CLI::App* verifyCommand =
        app.add_subcommand("verify", Help("核对运行记录：按记录重算并比较", "verify a run record by running it again"));
    verifyCommand->group("命令");
    verifyCommand->set_help_flag("-h,--help", Help("显示本说明", "show this help"))->group(kOptions);
    verifyCommand->add_option("RECORD", recordToVerify, Help("运行记录文件（JSON）", "the run record file (JSON)"))
        ->required()
        ->type_name("");
    std::optional<std::string> keyToVerify;
    AddVerifyKeyOption(*verifyCommand, keyToVerify, kOptions);
    run_record::SearchVerifying searchCheck;
    std::optional<std::string> verifyThreadsText;
    verifyCommand
        ->add_flag("--full", searchCheck.wholeSearch,
                   Help("最佳尝试搜索的记录：重算全部尝试（默认只重算最佳的一次）",
                        "a search's record: make every attempt again (default: the chosen one only)"))
        ->disable_flag_override()
        ->group(kOptions);
    verifyCommand
        ->add_option(
            "--threads", verifyThreadsText,
            Help("--full 所用线程数（1–256；默认全部核心）", "threads for --full (1-256; default: every core)"))
        ->type_name("K")
        ->group(kOptions);

    // A misspelt command would otherwise be told as a missing one.
    if (!arguments.empty() && !arguments.front().starts_with('-') && arguments.front() != "group" &&
        arguments.front() != "verify") {
        streams.err << UnknownCommandMessage(arguments.front()) << '\n' << kUsageHint << '\n';
        return kExitUsage;
    }
    // Must come before the parse; otherwise CLI11 would take the word after a bare --blind as its
    // value.
    const std::vector<std::string> given = WithBlindCodingExplicit(arguments);
    // For example, group m.csv -g 4 is handed over as 4, -g, m.csv, group.
    std::vector<std::string> reversed(given.rbegin(), given.rend());  // CLI11 takes them last first
    // Help and version requests also arrive as exceptions, and their types derive from ParseError.
    // They must be caught first, or asking for help would be reported as a usage error.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CLI11 passes help() on to a subcommand that was parsed, so group --help shows the
        // options of group.
        streams.out << app.help();
        return kExitGroups;
    } catch (const CLI::CallForVersion&) {
        streams.out << app.version() << '\n';
        return kExitGroups;
    } catch (const CLI::ParseError& error) {
        streams.err << UsageMessage(error) << '\n' << kUsageHint << '\n';
        return kExitUsage;
    }

    // The argument true collects leftovers from the subcommands too. Since extras are allowed, the
    // parser does not reject them, and without this check a stray word would be ignored silently.
    if (const std::vector<std::string> extras = app.remaining(true); !extras.empty()) {
        streams.err << ExtrasMessage(extras) << '\n' << kUsageHint << '\n';
        return kExitUsage;
    }
    // This branch returns on every path, so nothing below it runs for verify.
    if (verifyCommand->parsed()) {
        if (verifyThreadsText) {
            const std::optional<unsigned> threads = ParseThreads(*verifyThreadsText);
            if (!threads) {
                streams.err << ThreadsRefusal(*verifyThreadsText) << '\n' << kUsageHint << '\n';
                return kExitUsage;
            }
            // Comes after the number has been read, so a malformed value is told before the
            // missing --full.
            if (!searchCheck.wholeSearch) {
                streams.err << "--threads 只用于 --full" << '\n' << kUsageHint << '\n';  // only with --full
                return kExitUsage;
            }
            searchCheck.threads = *threads;
        }
        const int verified = RunVerifyCommand(recordToVerify, searchCheck, streams);
        // The key is compared only once the record itself has been verified; otherwise the status
        // of that verification is returned and the key file is not looked at.
        if (!keyToVerify || verified != kExitGroups) return verified;
        return RunKeyCheck(recordToVerify, *keyToVerify, streams);
    }

    // The total may be absent, which the null pointer stands for and the loop skips; the other two
    // texts are always checked. The limit is counted in characters, not bytes, so Chinese text is
    // not cut short.
    for (const std::string* box : {&group.groupCountText, &group.toleranceText, totalText ? &*totalText : nullptr}) {
        // Every edit box of the window takes texts of up to this many characters.
        if (box != nullptr && CharacterCount(*box) > limits::kMaxCellChars) {
            streams.err << limits::kMsgTextTooLong << '\n';
            return kExitUsage;
        }
    }
    if (seedText) {
        // ParseSeed returns no value for a text it refuses. Because this runs only when --seed was
        // given, an empty seed at this point means a refusal and not a missing option.
        group.design.seed = ParseSeed(*seedText);
        if (!group.design.seed) {
            // the seed is a whole number 0 .. 4294967295 or random
            streams.err << "--seed 须为 0 到 4294967295 之间的整数，或 random：“" << *seedText << "”\n"
                        << kUsageHint << '\n';
            return kExitUsage;
        }
    }
    // The number is checked first, then the need for --best-of; group.threads keeps its initial
    // value unless both pass.
    if (threadsText) {
        const std::optional<unsigned> threads = ParseThreads(*threadsText);
        if (!threads) {
            streams.err << ThreadsRefusal(*threadsText) << '\n' << kUsageHint << '\n';
            return kExitUsage;
        }
        if (!bestOfText) {
            streams.err << "--threads 只用于 --best-of" << '\n' << kUsageHint << '\n';  // only with --best-of
            return kExitUsage;
        }
        group.threads = *threads;
    }
    if (bestOfText) {
        // Refused before anything is read or dealt, as the window refuses it.
        if (!core::ReadSearchAttempts(*bestOfText)) {
            streams.err << core::kMsgSearchAttemptsRefused << '\n' << kUsageHint << '\n';
            return kExitUsage;
        }
        // The text is stored, not the number that was read, since the search takes the attempts as
        // text. The rule is set to every pair even when --every-pair was not given.
        group.bestOf = bestOfText;
        group.rule = core::BalanceRule::kEveryPair;
    }
    group.totalText = totalText;
    group.outPath = outPath;
    group.recordPath = recordPath;
    // The condition protects the rule set above: with --best-of and no --every-pair, an
    // unconditional assignment would put it back to neighbouring groups.
    if (!group.bestOf) group.rule = everyPair ? core::BalanceRule::kEveryPair : core::BalanceRule::kNeighbouringGroups;
    // The local time is taken once, before the command runs, so it marks the start of the run and
    // not its end.
    group.context.dateTime = run_record::LocalDateTimeText(std::chrono::system_clock::now());
    group.context.programVersion = GROUPING_VERSION;
    // A fixed 1, because one call of this function makes at most one group run.
    group.context.runNumber = 1;
    return RunGroupCommand(group, streams, random);
}

}  // namespace grouping_cli
