#pragma once
// SDL2_ttf's functions, loaded when the renderer first draws text (it and FreeType and
// HarfBuzz below it have nothing to do in a headless run; see SdlLibrary.h).
#include <SDL_ttf.h>

#include <string>

namespace eng::render {

#define ZINDLE_TTF_FUNCTIONS(X)   \
    X(Init)                       \
    X(Quit)                       \
    X(OpenFont)                   \
    X(CloseFont)                  \
    X(SetFontWrappedAlign)        \
    X(RenderUTF8_Blended)         \
    X(RenderUTF8_Blended_Wrapped) \
    X(SizeUTF8)

struct TtfLibrary {
#define ZINDLE_TTF_FIELD(name) decltype(&TTF_##name) name = nullptr;
    ZINDLE_TTF_FUNCTIONS(ZINDLE_TTF_FIELD)
#undef ZINDLE_TTF_FIELD

    // Loads SDL2 (SdlLibrary) and then the font library on the first call (any thread;
    // later calls return the same answer). Null, with `error` saying why, when either is
    // missing or lacks a function.
    static const TtfLibrary* Load(std::string* error);
};

}  // namespace eng::render
