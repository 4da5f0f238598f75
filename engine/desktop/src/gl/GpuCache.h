#pragma once
// GPU copies of meshes and textures, uploaded on first use and again when their version
// changes. Entries hold a weak pointer, so a freed mesh whose address is reused is not
// mistaken for the old one; Sweep() frees the GPU side of the ones that are gone.
//
// Coarse copies of dense meshes are made on a worker thread from the packed vertices and go up
// in a later frame (UploadQueued); until then the full mesh is drawn. Meshes and textures that
// are not needed yet can be queued to go up over later frames within a time budget.
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gl/Gl.h"
#include "engine/render/Mesh.h"

namespace engine::gl {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    bool hasNormals = false;
    uint64_t serial = 0;  ///< new with every upload, so a reused buffer name is not the old mesh
};

/// A mesh on the GPU with, for dense meshes, a coarse copy to draw when it is small on screen.
struct GpuMeshLods {
    GpuMesh full, coarse;  ///< coarse.indexCount is 0 when there is none
    Vector3 centre{0};     ///< of the bounding sphere, mesh space
    float radius = 0;
};

struct GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    bool smooth = false, repeat = false;
};

class GpuCache {
public:
    /// Meshes of at least this many triangles get a coarse copy, on a grid this many cells across.
    static constexpr size_t kCoarseFromTriangles = 1200;
    static constexpr int kCoarseCells = 8;

    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    const GpuMeshLods& Mesh(const std::shared_ptr<engine::Mesh>& mesh);
    /// A null texture reads as the 1x1 white texture.
    GLuint Texture(const std::shared_ptr<engine::Texture>& texture);
    GLuint White() const { return m_white; }
    /// The texture behind a GL name this cache made (the white one included); null for others.
    const GpuTexture* FindTexture(GLuint name) const;
    /// Frees GPU objects of meshes and textures that no longer exist.
    void Sweep();

    /// Queues a mesh or texture to go up in a later UploadQueued; one that is up by then is skipped.
    void Queue(const std::shared_ptr<engine::Mesh>& mesh);
    void Queue(const std::shared_ptr<engine::Texture>& texture);
    /// Sends the coarse copies the worker has finished, then queued meshes and textures until
    /// `budgetSeconds` have passed in this call (at least one goes up, so the queue drains).
    void UploadQueued(double budgetSeconds);
    /// Something is queued or a coarse copy is still being made.
    bool HasQueued() const;
    /// Waits for the worker and sends everything queued (tests).
    void FinishQueued();

    size_t MeshCount() const { return m_meshes.size(); }
    size_t TextureCount() const { return m_textures.size(); }
    /// Meshes and textures sent to the GPU so far, first sight or changed version alike.
    long long MeshUploads() const { return m_meshUploads; }
    long long TextureUploads() const { return m_textureUploads; }

private:
    struct Worker;
    struct MeshEntry {
        std::weak_ptr<engine::Mesh> owner;
        uint64_t version = 0;
        GpuMeshLods gpu;
    };
    struct TextureEntry {
        std::weak_ptr<engine::Texture> owner;
        uint64_t version = 0;
        GpuTexture gpu;
    };
    void Upload(const engine::Mesh& mesh, GpuMeshLods& gpu);
    void Upload(const engine::Texture& texture, GpuTexture& gpu);
    void TakeCoarseCopies();
    static void Free(GpuMesh& gpu);
    static void Free(GpuMeshLods& gpu) { Free(gpu.full), Free(gpu.coarse); }

    std::unordered_map<const engine::Mesh*, MeshEntry> m_meshes;
    std::unordered_map<const engine::Texture*, TextureEntry> m_textures;
    GLuint m_white = 0;
    std::vector<uint8_t> m_scratch, m_mip;
    long long m_meshUploads = 0, m_textureUploads = 0;
    std::unique_ptr<Worker> m_worker;  // started with the first dense mesh
    std::deque<std::weak_ptr<engine::Mesh>> m_queuedMeshes;
    std::deque<std::weak_ptr<engine::Texture>> m_queuedTextures;
    uint64_t m_nextSerial = 1;
    GpuTexture m_whiteLook;
};

}  // namespace engine::gl
