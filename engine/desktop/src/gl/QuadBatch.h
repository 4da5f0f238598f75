#pragma once
// Screen-space quads gathered over a pass and drawn with one buffer upload: consecutive
// quads with the same texture share a draw call. Buffers keep their capacity across frames.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "gl/Gl.h"
#include "gl/VertexBuffer.h"

namespace engine::gl {

struct ScreenProgram;
class DrawListRecorder;

/// One index buffer of quads (0 1 2, 2 3 0 per four vertices) shared by the quad drawers of a
/// context; grows on demand.
class QuadIndices {
public:
    QuadIndices() = default;
    ~QuadIndices();
    QuadIndices(const QuadIndices&) = delete;
    QuadIndices& operator=(const QuadIndices&) = delete;
    /// Binds the buffer (into the bound vertex array) with room for at least `quads`.
    void Bind(size_t quads);

private:
    GLuint m_buffer = 0;
    size_t m_capacity = 0;
};

class QuadBatch {
public:
    explicit QuadBatch(QuadIndices& indices);
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    /// Corners in pixels from the bottom-left of the target; uv (u0, v0) at (x0, y0).
    void Add(GLuint texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const Color& color);
    /// The same quad turned by `radians` (counter-clockwise) about `centre`.
    void AddTurned(GLuint texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                   const Color& color, Vector2 centre, float radians);
    size_t QuadCount() const { return m_vertices.size() / 4; }
    /// Uploads and draws everything added since the last Draw, then empties the batch. Returns draw calls.
    int Draw(const ScreenProgram& program, int targetWidth, int targetHeight);
    /// Draws are also written to this recording while it records (null: none).
    void SetRecorder(DrawListRecorder* recorder) { m_recorder = recorder; }

private:
    struct Vertex {
        float x, y;
        uint8_t color[4];
        float u, v;
    };
    struct Range {
        GLuint texture;
        uint32_t firstQuad, quadCount;
    };
    std::vector<Vertex> m_vertices;
    std::vector<Range> m_ranges;
    QuadIndices& m_indices;
    StreamingVertices m_stream;
    DrawListRecorder* m_recorder = nullptr;
};

uint8_t ColorByte(float v);

}  // namespace engine::gl
