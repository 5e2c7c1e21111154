#pragma once

#include <string>

#include "core/grouping_run.h"
#include "core/random_source.h"

namespace testing_support {

// The grouping run carried out naively, step by step, kept only as a
// yardstick for the benchmarks: roster cells read whenever they are needed, a
// text search of the roster for every draw, a pool of ID texts shifted one
// slot at a time, every placement written to the result table in every
// attempt. Same inputs, outputs and errors as core::GroupingRun;
// the equivalence test holds the two together.
void StepByStepGroupingRun(const std::string& toleranceText, const std::string& totalText,
                           const std::string& groupCountText, const core::Roster& roster, core::ResultTable& result,
                           const core::RunSinks& sinks, core::RandomSource& random);

// The same, counting each weight as `weights` says (core::RunOptions::weights).
void StepByStepGroupingRunCounting(const std::string& toleranceText, const std::string& totalText,
                                   const std::string& groupCountText, const core::Roster& roster,
                                   core::ResultTable& result, const core::RunSinks& sinks, core::RandomSource& random,
                                   core::WeightReading weights);

}  // namespace testing_support
