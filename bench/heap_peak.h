#pragma once

// The bytes the program holds on the heap, now and at the most since the peak
// was last reset. Linking heap_peak.cpp replaces the global operator new and
// delete to count them (by the sizes malloc really handed out).

namespace bench {

long long HeapNow();
long long HeapPeak();
// Starts a new peak from what is held now; returns what is held now.
long long ResetHeapPeak();

}  // namespace bench
