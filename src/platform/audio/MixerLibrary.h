#pragma once
// SDL_mixer's functions, loaded when a window opens the sound device. A headless run never
// plays a sound, and linking the mixer would load it and its fifteen decoder and synth
// libraries (and run their start-up code) in every run, about a quarter of a headless
// start-up.
#include <SDL_mixer.h>

#include <string>

namespace eng {

struct MixerLibrary {
    decltype(&Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_ReserveChannels) ReserveChannels = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_GetChunk) GetChunk = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;

    // The library, loaded on the first call (any thread; later calls return the same
    // answer). Null when it or one of its functions cannot be found: `error` says which.
    static const MixerLibrary* Load(std::string* error);
};

}  // namespace eng
