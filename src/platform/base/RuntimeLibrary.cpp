/*
 * Wraps the dl calls around one handle; while it is null, lookups give null and closing does
 * nothing.
 */
#include "platform/base/RuntimeLibrary.h"

#include <dlfcn.h>

namespace eng {

RuntimeLibrary RuntimeLibrary::Open(const char* name, bool global, std::string& failure) {
    RuntimeLibrary lib;
    lib.name_ = name;
    lib.handle_ = ::dlopen(name, RTLD_NOW | (global ? RTLD_GLOBAL : RTLD_LOCAL));
    if (!lib.handle_) {
        // dlerror clears its message once read, so the pointer is kept rather than asked for
        // twice.
        const char* why = ::dlerror();
        failure = lib.name_ + " cannot be loaded: " + (why ? why : "unknown error");
    }
    return lib;
}

void* RuntimeLibrary::Find(const char* symbol) const { return handle_ ? ::dlsym(handle_, symbol) : nullptr; }

void RuntimeLibrary::Close() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
}

}  // namespace eng
