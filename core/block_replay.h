#pragma once

// Blocks of a search's attempts handed to the threads that deal them, each
// with the seed it starts at (used by core/best_of_search.cpp).
//
// A block's start is found by replaying the draws of every attempt before it
// (core/draw_replay.h), one block after the other: that replay is the
// search's only serial part. So it runs ahead of the dealing: a thread that
// asks for a block while fewer than one block per thread is ready replays
// the next ones first, without the lock, while the others deal the ready
// ones. Blocks are handed out in order, so when a block's attempt raises an
// error every earlier block is already being dealt. Blocks grow smaller
// towards the end, so the threads finish together.

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "core/draw_replay.h"

namespace core {

class BlockReplay {
public:
    struct Block {
        std::uint32_t first = 0;  // the block's first attempt, from 0
        std::uint32_t count = 0;
        std::uint32_t seed = 0;  // the seed its first attempt starts at
    };

    // `threads` == 1: one thread deals every block, so a block starts where
    // the one before it was dealt to (Dealt) and no draw is replayed.
    BlockReplay(std::uint32_t seed, std::uint32_t attempts, std::uint32_t subjects, unsigned threads,
                const std::vector<std::uint32_t>& poolSizes)
        : skipper_(threads == 1 ? std::vector<std::uint32_t>{} : poolSizes),
          attempts_(attempts),
          carveSeed_(seed),
          chained_(threads == 1),
          depth_(threads),
          largest_(std::clamp<std::uint32_t>((1u << 19) / std::max<std::uint32_t>(subjects, 1), 8, 4096)),
          // Short searches still get a few blocks per thread.
          smallest_(std::max<std::uint32_t>(1, std::min<std::uint32_t>(largest_ / 16, attempts / (8 * threads)))),
          spread_(4 * threads) {}

    // The next block to deal, in order; nothing once every block is handed
    // out or once `stopped()` or Stop(). May first replay blocks ahead.
    template <class Stopped>
    std::optional<Block> Next(const Stopped& stopped) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (stop_ || stopped()) return std::nullopt;
            const bool moreToCarve = carved_ < attempts_;
            if (chained_) {
                if (!moreToCarve) return std::nullopt;
                return Carve();
            }
            if (moreToCarve && !replaying_ && ready_.size() < depth_) {
                const Block block = Carve();
                ready_.push_back(block);
                changed_.notify_all();
                if (carved_ < attempts_) {  // the next block's start: this block's draws replayed
                    replaying_ = true;
                    lock.unlock();
                    const std::uint32_t after = skipper_.Skip(block.seed, block.count);
                    lock.lock();
                    carveSeed_ = after;
                    replaying_ = false;
                    changed_.notify_all();
                }
                continue;
            }
            if (!ready_.empty()) {
                const Block block = ready_.front();
                ready_.pop_front();
                return block;
            }
            if (!moreToCarve) return std::nullopt;
            changed_.wait(lock);  // until the replaying thread has the next block
        }
    }

    // A block dealt to its end, with the seed after it.
    void Dealt(const Block& block, std::uint32_t seedAfter) {
        std::lock_guard lock(mutex_);
        if (chained_) carveSeed_ = seedAfter;
        if (block.first + block.count == attempts_) seedAfterAll_ = seedAfter;
    }

    // No block is handed out any more; threads waiting for one get nothing.
    void Stop() {
        std::lock_guard lock(mutex_);
        stop_ = true;
        changed_.notify_all();
    }

    // Once the last block has been dealt to its end.
    std::uint32_t SeedAfterAll() const {
        std::lock_guard lock(mutex_);
        return seedAfterAll_;
    }

private:
    // Under the lock: the next block, from the attempts not yet in one.
    Block Carve() {
        const std::uint32_t left = attempts_ - carved_;
        const std::uint32_t size = chained_ ? largest_ : std::clamp(left / spread_, smallest_, largest_);
        const Block block{carved_, std::min(size, left), carveSeed_};
        carved_ += block.count;
        return block;
    }

    const AttemptSkipper skipper_;
    const std::uint32_t attempts_;
    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable changed_;
    std::uint32_t carved_ = 0;  // attempts in blocks so far
    std::uint32_t carveSeed_;   // the seed at attempt carved_, unless replaying_
    bool replaying_ = false;    // a thread is finding carveSeed_
    std::deque<Block> ready_;   // carved, not yet handed out
    bool stop_ = false;
    std::uint32_t seedAfterAll_ = 0;
    const bool chained_;
    const std::size_t depth_;       // blocks kept ready: one per thread
    const std::uint32_t largest_;   // about a millisecond of dealing
    const std::uint32_t smallest_;  // the last blocks'
    const std::uint32_t spread_;    // a block is at most 1 / spread_ of what is left
};

}  // namespace core
