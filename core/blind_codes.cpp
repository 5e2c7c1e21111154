/*
 * Fills a pool of candidate codes, then draws one per group without replacement from a locally
 * seeded generator, so equal coding, group count and seed reproduce the same assignment. Looking a
 * code up again is a linear scan of that assignment.
 */
#include "core/blind_codes.h"

#include <stdexcept>

#include "core/random_source.h"

namespace core {

namespace {

constexpr std::int32_t kFirstDigitCode = 100;

std::vector<std::string> CodePool(BlindCoding coding, std::int32_t groupCount) {
    std::vector<std::string> pool;
    if (coding == BlindCoding::kLetters) {
        for (std::int32_t i = 0; i < groupCount; ++i) pool.emplace_back(1, static_cast<char>('A' + i));
    } else {
        // The digit pool is filled whole whatever groupCount is, because its size sets the range
        // of each draw.
        const std::int32_t count = CodeCapacity(BlindCoding::kDigits);
        pool.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) pool.push_back(std::to_string(kFirstDigitCode + i));
    }
    return pool;
}

}  // namespace

std::int32_t CodeAssignment::GroupOf(const std::string& code) const {
    for (std::size_t g = 0; g < codeOfGroup.size(); ++g) {
        if (codeOfGroup[g] == code) return static_cast<std::int32_t>(g + 1);
    }
    return 0;
}

CodeAssignment AssignCodes(BlindCoding coding, std::int32_t groupCount, std::uint32_t seedAtEnd) {
    if (coding == BlindCoding::kNone) throw std::invalid_argument("codes: no coding chosen");
    // This bound also keeps the pool from running empty before the last group draws.
    if (groupCount < 1 || groupCount > CodeCapacity(coding)) throw std::invalid_argument("codes: too many groups");
    CodeAssignment codes;
    codes.coding = coding;
    codes.drawSeed = seedAtEnd;
    std::vector<std::string> pool = CodePool(coding, groupCount);
    RandomSource random(seedAtEnd);
    codes.codeOfGroup.reserve(static_cast<std::size_t>(groupCount));
    for (std::int32_t g = 0; g < groupCount; ++g) {
        const std::uint32_t k = random.Below(static_cast<std::uint32_t>(pool.size()));
        codes.codeOfGroup.push_back(std::move(pool[k]));
        // Erasing keeps the remaining order, which later indexes depend on: from A, B, C, draws 1,
        // 1, 0 give B, C, A.
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return codes;
}

}  // namespace core
