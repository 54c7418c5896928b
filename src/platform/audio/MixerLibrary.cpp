#include "platform/audio/MixerLibrary.h"

#include "platform/audio/SdlLibrary.h"
#ifndef __EMSCRIPTEN__
#include "platform/base/RuntimeLibrary.h"
#endif

#include <mutex>

namespace eng {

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
namespace {

// The runtime library's name as the package installs it (the link-time name is a
// development file).
constexpr const char* kLibraryName = "libSDL2_mixer-2.0.so.0";

}  // namespace

const MixerLibrary* MixerLibrary::Load(std::string* error) {
    static std::once_flag once;
    static MixerLibrary table;
    static bool loaded = false;
    static std::string failure;
    std::call_once(once, [] {
        // The mixer links SDL2: loaded first, so the mixer shares the program's one copy.
        if (!SdlLibrary::Load(&failure)) return;
        RuntimeLibrary lib = RuntimeLibrary::Open(kLibraryName, false, failure);
        if (!lib.IsOpen()) return;
        MixerLibrary m;
        lib.Resolve("Mix_OpenAudioDevice", m.OpenAudioDevice, failure);
        lib.Resolve("Mix_AllocateChannels", m.AllocateChannels, failure);
        lib.Resolve("Mix_ReserveChannels", m.ReserveChannels, failure);
        lib.Resolve("Mix_QuickLoad_RAW", m.QuickLoad_RAW, failure);
        lib.Resolve("Mix_FreeChunk", m.FreeChunk, failure);
        lib.Resolve("Mix_PlayChannel", m.PlayChannel, failure);
        lib.Resolve("Mix_HaltChannel", m.HaltChannel, failure);
        lib.Resolve("Mix_Playing", m.Playing, failure);
        lib.Resolve("Mix_GetChunk", m.GetChunk, failure);
        lib.Resolve("Mix_Volume", m.Volume, failure);
        lib.Resolve("Mix_CloseAudio", m.CloseAudio, failure);
        if (!failure.empty()) {
            lib.Close();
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
