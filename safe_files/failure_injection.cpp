/*
 * Keeps one injector for the whole process, which InjectedFailure asks; a scope swaps its own in
 * and puts the previous one back, so nested scopes must end in reverse order.
 */
#include "safe_files/failure_injection.h"

#include <utility>

namespace safe_files {
namespace {

FailureInjector& Installed() {
    static FailureInjector injector;
    return injector;
}

}  // namespace

ScopedFailureInjector::ScopedFailureInjector(FailureInjector injector)
    : previous_(std::exchange(Installed(), std::move(injector))) {}

ScopedFailureInjector::~ScopedFailureInjector() { Installed() = std::move(previous_); }

int InjectedFailure(SaveStep step) {
    const FailureInjector& injector = Installed();
    return injector ? injector(step) : 0;
}

}  // namespace safe_files
