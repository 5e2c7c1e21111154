/*
 * Opens a shared library on the first lookup and finds functions in it by name, both under one
 * mutex, so threads arriving together share a single handle.
 */
#include "deferred_libraries/deferred_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace deferred_libraries {

namespace {

std::string LastLoaderError() {
    const char* text = ::dlerror();
    return text != nullptr ? std::string(text) : std::string("unknown reason");
}

}  // namespace

void* DeferredLibrary::Address(const char* name) {
    const std::lock_guard lock(mutex_);
    if (handle_ == nullptr) {
        // Local: its symbols resolve nothing for libraries opened later.
        handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            throw std::runtime_error("无法载入程序库" + std::string(soname_) + "（" + LastLoaderError() +
                                     "），请重新安装本程序");
        }
    }
    ::dlerror();
    // dlerror was called just before to discard any older error, so a failure reported below is
    // this lookup's own.
    void* address = ::dlsym(handle_, name);
    if (address == nullptr) {
        throw std::runtime_error("程序库" + std::string(soname_) + "中没有" + name + "（" + LastLoaderError() +
                                 "），请重新安装本程序");
    }
    return address;
}

}  // namespace deferred_libraries
