#pragma once

// The methods paragraph of a paper, written from a run's record: subjects and
// groups, the method, strata and measures, attempts, the seed and its
// source, the program and its version, the balance achieved (mean ± SD of
// each group for each measure), and the blinding when used.

#include <cstdint>
#include <optional>
#include <string>

#include "run_record/recorded_run.h"

namespace run_record {

enum class MethodsLanguage : std::uint8_t { kChinese, kEnglish };

// What the paragraph says of the method beyond the record's own members.
struct MethodsOptions {
    // The record of a best-of-N search: N, the attempts compared. Nothing
    // for a run that stopped at the first attempt within the tolerance.
    std::optional<std::int32_t> bestOfAttempts;
};

// One paragraph, UTF-8, without a line break.
std::string MethodsParagraph(const RunRecord& record, MethodsLanguage language, const MethodsOptions& options = {});

}  // namespace run_record
