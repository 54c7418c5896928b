#include "platform/audio/AlsaMessages.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {

namespace {

// The library's error handler and its setter (snd_lib_error_set_handler), by their C types.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetHandler = int (*)(ErrorHandler);

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& Kept() {
    static std::vector<std::string> lines;
    return lines;
}

constexpr size_t kMostKept = 64;  // a broken setup may repeat itself; the first ones tell

void Keep(const char* file, int line, const char* function, int, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt ? fmt : "", args);
    va_end(args);
    char where[256];
    std::snprintf(where, sizeof where, "%s:%d:(%s) ", file ? file : "?", line, function ? function : "?");
    std::lock_guard<std::mutex> g(Lock());
    if (Kept().size() < kMostKept) Kept().push_back(std::string("ALSA: ") + where + text);
}

}  // namespace

bool AlsaMessages::Capture() {
#ifdef __EMSCRIPTEN__
    return false;  // the browser's audio has no ALSA (and a page cannot load libraries)
#endif
    static std::once_flag once;
    static bool captured = false;
    std::call_once(once, [] {
        // Loaded for good and global: SDL's own load of the library finds this copy, and
        // the handler stays set on it.
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!lib) return;
        auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
        captured = set && set(&Keep) == 0;
    });
    return captured;
}

std::vector<std::string> AlsaMessages::Take() {
    std::lock_guard<std::mutex> g(Lock());
    std::vector<std::string> out;
    out.swap(Kept());
    return out;
}

}  // namespace eng
