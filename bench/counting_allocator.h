#pragma once

namespace bench {

// Number of allocations made through operator new since the program started.
// Linking counting_allocator.cpp replaces the global operator new to count them.
long long AllocationCount();

}  // namespace bench
