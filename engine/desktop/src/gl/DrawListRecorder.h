#pragma once
// Writes the GL work of a range of frames to a file (format: DrawListFormat.h) when
// POMVANDER_DRAW_LIST names one; POMVANDER_DRAW_LIST_FRAMES="FIRST,COUNT" picks the frames
// (default 600,240). The benchmarks' bare GL program replays it, so the comparison stays
// the game's own content as the game changes. Costs nothing when off.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gl/DrawListFormat.h"
#include "gl/Gl.h"

namespace engine::gl {

class DrawListRecorder {
public:
    struct TextureLook {
        int width = 0, height = 0;
        bool alphaOnly = false, smooth = false, mipmapped = false, repeat = false;
    };
    /// What the renderer knows of a GL texture; false for names it does not own.
    using DescribeTexture = std::function<bool(GLuint name, TextureLook& look)>;

    /// Null unless POMVANDER_DRAW_LIST is set; a file that cannot be written logs once.
    static std::unique_ptr<DrawListRecorder> FromEnvironment(DescribeTexture describe);
    ~DrawListRecorder();

    /// True while `frame` lies in the recorded range; starts that frame's record.
    bool BeginFrame(long long frame, int width, int height);
    bool Recording() const { return m_recording; }
    /// Ends the frame; after the range's last one, writes the textures and closes the file.
    void EndFrame();

    /// Meshes are known by a serial that a new upload changes; their buffers are read back once.
    void NoteMesh(uint64_t serial, GLuint vbo, GLuint ibo, GLsizei indexCount);
    uint32_t MeshId(uint64_t serial) const;
    void Stream(drawlist::Stream which, const void* data, size_t bytes);
    void Add(drawlist::Command command);

private:
    DrawListRecorder(std::FILE* file, std::string path, long long first, long long count, DescribeTexture describe);
    void Write(drawlist::Record type, const void* a, size_t aBytes, const void* b = nullptr, size_t bBytes = 0,
               const void* c = nullptr, size_t cBytes = 0);
    void WriteTextures();
    void Close();

    std::FILE* m_file;
    std::string m_path;
    long long m_first, m_last;
    bool m_recording = false;
    DescribeTexture m_describe;
    std::unordered_map<uint64_t, uint32_t> m_meshes;
    std::unordered_set<uint32_t> m_textures;
    std::vector<uint8_t> m_scratch;
};

}  // namespace engine::gl
