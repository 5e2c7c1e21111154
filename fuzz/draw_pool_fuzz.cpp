// Fuzz target: the draw pool against a plain list from which the k-th entry is
// erased. The input chooses the pool's size (up to 6000 subjects, or just
// around the 32767 subjects where the pool changes its tree) and then the draws: every
// take must return the roster row the list holds in that slot, the size must
// follow, and a reset must bring the whole roster back in order.
//
// Input: two bytes choose the size (PoolSize); then one operation per byte (two for a
// draw): below F0, the byte and the next one give the slot; F0-F7 takes the
// last slot, F8-FB the first, FC-FF resets. Left-over subjects are then taken
// from the end: all of them up to 6000 subjects, 1024 of a larger pool.

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "core/draw_pool.h"
#include "fuzz/fuzz_check.h"

namespace {

class Mirror {
public:
    explicit Mirror(std::uint32_t count) : count_(count) { Reset(); }

    void Reset() {
        rows_.resize(count_);
        std::iota(rows_.begin(), rows_.end(), 1u);
    }
    std::uint32_t Remaining() const { return static_cast<std::uint32_t>(rows_.size()); }
    std::uint32_t Take(std::uint32_t slot) {
        const std::uint32_t row = rows_[slot - 1];
        rows_.erase(rows_.begin() + (slot - 1));
        return row;
    }

private:
    std::uint32_t count_;
    std::vector<std::uint32_t> rows_;
};

// Half the inputs get up to 256 subjects (four blocks), which run fast; most
// others up to 6000; one in 32 lands on either side of the change of tree at
// 32767 subjects (the larger tree's takes cost most of the target's time).
constexpr std::uint32_t kLargestDrained = 6000;
constexpr std::uint32_t kLargeDrain = 1024;

std::uint32_t PoolSize(std::uint32_t raw) {
    if (raw < 0x8000) return raw % 257;
    if (raw < 0xF800) return (raw - 0x8000) % 6001;
    return 32700 + (raw & 0xFF);
}

void TakeAndCompare(core::DrawPool& pool, Mirror& mirror, std::uint32_t slot, std::uint32_t count) {
    const std::uint32_t expected = mirror.Take(slot);
    const std::uint32_t taken = pool.Take(slot);
    FUZZ_REQUIRE(taken == expected, "pool of " + std::to_string(count) + ": slot " + std::to_string(slot) +
                                        " gave row " + std::to_string(taken) + ", the list holds " +
                                        std::to_string(expected));
    FUZZ_REQUIRE(pool.Size() == mirror.Remaining() + 1, "pool of " + std::to_string(count) + ": size " +
                                                            std::to_string(pool.Size()) + " after a take, expected " +
                                                            std::to_string(mirror.Remaining() + 1));
}

// TakeAllAsWords carries its instructions' target, and so must its caller.
template <class DrawSlot, class Place>
[[gnu::target(CORE_RANK_WORDS_TARGET)]] void TakeAllAsWords(core::DrawPool& pool, DrawSlot&& drawSlot, Place&& place) {
    pool.TakeAllAsWords(drawSlot, place);
}

// Resets the pool and takes it all at once, the input's bytes (cycled) choosing the slots.
void TakeAllAndCompare(core::DrawPool& pool, Mirror& mirror, const std::uint8_t* data, std::size_t size,
                       std::uint32_t count, bool asWords) {
    pool.Reset();
    mirror.Reset();
    std::size_t next = 2;
    std::uint32_t slot = 0;
    const std::string how = asWords ? " taken all at once from bit words" : " taken all at once";
    auto drawSlot = [&](std::uint32_t poolSize) {
        FUZZ_REQUIRE(poolSize == mirror.Remaining() + 1,
                     "pool of " + std::to_string(count) + how + ": offers size " + std::to_string(poolSize));
        const std::uint32_t raw = next < size ? data[next] << 8 | data[(next + 1) % size] : 0;
        next = next + 2 < size ? next + 2 : 2;
        slot = 1 + raw % (poolSize - 1);
        return slot;
    };
    auto place = [&](std::uint32_t row) {
        const std::uint32_t expected = mirror.Take(slot);
        FUZZ_REQUIRE(row == expected, "pool of " + std::to_string(count) + how + ": slot " + std::to_string(slot) +
                                          " gave row " + std::to_string(row) + ", the list holds " +
                                          std::to_string(expected));
    };
    if (asWords) {
        TakeAllAsWords(pool, drawSlot, place);
    } else {
        pool.TakeAll(drawSlot, place);
    }
    FUZZ_REQUIRE(pool.Size() == 1, "a pool of " + std::to_string(count) + how + " is not empty");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint32_t count = PoolSize(data[0] | static_cast<std::uint32_t>(data[1]) << 8);
    core::DrawPool pool(count);
    pool.Reset();
    Mirror mirror(count);
    FUZZ_REQUIRE(pool.Size() == count + 1,
                 "a fresh pool of " + std::to_string(count) + " has size " + std::to_string(pool.Size()));

    for (std::size_t i = 2; i < size; ++i) {
        const std::uint8_t op = data[i];
        if (op >= 0xFC) {
            pool.Reset();
            mirror.Reset();
            FUZZ_REQUIRE(pool.Size() == count + 1, "pool of " + std::to_string(count) + " not whole after a reset");
            continue;
        }
        if (mirror.Remaining() == 0) {
            FUZZ_REQUIRE(pool.Size() == 1,
                         "an empty pool of " + std::to_string(count) + " holds more than the reserved slot");
            if (op < 0xF0) ++i;
            continue;
        }
        std::uint32_t slot;
        if (op >= 0xF8) {
            slot = 1;
        } else if (op >= 0xF0) {
            slot = mirror.Remaining();
        } else {
            const std::uint32_t low = i + 1 < size ? data[++i] : 0;
            slot = 1 + (static_cast<std::uint32_t>(op) << 8 | low) % mirror.Remaining();
        }
        TakeAndCompare(pool, mirror, slot, count);
    }
    // Small pools are drained to the reserved slot. The large tree's takes are
    // slow under the fuzzer's instrumentation, so a large pool gives up to
    // kLargeDrain more from its end and is then reset and taken from both ends.
    if (count <= kLargestDrained) {
        while (mirror.Remaining() > 0) TakeAndCompare(pool, mirror, mirror.Remaining(), count);
        FUZZ_REQUIRE(pool.Size() == 1,
                     "a drained pool of " + std::to_string(count) + " holds more than the reserved slot");
        // Then whole again and taken all at once, the input's bytes (cycled)
        // choosing the slots.
        TakeAllAndCompare(pool, mirror, data, size, count, false);
        // And where the processor has what it needs, taken all at once from bit words.
        if (core::DrawPool::TakesWholePoolsAsWords(count)) TakeAllAndCompare(pool, mirror, data, size, count, true);
    } else {
        for (std::uint32_t n = 0; n < kLargeDrain && mirror.Remaining() > 0; ++n) {
            TakeAndCompare(pool, mirror, mirror.Remaining(), count);
        }
        pool.Reset();
        mirror.Reset();
        TakeAndCompare(pool, mirror, mirror.Remaining(), count);
        TakeAndCompare(pool, mirror, 1, count);
    }
    return 0;
}
