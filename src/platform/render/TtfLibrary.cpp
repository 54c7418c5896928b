#include "platform/render/TtfLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/audio/SdlLibrary.h"

namespace eng::render {

namespace {

constexpr const char* kLibraryName = "libSDL2_ttf-2.0.so.0";

}  // namespace

const TtfLibrary* TtfLibrary::Load(std::string* error) {
    static std::once_flag once;
    static TtfLibrary table;
    static bool loaded = false;
    static std::string failure;
    std::call_once(once, [] {
        if (!SdlLibrary::Load(&failure)) return;
        void* lib = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = ::dlerror();
            failure = std::string(kLibraryName) + " cannot be loaded: " + (why ? why : "unknown error");
            return;
        }
        TtfLibrary t;
#define ZINDLE_TTF_RESOLVE(name)                                             \
    t.name = reinterpret_cast<decltype(t.name)>(::dlsym(lib, "TTF_" #name)); \
    if (!t.name && failure.empty()) failure = std::string(kLibraryName) + " has no TTF_" #name;
        ZINDLE_TTF_FUNCTIONS(ZINDLE_TTF_RESOLVE)
#undef ZINDLE_TTF_RESOLVE
        if (!failure.empty()) {
            ::dlclose(lib);
            return;
        }
        table = t;  // the library stays loaded for the process's life
        loaded = true;
    });
    if (!loaded && error) *error = failure;
    return loaded ? &table : nullptr;
}

}  // namespace eng::render
