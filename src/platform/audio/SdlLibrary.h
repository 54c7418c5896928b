#pragma once
// SDL2's functions, loaded when a window opens (the window and its input, the sound
// device, the desktop's URL opener). Linking SDL2 would load it and the thirty-odd
// libraries it links (X11, Wayland, PulseAudio, ALSA, D-Bus, ...) in every run and run
// their start-up code, about a third of a headless start-up that never uses any of it.
//
//   const SdlLibrary* sdl = SdlLibrary::Load(&error);
//   if (sdl) sdl->InitSubSystem(SDL_INIT_AUDIO);
#include <SDL.h>

#include <string>

namespace eng {

#define ZINDLE_SDL_FUNCTIONS(X) \
    X(GetError)                 \
    X(WasInit)                  \
    X(InitSubSystem)            \
    X(QuitSubSystem)            \
    X(SetHint)                  \
    X(SetHintWithPriority)      \
    X(OpenURL)                  \
    X(Delay)                    \
    X(GetPerformanceCounter)    \
    X(GetPerformanceFrequency)  \
    X(PollEvent)                \
    X(CreateWindow)             \
    X(DestroyWindow)            \
    X(GetWindowSize)            \
    X(GL_SetAttribute)          \
    X(GL_CreateContext)         \
    X(GL_DeleteContext)         \
    X(GL_MakeCurrent)           \
    X(GL_SetSwapInterval)       \
    X(GL_SwapWindow)            \
    X(GL_GetDrawableSize)       \
    X(GL_GetProcAddress)        \
    X(ConvertSurfaceFormat)     \
    X(FreeSurface)              \
    X(TLSCleanup)

struct SdlLibrary {
#define ZINDLE_SDL_FIELD(name) decltype(&SDL_##name) name = nullptr;
    ZINDLE_SDL_FUNCTIONS(ZINDLE_SDL_FIELD)
#undef ZINDLE_SDL_FIELD

    // The library, loaded on the first call (any thread; later calls return the same
    // answer). Null when it or one of its functions cannot be found: `error` says which.
    static const SdlLibrary* Load(std::string* error);
    // The table once a Load has succeeded, else null (nothing is loaded by asking).
    static const SdlLibrary* Loaded();
};

}  // namespace eng
