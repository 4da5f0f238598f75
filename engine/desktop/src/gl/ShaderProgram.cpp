/*
 * Turns a pair of GLSL sources into a linked GL program and sends GL failures to the log. Build
 * first asks the cache to fill a program, compiles and links only when that does not succeed, and
 * then hands the new program back to the cache. The handle stays 0 until one of these paths
 * succeeds, and the destructor deletes it, so the GL context must still be current then.
 */
#include "gl/ShaderProgram.h"

#include <string>
#include <vector>

#include "engine/Log.h"

namespace engine::gl {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the closing null in the length and gives 0 when there is no log, so the buffer
    // holds at least one character and trailing nulls and newlines are stripped below.
    std::string log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

GLuint Compile(std::string_view name, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        Log::Error("shader " + std::string(name) + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile: " + InfoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// GL can hold several error flags and each glGetError clears one, so the loop drains them; only
// the first code is logged.
bool CheckErrors(const char* where) {
    bool clean = true;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (clean) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%04x", e);
            Log::Error(std::string("GL error ") + code + " at " + where);
        }
        clean = false;
    }
    return clean;
}

ShaderProgram::~ShaderProgram() {
    if (m_program) glDeleteProgram(m_program);
}

bool ShaderProgram::Build(std::string_view name, const char* vertexSource, const char* fragmentSource, const ProgramCache& cache) {
    if (m_program) glDeleteProgram(m_program);
    m_program = 0;
    // The null marks where the first source ends: "ab" with "c" and "a" with "bc" give different
    // strings.
    const std::string sources = cache.Keeps() ? std::string(vertexSource) + '\0' + fragmentSource : std::string();
    if (cache.Keeps()) {
        const GLuint kept = glCreateProgram();
        if (cache.Load(name, sources, kept)) {
            m_program = kept;
            return true;
        }
        glDeleteProgram(kept);
    }
    const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this check, so one run logs the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // These bindings take effect at the link below; a name the shader lacks, such as aNormal in a
    // screen shader, is harmless.
    glBindAttribLocation(program, kPosition, "aPosition");
    glBindAttribLocation(program, kNormal, "aNormal");
    glBindAttribLocation(program, kColor, "aColor");
    glBindAttribLocation(program, kUv, "aUv");
    if (cache.Keeps()) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program);
    // Still attached, the shaders are only marked for deletion here and go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        Log::Error("shader " + std::string(name) + " does not link: " + InfoLog(program, true));
        glDeleteProgram(program);
        return false;
    }
    m_program = program;
    cache.Store(name, sources, program);
    return true;
}

}  // namespace engine::gl
