#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/design.h"

namespace grouping_cli {

// The design as the command line's options give it.
struct DesignOptions {
    std::optional<std::string> designPath;  // --design FILE: a design file the options below override
    std::vector<std::string> strata;        // --stratify COLUMN, in the order given
    std::vector<std::string> measures;      // --measure COLUMN=TOLERANCE
    bool withinStrata = false;              // --within-strata
    bool decimalWeights = false;            // --decimal-weights
    std::optional<core::SeedChoice> seed;   // --seed N|random
};

// An option that names no column of the roster, or names one twice. what()
// is a Chinese sentence naming the column.
class DesignOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --seed: a whole number 0 .. 4294967295 (typed) or "random" (from the
// operating system at the run); nothing for any other text.
std::optional<core::SeedChoice> ParseSeed(const std::string& text);

// The design of a roster whose columns after 编号 and 体重 have these
// headings (as read; a blank one is named "第N列", N its column): one
// design column a further column, a note unless the design file or an
// option gives it a role. A column is named by its trimmed heading; every
// column of the design file must be one of the roster's. An option's role
// replaces the file's for its column; --within-strata, --decimal-weights
// and --seed replace the file's choices. A measure given by an option is
// read as a decimal number with the tolerance text given, read as the
// tolerance box's text. Throws DesignOptionError.
core::Design DesignFromOptions(const DesignOptions& options, const std::vector<std::string>& otherHeadings,
                               const core::Design* designFile = nullptr);

// How a further column is named: its trimmed heading, or "第N列".
std::string OtherColumnName(const std::vector<std::string>& otherHeadings, std::size_t index);

}  // namespace grouping_cli
