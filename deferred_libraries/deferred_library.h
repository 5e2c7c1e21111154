#pragma once

#include <cstring>
#include <mutex>
#include <string>

namespace deferred_libraries {

// A shared library the program opens the first time one of its functions is
// called, instead of when it starts: the window paints sooner and the
// libraries of commands never used are never mapped.
class DeferredLibrary {
public:
    // `soname` as the library's package installs it ("libcrypto.so.3"): the
    // same major version the program was built against.
    explicit DeferredLibrary(const char* soname) : soname_(soname) {}
    DeferredLibrary(const DeferredLibrary&) = delete;
    DeferredLibrary& operator=(const DeferredLibrary&) = delete;

    // The library's function `name`, as a pointer of type Function. Opens the
    // library on the first call (safe from several threads). Throws
    // std::runtime_error naming the library and the reason when it cannot be
    // opened or lacks the function; a later call tries again.
    template <class Function>
    Function Resolve(const char* name) {
        void* address = Address(name);
        Function function = nullptr;
        static_assert(sizeof function == sizeof address);
        std::memcpy(&function, &address, sizeof function);
        return function;
    }

private:
    void* Address(const char* name);

    const char* soname_;
    std::mutex mutex_;
    void* handle_ = nullptr;
};

// Calls the library's function that the entry point `Self` stands for: the
// function looked up once, on the first call, and kept.
template <auto Self, class... Arguments>
decltype(auto) CallDeferred(DeferredLibrary& library, const char* name, Arguments... arguments) {
    static const auto function = library.Resolve<decltype(Self)>(name);
    return function(arguments...);
}

}  // namespace deferred_libraries

// The body of an entry point that stands in for the library's own function of
// the same name and signature (declared by the library's header).
#define DEFERRED_CALL(library, name, ...) \
    ::deferred_libraries::CallDeferred<&::name>(library, #name __VA_OPT__(, ) __VA_ARGS__)
