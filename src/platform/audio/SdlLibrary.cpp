#include "platform/audio/SdlLibrary.h"

#ifndef __EMSCRIPTEN__
#include "platform/base/RuntimeLibrary.h"
#endif

#include <atomic>
#include <mutex>

namespace eng {

namespace {

#ifndef __EMSCRIPTEN__
// The runtime library's name as the package installs it (the link-time name is a
// development file).
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";
#endif

std::atomic<const SdlLibrary*> g_loaded{nullptr};

}  // namespace

const SdlLibrary* SdlLibrary::Load(std::string* error) {
    static std::once_flag once;
    static SdlLibrary table;
    static std::string failure;
    std::call_once(once, [] {
#ifdef __EMSCRIPTEN__
    // The browser build links SDL2 in (there are no shared libraries to load).
#define ZINDLE_SDL_BIND(name) table.name = &SDL_##name;
        ZINDLE_SDL_FUNCTIONS(ZINDLE_SDL_BIND)
#undef ZINDLE_SDL_BIND
        g_loaded.store(&table, std::memory_order_release);
#else
        // Global: the mixer and the font library, loaded later, link against these symbols.
        RuntimeLibrary lib = RuntimeLibrary::Open(kLibraryName, true, failure);
        if (!lib.IsOpen()) return;
        SdlLibrary s;
#define ZINDLE_SDL_RESOLVE(name) lib.Resolve("SDL_" #name, s.name, failure);
        ZINDLE_SDL_FUNCTIONS(ZINDLE_SDL_RESOLVE)
#undef ZINDLE_SDL_RESOLVE
        if (!failure.empty()) {
            lib.Close();
            return;
        }
        table = s;  // the library stays loaded for the process's life
        g_loaded.store(&table, std::memory_order_release);
#endif
    });
    const SdlLibrary* loaded = g_loaded.load(std::memory_order_acquire);
    if (!loaded && error) *error = failure;
    return loaded;
}

const SdlLibrary* SdlLibrary::Loaded() { return g_loaded.load(std::memory_order_acquire); }

}  // namespace eng
