// In a file of its own: the compiler must not see malloc and free paired with
// new and delete.

#include "bench/heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Keeps a running total of heap bytes and its highest value by sending the replaced operator new
// and delete through Allocate and Release. Both count malloc_usable_size, so a block takes off on
// release just what it added.
std::atomic<long long> heapNow{0};
std::atomic<long long> heapPeak{0};

void* Allocate(std::size_t size) {
    // malloc(0) may return null, which the next line would take for a failure.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    const long long now = heapNow += static_cast<long long>(malloc_usable_size(p));
    long long peak = heapPeak.load();
    // A failed exchange reloads peak, so the loop ends once another thread has recorded a peak at
    // least as high as now.
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {}
    return p;
}
void Release(void* p) {
    if (p == nullptr) return;
    heapNow -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

namespace bench {
long long HeapNow() { return heapNow.load(); }
long long HeapPeak() { return heapPeak.load(); }
long long ResetHeapPeak() {
    const long long now = heapNow.load();
    heapPeak = now;
    return now;
}
}  // namespace bench

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
