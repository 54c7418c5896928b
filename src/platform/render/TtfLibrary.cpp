/*
 * Fills one process-wide table of SDL2_ttf function pointers from the ZINDLE_TTF_FUNCTIONS list,
 * taking linked addresses in the browser build and looking names up in the shared library
 * elsewhere. Callers share that table and get null unless SDL itself loaded first.
 */
#include "platform/render/TtfLibrary.h"

#include <mutex>

#include "platform/audio/SdlLibrary.h"
#ifndef __EMSCRIPTEN__
#include "platform/base/RuntimeLibrary.h"
#endif

namespace eng::render {

#ifdef __EMSCRIPTEN__
// The browser build links the font library in (there are no shared libraries to load).
const TtfLibrary* TtfLibrary::Load(std::string* error) {
    static const TtfLibrary table = [] {
        TtfLibrary t;
#define ZINDLE_TTF_BIND(name) t.name = &TTF_##name;
        ZINDLE_TTF_FUNCTIONS(ZINDLE_TTF_BIND)
#undef ZINDLE_TTF_BIND
        return t;
    }();
    return SdlLibrary::Load(error) ? &table : nullptr;
}
#else
namespace {

constexpr const char* kLibraryName = "libSDL2_ttf-2.0.so.0";

}  // namespace

const TtfLibrary* TtfLibrary::Load(std::string* error) {
    static std::once_flag once;
    static TtfLibrary table;
    static bool loaded = false;
    static std::string failure;
    // An early return still counts as the one run, so a failure is final and its text is kept for
    // later callers.
    std::call_once(once, [] {
        if (!SdlLibrary::Load(&failure)) return;
        RuntimeLibrary lib = RuntimeLibrary::Open(kLibraryName, false, failure);
        if (!lib.IsOpen()) return;
        TtfLibrary t;
// Init, for example, looks up "TTF_Init" into t.Init; failure is tested once, after the whole
// list.
#define ZINDLE_TTF_RESOLVE(name) lib.Resolve("TTF_" #name, t.name, failure);
        ZINDLE_TTF_FUNCTIONS(ZINDLE_TTF_RESOLVE)
#undef ZINDLE_TTF_RESOLVE
        if (!failure.empty()) {
            lib.Close();
            return;
        }
        // Published only when complete, so a partly resolved set stays in the local t.
        table = t;  // the library stays loaded for the process's life
        loaded = true;
    });
    if (!loaded && error) *error = failure;
    return loaded ? &table : nullptr;
}
#endif

}  // namespace eng::render
