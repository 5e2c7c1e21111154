#pragma once

// The treatment plan as the command line gives it (--treatments, --blind,
// --study) over a design file's, and the outputs that go with it (--key,
// --coded-list, --coded-list-order, --methods).

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/treatment_plan.h"
#include "run_record/coded_list.h"
#include "run_record/methods_text.h"

namespace grouping_cli {

struct BlindOptions {
    std::optional<std::string> treatments;      // --treatments NAME,NAME,…
    std::optional<std::string> blind;           // --blind [letters|digits]: "" for the option alone
    std::optional<std::string> study;           // --study TEXT: the study's name or number
    std::optional<std::string> keyPath;         // --key FILE (.csv or .xlsx)
    std::optional<std::string> codedListPath;   // --coded-list FILE (.csv or .xlsx)
    std::optional<std::string> codedListOrder;  // --coded-list-order id|code
    std::optional<std::string> methods;         // --methods zh|en
};

// A plan option that cannot be used; what() is a Chinese sentence.
class BlindOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --treatments split at commas (ASCII "," and full-width "，"), each name trimmed.
std::vector<std::string> SplitTreatments(const std::string& text);

// The plan: the design file's (or none), the options replacing its parts.
// Throws BlindOptionError for a --blind value other than letters or digits,
// --key or --coded-list without blinding, blinding without --key, a file
// name of another ending, the key and the list in one file.
core::TreatmentPlan PlanFromOptions(const BlindOptions& options, const core::TreatmentPlan& fromDesign);

// --methods and --coded-list-order, checked (BlindOptionError).
std::optional<run_record::MethodsLanguage> MethodsLanguageOf(const BlindOptions& options);
run_record::CodedListOrder CodedListOrderOf(const BlindOptions& options);

}  // namespace grouping_cli
