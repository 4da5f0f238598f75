#pragma once
// Vertex layouts and the growable buffer behind every per-frame vertex stream (UI quads,
// sprites, trails, particles), so that each drawer states its vertex once and shares the rest.
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "gl/Gl.h"

namespace engine::gl {

struct VertexAttribute {
    GLuint location;
    GLint components;
    GLenum type;        ///< GL_FLOAT or GL_UNSIGNED_BYTE (then read as 0..1)
    size_t offset;      ///< bytes from the start of a vertex
};

/// Points the bound vertex array's attributes into the bound GL_ARRAY_BUFFER, `stride` bytes a vertex.
void SetVertexLayout(std::initializer_list<VertexAttribute> attributes, size_t stride);

/// A vertex array over one buffer that is rewritten each frame. Its storage grows to twice
/// the largest upload and never shrinks, so a steady frame allocates nothing on the GPU.
class StreamingVertices {
public:
    /// Needs a current context.
    StreamingVertices(std::initializer_list<VertexAttribute> attributes, size_t stride);
    ~StreamingVertices();
    StreamingVertices(const StreamingVertices&) = delete;
    StreamingVertices& operator=(const StreamingVertices&) = delete;

    /// Binds the vertex array (and buffer) and replaces the buffer's first `bytes` with `data`.
    void Upload(const void* data, size_t bytes);
    GLuint vao() const { return m_vao; }

private:
    GLuint m_vao = 0, m_vbo = 0;
    size_t m_capacity = 0;
};

}  // namespace engine::gl
