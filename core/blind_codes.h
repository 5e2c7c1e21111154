#pragma once

// The codes of a blinded allocation, drawn after the allocation from the
// run's random source where the run left it, so that the allocation is the
// run's own and the codes follow from the run's record alone:
//
// - The pool: for letters the first G capital letters in order (A, B, …);
//   for digits the numbers 100, 101, …, 999 in order.
// - A RandomSource is started at the run's seed at its end (seedAtEnd). For
//   group g = 1, 2, …, G in turn, k = Below(size of the pool) picks the pool's
//   entry at index k (from 0); that entry becomes group g's code and leaves
//   the pool, the entries after it closing the gap.
// - The process-wide sequence is not advanced: the next run starts where it
//   would without codes.

#include <cstdint>
#include <string>
#include <vector>

#include "core/treatment_plan.h"

namespace core {

struct CodeAssignment {
    BlindCoding coding = BlindCoding::kNone;
    std::uint32_t drawSeed = 0;            // the seed the draw started from: the run's seedAtEnd
    std::vector<std::string> codeOfGroup;  // codeOfGroup[g - 1] is group g's code

    // Group from 1 with this code, or 0 when no group has it.
    std::int32_t GroupOf(const std::string& code) const;
    bool operator==(const CodeAssignment&) const = default;
};

// The codes of `groupCount` groups drawn as above. Throws
// std::invalid_argument for kNone, or more groups than CodeCapacity (a plan
// that TreatmentPlanRefusal accepts never has them).
CodeAssignment AssignCodes(BlindCoding coding, std::int32_t groupCount, std::uint32_t seedAtEnd);

}  // namespace core
