/*
 * Compiles two shader sources and links them into one program, whose GL name program_ owns. A
 * failed step puts its log in the caller's error string, deletes what it had created and leaves
 * program_ at 0.
 */
#include "engine/platform/sdl/GlProgram.h"

#include <vector>

namespace engine {

namespace {

GLuint Compile(GLenum kind, const char* source, std::string* error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // A driver may report a length of 0; one zeroed char still makes log.data() a valid empty
    // string.
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
}

}  // namespace

GlProgram::~GlProgram() { Release(); }

void GlProgram::Release() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
}

bool GlProgram::Build(const char* vertexSource, const char* fragmentSource, std::string* error) {
    // The old program goes first, so a failed rebuild leaves none rather than the previous one.
    Release();
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Deletion only flags attached shaders; GL frees them when the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok) return true;
    GLint len = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    glGetProgramInfoLog(program_, len, nullptr, log.data());
    *error = std::string("link: ") + log.data();
    Release();
    return false;
}

}  // namespace engine
