#include "core/run_prelude.h"

#include <algorithm>
#include <limits>

#include "core/design_run.h"
#include "core/number_text.h"
#include "core/run_error.h"
#include "core/run_messages.h"

namespace core {

namespace {

// Group sums are one double each; counts whose sums would need 2^31 bytes or
// more are refused like an out-of-range index.
constexpr std::int32_t kGroupCountLimit = 268435456;

}  // namespace

std::optional<RunPrelude> StartRun(const std::string& toleranceText, const std::string& totalText,
                                   const std::string& groupCountText, const Design* design, WeightReading weights,
                                   ResultTable& table, const RunSinks& sinks) {
    RunPrelude prelude;
    prelude.designed = design != nullptr && !design->IsPlain();
    prelude.tolerance = ParseReal(toleranceText).value;
    if (prelude.designed) prelude.measureTolerances = ReadMeasureTolerances(*design);
    prelude.weights =
        prelude.designed && design->weights == WeightReading::kDecimal ? WeightReading::kDecimal : weights;
    prelude.total = ParseInteger(totalText).value;
    prelude.groupCount = ParseInteger(groupCountText).value;

    if (prelude.groupCount < 0 || prelude.groupCount >= kGroupCountLimit) throw RunError(kRangeCheckError);
    if (prelude.groupCount == 0) {
        sinks.message(kMsgEnterGroupCount);
        return std::nullopt;
    }
    if (prelude.total % prelude.groupCount != 0) {
        sinks.message(kMsgTotalNotMultiple);
        return std::nullopt;
    }
    // A negative total gives the one column a grid keeps at least; total
    // 2147483647 in one group saturates instead of wrapping to a negative count.
    const std::int64_t columns = std::int64_t{prelude.total / prelude.groupCount} + 1;
    table.SetColCount(
        static_cast<std::int32_t>(std::clamp<std::int64_t>(columns, 1, std::numeric_limits<std::int32_t>::max())));
    return prelude;
}

}  // namespace core
