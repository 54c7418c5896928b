/*
 * Builds a linked GL program out of two GLSL source texts. Build passes each stage through
 * Compile, binds the attribute locations, links, and keeps the program's id. A failing stage or
 * link hands back the driver's log as the message and leaves no shader behind. The GL functions
 * must be loaded and a context current before Build, and Use and Uniform need a Build that
 * returned true.
 */
#include "platform/render/GlShader.h"

#include <algorithm>
#include <vector>

#include "platform/render/GlApi.h"

namespace eng::render {

namespace {

GLuint Compile(GLenum kind, std::string_view source, std::string* error) {
#ifdef __EMSCRIPTEN__
    // WebGL 2 speaks GLSL ES 3.00: the same language as 3.30 core for what the shaders use,
    // with precision given.
    std::string es(source);
    // rfind with position 0 tests just the start of the text. The directive is 17 characters long,
    // so the rest of the source, its line break included, stays as it was.
    if (es.rfind("#version 330 core", 0) == 0)
        es.replace(0, 17, "#version 300 es\nprecision highp float;\nprecision highp int;");
    source = es;
#endif
    const GLuint s = gl.CreateShader(kind);
    const GLchar* text = source.data();
    // The length is passed explicitly because a string_view need not end in a zero byte.
    const auto len = static_cast<GLint>(source.size());
    gl.ShaderSource(s, 1, &text, &len);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint logLen = 0;
        gl.GetShaderiv(s, GL_INFO_LOG_LENGTH, &logLen);
        // At least one zeroed byte, so log.data() is a valid empty string when the driver reports
        // no log.
        std::vector<char> log(static_cast<size_t>(std::max(1, logLen)));
        gl.GetShaderInfoLog(s, logLen, nullptr, log.data());
        if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() {
    if (program_ && gl.DeleteProgram) gl.DeleteProgram(program_);
}

bool GlProgram::Build(std::string_view vertexSource, std::string_view fragmentSource, std::string_view attributes,
                      std::string* error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return false;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        gl.DeleteShader(vs);
        return false;
    }
    program_ = gl.CreateProgram();
    gl.AttachShader(program_, vs);
    gl.AttachShader(program_, fs);
    // Walks the comma-separated list: "a,,b" binds a to 0, skips 1 and binds b to 2. Bindings take
    // effect at link time, so this must come before LinkProgram.
    GLuint location = 0;
    size_t start = 0;
    while (start <= attributes.size()) {
        const size_t comma = attributes.find(',', start);
        const std::string name(
            attributes.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // An empty name keeps a location free (the further columns of a matrix attribute).
        if (!name.empty()) gl.BindAttribLocation(program_, location, name.c_str());
        ++location;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    gl.LinkProgram(program_);
    // The shaders are still attached, so GL merely marks them here and frees them together with
    // the program.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint logLen = 0;
        gl.GetProgramiv(program_, GL_INFO_LOG_LENGTH, &logLen);
        std::vector<char> log(static_cast<size_t>(std::max(1, logLen)));
        gl.GetProgramInfoLog(program_, logLen, nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        gl.DeleteProgram(program_);
        // Back to 0, so the destructor does not delete the program a second time.
        program_ = 0;
        return false;
    }
    return true;
}

void GlProgram::Use() const { gl.UseProgram(program_); }

// Gives -1 for a name that is not an active uniform, which includes one the GLSL compiler dropped
// as unused.
int GlProgram::Uniform(const char* name) const { return gl.GetUniformLocation(program_, name); }

}  // namespace eng::render
