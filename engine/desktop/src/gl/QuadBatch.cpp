/*
 * Collects coloured, textured screen quads in memory and draws them from a single vertex upload.
 * Add appends four vertices and either extends the last range or opens a new one; Draw uploads the
 * vertices, draws the ranges in the order they were added and empties both lists. The QuadIndices
 * object is held by reference and must outlive the batch. Framebuffer, viewport, blending and
 * depth state are the caller's to set before Draw.
 */
#include "gl/QuadBatch.h"

#include <cmath>

#include <vector>

#include "gl/DrawListRecorder.h"
#include "gl/ShaderProgram.h"
#include "gl/Shaders.h"

namespace engine::gl {

// Clamps to 0..1 and rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ColorByte(float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); }

QuadIndices::~QuadIndices() {
    if (m_buffer) glDeleteBuffers(1, &m_buffer);
}

void QuadIndices::Bind(size_t quads) {
    if (!m_buffer) glGenBuffers(1, &m_buffer);
    // The element buffer binding is part of the bound vertex array, so the caller binds its own
    // first; this runs even when the buffer is large enough, because another vertex array may be
    // asking.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffer);
    if (quads > m_capacity) {
        // Doubling keeps refills rare: a first request for 3000 quads goes 1024, 2048, 4096.
        size_t grown = m_capacity ? m_capacity : 1024;
        while (grown < quads) grown *= 2;
        std::vector<uint32_t> indices(grown * 6);
        for (size_t q = 0; q < grown; ++q) {
            const auto b = static_cast<uint32_t>(q * 4);
            uint32_t* i = &indices[q * 6];
            i[0] = b, i[1] = b + 1, i[2] = b + 2, i[3] = b + 2, i[4] = b + 3, i[5] = b;
        }
        // Refilling keeps the buffer name, so vertex arrays that already refer to it see the
        // larger contents.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        m_capacity = grown;
    }
}

QuadBatch::QuadBatch(QuadIndices& indices)
    : m_indices(indices),
      m_stream({{kPosition, 2, GL_FLOAT, offsetof(Vertex, x)},
                {kColor, 4, GL_UNSIGNED_BYTE, offsetof(Vertex, color)},
                {kUv, 2, GL_FLOAT, offsetof(Vertex, u)}},
               sizeof(Vertex)) {
    m_vertices.reserve(4096);
    m_ranges.reserve(64);
}

QuadBatch::~QuadBatch() = default;

void QuadBatch::Add(GLuint texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                    const Color& c) {
    const uint8_t rgba[4] = {ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)};
    // Tested after rounding, so an alpha under about 0.002 also adds nothing.
    if (rgba[3] == 0) return;
    const auto quad = static_cast<uint32_t>(QuadCount());
    // Only the last range is compared, which keeps the drawing order: textures A, A, B, A make
    // three ranges, not two.
    if (m_ranges.empty() || m_ranges.back().texture != texture)
        m_ranges.push_back({texture, quad, 0});
    m_ranges.back().quadCount += 1;
    m_vertices.push_back({x0, y0, {rgba[0], rgba[1], rgba[2], rgba[3]}, u0, v0});
    m_vertices.push_back({x1, y0, {rgba[0], rgba[1], rgba[2], rgba[3]}, u1, v0});
    m_vertices.push_back({x1, y1, {rgba[0], rgba[1], rgba[2], rgba[3]}, u1, v1});
    m_vertices.push_back({x0, y1, {rgba[0], rgba[1], rgba[2], rgba[3]}, u0, v1});
}

void QuadBatch::AddTurned(GLuint texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                          const Color& color, Vector2 centre, float radians) {
    const size_t first = m_vertices.size();
    Add(texture, x0, y0, x1, y1, u0, v0, u1, v1, color);
    const float c = std::cos(radians), s = std::sin(radians);
    // Starting at `first` turns only the new vertices, and none when Add skipped a transparent
    // quad. A quarter turn about the origin takes (1, 0) to (0, 1).
    for (size_t i = first; i < m_vertices.size(); ++i) {
        const float dx = m_vertices[i].x - centre.x, dy = m_vertices[i].y - centre.y;
        m_vertices[i].x = centre.x + c * dx - s * dy;
        m_vertices[i].y = centre.y + s * dx + c * dy;
    }
}

int QuadBatch::Draw(const ScreenProgram& program, int targetWidth, int targetHeight) {
    if (m_vertices.empty()) return 0;
    m_stream.Upload(m_vertices.data(), m_vertices.size() * sizeof(Vertex));
    m_indices.Bind(QuadCount());  // into this vertex array

    glUseProgram(program.program->id());
    glUniform2f(program.screenSize, static_cast<float>(targetWidth), static_cast<float>(targetHeight));
    glUniform1f(program.depth, 0);
    glUniform4f(program.tint, 1, 1, 1, 1);
    glUniform1i(program.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    const bool recording = m_recorder && m_recorder->Recording();
    // The recording gets all vertices once; the commands below refer to them by quad number.
    if (recording) m_recorder->Stream(drawlist::Stream::Screen, m_vertices.data(), m_vertices.size() * sizeof(Vertex));
    int calls = 0;
    for (const Range& r : m_ranges) {
        if (recording) {
            drawlist::Command c{};
            c.op = drawlist::Op::ScreenQuads, c.target = drawlist::Target::Frame, c.blend = drawlist::Blend::Alpha;
            c.texture = r.texture, c.first = r.firstQuad, c.count = r.quadCount;
            c.color[0] = c.color[1] = c.color[2] = c.color[3] = 1;
            m_recorder->Add(c);
        }
        glBindTexture(GL_TEXTURE_2D, r.texture);
        // The last argument is a byte offset into the index buffer: a range starting at quad 10
        // begins at 10 * 6 * 4 = 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(r.firstQuad) * 6 * sizeof(uint32_t)));
        ++calls;
    }
    glBindVertexArray(0);
    m_vertices.clear();
    m_ranges.clear();
    return calls;
}

}  // namespace engine::gl
