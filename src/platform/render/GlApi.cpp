#include "platform/render/GlApi.h"

#include <SDL.h>

namespace eng::render {

GlApi gl;

bool GlApi::Load(std::string* error) {
#define ZINDLE_GL_LOAD(type, name)                                    \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                      \
        if (error) *error = "OpenGL function gl" #name " is missing"; \
        return false;                                                 \
    }
    ZINDLE_GL_FUNCTIONS(ZINDLE_GL_LOAD)
#undef ZINDLE_GL_LOAD
    return true;
}

}  // namespace eng::render
