/*
 * Records the attribute layout in a vertex array once, at construction; each Upload then rewrites
 * the start of its buffer and leaves the array bound, ready for a draw call.
 */
#include "gl/VertexBuffer.h"

#include <cstdint>

namespace engine::gl {

void SetVertexLayout(std::initializer_list<VertexAttribute> attributes, size_t stride) {
    for (const VertexAttribute& a : attributes) {
        glEnableVertexAttribArray(a.location);
        // Bytes are normalised, so 255 reads as 1.0. The last argument is an offset into whichever
        // buffer is bound at this moment, so binding must come first.
        glVertexAttribPointer(a.location, a.components, a.type, a.type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE,
                              static_cast<GLsizei>(stride), reinterpret_cast<void*>(static_cast<uintptr_t>(a.offset)));
    }
}

StreamingVertices::StreamingVertices(std::initializer_list<VertexAttribute> attributes, size_t stride) {
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // The array keeps the buffer's name, which survives the reallocations of Upload.
    SetVertexLayout(attributes, stride);
    // Unbound so that later attribute or index buffer calls don't alter this array.
    glBindVertexArray(0);
}

StreamingVertices::~StreamingVertices() {
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_vbo);
}

void StreamingVertices::Upload(const void* data, size_t bytes) {
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    if (bytes > m_capacity) {
        // From capacity 0, 100 bytes allocate 200; a later 200 still fits, while 201 allocates
        // 402.
        m_capacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace engine::gl
