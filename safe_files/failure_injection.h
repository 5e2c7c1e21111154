#pragma once

#include <functional>

namespace safe_files {

// The steps of a save that can fail, in their order.
enum class SaveStep {
    kCreate,  // creating the new file beside the target
    kWrite,   // each write of the content (by this library; a library writing by name is not seen)
    kSync,    // flushing the new file to the disk
    kRename,  // putting the new file in the target's place
};

// Asked before each step: 0 lets it run, an errno makes it fail with that
// error as the system would. For tests, which show that every failure leaves
// the old file as it was and nothing else behind.
using FailureInjector = std::function<int(SaveStep step)>;

// Installs an injector for every save in the process for as long as it lives
// (one at a time, not for saves on several threads at once).
class ScopedFailureInjector {
public:
    explicit ScopedFailureInjector(FailureInjector injector);
    ScopedFailureInjector(const ScopedFailureInjector&) = delete;
    ScopedFailureInjector& operator=(const ScopedFailureInjector&) = delete;
    ~ScopedFailureInjector();

private:
    FailureInjector previous_;
};

// The error injected for this step, 0 when none.
int InjectedFailure(SaveStep step);

}  // namespace safe_files
