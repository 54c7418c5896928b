#pragma once
// A linked GLSL program with its uniform locations looked up by name.
#include <string>
#include <string_view>

namespace eng::render {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; attribute i of `attributes` (comma separated) is bound to location i;
    // an empty entry leaves its location to the attribute before it (a matrix's columns).
    bool Build(std::string_view vertexSource, std::string_view fragmentSource, std::string_view attributes,
               std::string* error);
    void Use() const;
    int Uniform(const char* name) const;
    unsigned int id() const { return program_; }

private:
    unsigned int program_ = 0;
};

}  // namespace eng::render
