#include "platform/audio/MixerLibrary.h"

#include "platform/audio/SdlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace eng {

namespace {

// The runtime library's name as the package installs it (the link-time name is a
// development file).
constexpr const char* kLibraryName = "libSDL2_mixer-2.0.so.0";

template <class F>
bool Resolve(void* lib, const char* name, F& fn, std::string& error) {
    fn = reinterpret_cast<F>(::dlsym(lib, name));
    if (!fn && error.empty()) error = std::string(kLibraryName) + " has no " + name;
    return fn != nullptr;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// The page links the mixer (no decoders, nothing to load at run time).
const MixerLibrary* MixerLibrary::Load(std::string*) {
    static const MixerLibrary table{&Mix_OpenAudioDevice, &Mix_AllocateChannels, &Mix_ReserveChannels,
                                    &Mix_QuickLoad_RAW,   &Mix_FreeChunk,        &Mix_PlayChannel,
                                    &Mix_HaltChannel,     &Mix_Playing,          &Mix_GetChunk,
                                    &Mix_Volume,          &Mix_CloseAudio};
    return &table;
}
#else
const MixerLibrary* MixerLibrary::Load(std::string* error) {
    static std::once_flag once;
    static MixerLibrary table;
    static bool loaded = false;
    static std::string failure;
    std::call_once(once, [] {
        // The mixer links SDL2: loaded first, so the mixer shares the program's one copy.
        if (!SdlLibrary::Load(&failure)) return;
        void* lib = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = ::dlerror();
            failure = std::string(kLibraryName) + " cannot be loaded: " + (why ? why : "unknown error");
            return;
        }
        MixerLibrary m;
        bool ok = Resolve(lib, "Mix_OpenAudioDevice", m.OpenAudioDevice, failure);
        ok = Resolve(lib, "Mix_AllocateChannels", m.AllocateChannels, failure) && ok;
        ok = Resolve(lib, "Mix_ReserveChannels", m.ReserveChannels, failure) && ok;
        ok = Resolve(lib, "Mix_QuickLoad_RAW", m.QuickLoad_RAW, failure) && ok;
        ok = Resolve(lib, "Mix_FreeChunk", m.FreeChunk, failure) && ok;
        ok = Resolve(lib, "Mix_PlayChannel", m.PlayChannel, failure) && ok;
        ok = Resolve(lib, "Mix_HaltChannel", m.HaltChannel, failure) && ok;
        ok = Resolve(lib, "Mix_Playing", m.Playing, failure) && ok;
        ok = Resolve(lib, "Mix_GetChunk", m.GetChunk, failure) && ok;
        ok = Resolve(lib, "Mix_Volume", m.Volume, failure) && ok;
        ok = Resolve(lib, "Mix_CloseAudio", m.CloseAudio, failure) && ok;
        if (!ok) {
            ::dlclose(lib);
            return;
        }
        table = m;  // the library stays loaded for the process's life
        loaded = true;
    });
    if (!loaded && error) *error = failure;
    return loaded ? &table : nullptr;
}
#endif

}  // namespace eng
