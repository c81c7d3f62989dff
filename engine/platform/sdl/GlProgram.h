#pragma once
// A linked OpenGL shader program (needs a current GL 3.3 core context).
#include <string>

#include <epoxy/gl.h>

namespace engine {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False and the compiler's or linker's log in error.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string* error);
    void Release();
    GLuint id() const { return program_; }
    // -1 for a uniform the compiler dropped.
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

private:
    GLuint program_ = 0;
};

}  // namespace engine
