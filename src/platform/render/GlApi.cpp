/*
 * Fills the shared table `gl` with the OpenGL functions that SDL finds by name.
 */
#include "platform/render/GlApi.h"

#include "platform/audio/SdlLibrary.h"

namespace eng::render {

GlApi gl;

bool GlApi::Load(std::string* error) {
    const SdlLibrary* sdl = SdlLibrary::Load(error);
    if (!sdl) return false;
// Viewport is looked up as "glViewport". The first missing name ends the load, leaving the later
// members unset.
#define ZINDLE_GL_LOAD(type, name)                                     \
    name = reinterpret_cast<type>(sdl->GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                       \
        if (error) *error = "OpenGL function gl" #name " is missing";  \
        return false;                                                  \
    }
    ZINDLE_GL_FUNCTIONS(ZINDLE_GL_LOAD)
#undef ZINDLE_GL_LOAD
    return true;
}

}  // namespace eng::render
