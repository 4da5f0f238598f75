/*
 * Writes the GL work of a range of frames to a draw-list file as it is drawn. FromEnvironment
 * opens the file; each frame then runs from BeginFrame to EndFrame, with NoteMesh, Stream and Add
 * in between, and outside a recorded frame those three do nothing. Meshes are read back from their
 * GL buffers when first noted, while textures are only collected by name and read back after the
 * last frame. NoteMesh and the last EndFrame therefore need the GL context current.
 */
#include "gl/DrawListRecorder.h"

#include <cstdlib>
#include <cstring>

#include "engine/Log.h"

namespace engine::gl {

std::unique_ptr<DrawListRecorder> DrawListRecorder::FromEnvironment(DescribeTexture describe) {
    const char* path = std::getenv("POMVANDER_DRAW_LIST");
    // An empty value counts as unset.
    if (!path || !*path) return nullptr;
    // These defaults stand unless both numbers parse, the first is not negative and the count is
    // above zero.
    long long first = 600, count = 240;
    if (const char* frames = std::getenv("POMVANDER_DRAW_LIST_FRAMES")) {
        long long f = 0, c = 0;
        if (std::sscanf(frames, "%lld,%lld", &f, &c) == 2 && f >= 0 && c > 0) {
            first = f, count = c;
        } else {
            Log::Warning(std::string("draw list: POMVANDER_DRAW_LIST_FRAMES \"") + frames + "\" is not FIRST,COUNT; recording 600,240");
        }
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        Log::Error(std::string("draw list: cannot write ") + path);
        return nullptr;
    }
    std::fwrite(&drawlist::kMagic, sizeof drawlist::kMagic, 1, file);
    return std::unique_ptr<DrawListRecorder>(new DrawListRecorder(file, path, first, count, std::move(describe)));
}

// The last frame is inclusive: 600 and 240 give 600 + 240 - 1 = 839.
DrawListRecorder::DrawListRecorder(std::FILE* file, std::string path, long long first, long long count, DescribeTexture describe)
    : m_file(file), m_path(std::move(path)), m_first(first), m_last(first + count - 1), m_describe(std::move(describe)) {}

DrawListRecorder::~DrawListRecorder() { Close(); }

void DrawListRecorder::Close() {
    // EndFrame may have closed the file already, in which case the destructor's call does nothing.
    if (!m_file) return;
    // Closing flushes what is still buffered, so a full disk may show only here.
    const bool ok = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!ok) Log::Error("draw list: writing " + m_path + " failed");
}

bool DrawListRecorder::BeginFrame(long long frame, int width, int height) {
    m_recording = m_file && frame >= m_first && frame <= m_last;
    if (m_recording) {
        const drawlist::FrameInfo info{width, height};
        Write(drawlist::Record::Frame, &info, sizeof info);
        // The -1 also ends the range, as no frame number from 0 up lies below it.
        if (frame == m_last) m_last = -1;  // EndFrame closes after this one
    }
    return m_recording;
}

void DrawListRecorder::EndFrame() {
    if (!m_recording) return;
    m_recording = false;
    if (m_last == -1) {
        WriteTextures();
        Close();
        Log::Info("draw list: written to " + m_path);
    }
}

void DrawListRecorder::Write(drawlist::Record type, const void* a, size_t aBytes, const void* b, size_t bBytes, const void* c,
                             size_t cBytes) {
    // The payload may come in three pieces, and the header holds their sum: a lone triangle has 12
    // bytes of MeshInfo, 108 of vertices and 12 of indices, so 132.
    const drawlist::RecordHeader header{type, static_cast<uint32_t>(aBytes + bBytes + cBytes)};
    std::fwrite(&header, sizeof header, 1, m_file);
    if (aBytes) std::fwrite(a, 1, aBytes, m_file);
    if (bBytes) std::fwrite(b, 1, bBytes, m_file);
    if (cBytes) std::fwrite(c, 1, cBytes, m_file);
}

void DrawListRecorder::NoteMesh(uint64_t serial, GLuint vbo, GLuint ibo, GLsizei indexCount) {
    if (!m_recording || m_meshes.count(serial)) return;
    // Ids start at 1, which leaves 0 for MeshId to return when a serial was never noted.
    const auto id = static_cast<uint32_t>(m_meshes.size() + 1);
    m_meshes.emplace(serial, id);
    // Read through the copy target, so that no vertex array's element buffer changes.
    const auto readBack = [](GLuint buffer, std::vector<uint8_t>& out) {
        glBindBuffer(GL_COPY_READ_BUFFER, buffer);
        GLint size = 0;
        glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
        out.resize(static_cast<size_t>(size));
        if (size > 0) {
            if (const void* p = glMapBufferRange(GL_COPY_READ_BUFFER, 0, size, GL_MAP_READ_BIT)) std::memcpy(out.data(), p, out.size());
            glUnmapBuffer(GL_COPY_READ_BUFFER);
        }
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
    };
    std::vector<uint8_t> vertices, indices;
    readBack(vbo, vertices);
    readBack(ibo, indices);
    // Cut to the indices that are drawn, so that the payload agrees with `indexCount`.
    indices.resize(static_cast<size_t>(indexCount) * sizeof(uint32_t));
    const drawlist::MeshInfo info{id, static_cast<uint32_t>(vertices.size()), static_cast<uint32_t>(indexCount)};
    Write(drawlist::Record::Mesh, &info, sizeof info, vertices.data(), vertices.size(), indices.data(), indices.size());
}

uint32_t DrawListRecorder::MeshId(uint64_t serial) const {
    const auto it = m_meshes.find(serial);
    return it == m_meshes.end() ? 0 : it->second;
}

void DrawListRecorder::Stream(drawlist::Stream which, const void* data, size_t bytes) {
    if (!m_recording) return;
    const auto kind = static_cast<uint32_t>(which);
    Write(drawlist::Record::Stream, &kind, sizeof kind, data, bytes);
}

void DrawListRecorder::Add(drawlist::Command command) {
    if (!m_recording) return;
    // Ids from kTargetTexture up name a target's colour, which the replay draws itself, so there
    // are no pixels to save.
    if (command.texture < drawlist::kTargetTexture) m_textures.insert(command.texture);
    Write(drawlist::Record::Command, &command, sizeof command);
}

void DrawListRecorder::WriteTextures() {
    // OpenGL ES cannot read a texture directly, so each one is attached to a temporary framebuffer
    // and read from there, bottom row first as the format asks.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (const GLuint name : m_textures) {
        TextureLook look;
        if (!m_describe(name, look) || look.width <= 0 || look.height <= 0) {
            Log::Warning("draw list: texture " + std::to_string(name) + " is not the renderer's; left out");
            continue;
        }
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        m_scratch.assign(static_cast<size_t>(look.width) * static_cast<size_t>(look.height) * 4, 0);
        glReadPixels(0, 0, look.width, look.height, GL_RGBA, GL_UNSIGNED_BYTE, m_scratch.data());
        const drawlist::TextureInfo info{name, look.width, look.height, look.alphaOnly, look.smooth, look.mipmapped, look.repeat};
        Write(drawlist::Record::Texture, &info, sizeof info, m_scratch.data(), m_scratch.size());
    }
    // The default framebuffer is left bound, not the one bound before, so later drawing has to
    // bind its own target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
}

}  // namespace engine::gl
