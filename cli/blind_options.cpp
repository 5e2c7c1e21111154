/*
 * Turns the option texts into a treatment plan and checked output settings, or throws
 * BlindOptionError with a sentence for the user. PlanFromOptions starts from the design file's
 * plan, lays the given options over it, and then checks the merged result, so a rule applies alike
 * whether the blinding came from the design or the command line. The other two readers each handle
 * one option and treat a missing one as a default.
 */
#include "cli/blind_options.h"

#include "core/number_text.h"

namespace grouping_cli {

namespace {

// Changes ASCII letters alone, without the locale; the bytes of Chinese characters in UTF-8 lie
// outside A to Z and pass unchanged.
std::string Lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The path must be longer than the ending: key.CSV passes for .csv, a bare .csv does not.
bool EndsWith(const std::string& path, const char* ending) {
    const std::string lower = Lowercase(path);
    const std::string suffix(ending);
    return lower.size() > suffix.size() && lower.ends_with(suffix);
}

void CheckTableFile(const std::optional<std::string>& path, const char* option) {
    if (path && !EndsWith(*path, ".csv") && !EndsWith(*path, ".xlsx")) {
        // "the name after --key must end in .csv or .xlsx"
        throw BlindOptionError(std::string(option) + " 的文件名须以 .csv 或 .xlsx 结尾：“" + *path + "”");
    }
}

}  // namespace

// Scans bytes and cuts at either comma. Empty pieces are kept, so A,,B yields three entries and an
// empty text yields one; the number of entries is the number of commas plus one.
std::vector<std::string> SplitTreatments(const std::string& text) {
    static const std::string kWideComma = "，";
    std::vector<std::string> names;
    std::string current;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ',') {
            names.push_back(core::TrimBlanks(current));
            current.clear();
            ++i;
        } else if (text.compare(i, kWideComma.size(), kWideComma) == 0) {
            names.push_back(core::TrimBlanks(current));
            current.clear();
            // The full-width comma takes several bytes in UTF-8 and has to be skipped whole, or
            // its remaining bytes would start the next name.
            i += kWideComma.size();
        } else {
            current += text[i++];
        }
    }
    // No comma follows the last name, so it is added here.
    names.push_back(core::TrimBlanks(current));
    return names;
}

core::TreatmentPlan PlanFromOptions(const BlindOptions& options, const core::TreatmentPlan& fromDesign) {
    core::TreatmentPlan plan = fromDesign;
    if (options.treatments) plan.treatments = SplitTreatments(*options.treatments);
    if (options.blind) {
        const std::string kind = Lowercase(*options.blind);
        if (kind.empty() || kind == "letters")
            plan.coding = core::BlindCoding::kLetters;
        else if (kind == "digits")
            plan.coding = core::BlindCoding::kDigits;
        else  // "--blind takes letters or digits"
            throw BlindOptionError("--blind 的值须为 letters（字母）或 digits（三位数）：“" + *options.blind + "”");
    }
    if (options.study) plan.study.name = *options.study;
    // Asked of the merged plan: a blinded design file allows these options without --blind, and by
    // the next check also demands --key.
    if (!plan.IsBlinded() && (options.keyPath || options.codedListPath || options.codedListOrder)) {
        // "--key, --coded-list and --coded-list-order need blinding (--blind)"
        throw BlindOptionError("--key、--coded-list 和 --coded-list-order 只用于盲法编码（--blind）");
    }
    if (plan.IsBlinded() && !options.keyPath) {
        // The key holds the only copy of which code is which treatment.
        throw BlindOptionError("使用盲法编码时须用 --key 指定保存钥匙的文件（钥匙只此一份）");
    }
    CheckTableFile(options.keyPath, "--key");
    CheckTableFile(options.codedListPath, "--coded-list");
    if (options.keyPath && options.codedListPath && *options.keyPath == *options.codedListPath) {
        // "the key and the coded list must go to different files"
        throw BlindOptionError("钥匙和编码名单须保存为不同的文件");
    }
    return plan;
}

// No value means that no methods paragraph was asked for, which differs from a language that
// cannot be read.
std::optional<run_record::MethodsLanguage> MethodsLanguageOf(const BlindOptions& options) {
    if (!options.methods) return std::nullopt;
    const std::string language = Lowercase(*options.methods);
    if (language == "zh") return run_record::MethodsLanguage::kChinese;
    if (language == "en") return run_record::MethodsLanguage::kEnglish;
    throw BlindOptionError("--methods 的值须为 zh（中文）或 en（英文）：“" + *options.methods + "”");  // zh or en
}

run_record::CodedListOrder CodedListOrderOf(const BlindOptions& options) {
    if (!options.codedListOrder || Lowercase(*options.codedListOrder) == "id") return run_record::CodedListOrder::kById;
    if (Lowercase(*options.codedListOrder) == "code") return run_record::CodedListOrder::kByCode;
    // "--coded-list-order takes id or code"
    throw BlindOptionError("--coded-list-order 的值须为 id（按编号）或 code（按编码）：“" + *options.codedListOrder +
                           "”");
}

}  // namespace grouping_cli
