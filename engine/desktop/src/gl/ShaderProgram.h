#pragma once
// A linked GLSL ES 3.00 program with its uniform locations looked up once.
#include <string>
#include <string_view>

#include "gl/Gl.h"
#include "gl/ProgramCache.h"

namespace engine::gl {

/// Attribute slots shared by every program, bound before linking.
enum Attribute : GLuint { kPosition = 0, kNormal = 1, kColor = 2, kUv = 3 };

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Compiles and links, or loads what `cache` kept from an earlier run (and keeps what it had
    /// to link); on failure logs the driver's message and leaves the program invalid.
    bool Build(std::string_view name, const char* vertexSource, const char* fragmentSource, const ProgramCache& cache = ProgramCache());
    bool valid() const { return m_program != 0; }
    GLuint id() const { return m_program; }
    /// -1 when the program has no such active uniform.
    GLint Uniform(const char* name) const { return glGetUniformLocation(m_program, name); }

private:
    GLuint m_program = 0;
};

}  // namespace engine::gl
