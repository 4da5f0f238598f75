/*
 * Keeps GPU copies of the engine's meshes and textures, looked up by object address and uploaded
 * again when the version changes. Mesh and Texture upload at once if needed, while Queue and
 * UploadQueued spread uploads over frames within a time budget. A large mesh also goes to a worker
 * thread that makes a coarse copy, which the main thread uploads at a later UploadQueued or
 * FinishQueued. Entries hold their owners weakly, and Sweep frees those whose owner is gone. All
 * GL calls stay on the thread that calls the cache; the worker shares only its job lists, under
 * its mutex.
 */
#include "gl/GpuCache.h"

#include "gl/VertexBuffer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "gl/MeshSimplify.h"
#include "gl/ShaderProgram.h"

namespace engine::gl {
namespace {

// Interleaved scene vertex: 36 bytes; colours as normalised bytes.
struct Vertex {
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv[2];
};

// Clamps to 0..1 and rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); }

template <class Entry>
bool Stale(const Entry& e, const void* key, uint64_t version) {
    // The address alone is not enough, since a new object can sit where a dead one was. The dead
    // owner then locks to null, which differs from the key, and the entry counts as stale.
    const auto owner = e.owner.lock();
    return owner.get() != key || e.version != version;
}

// A mesh as the GPU takes it. Indices that point past the vertices would read out of bounds on
// the GPU: such a mesh keeps no indices, and `bad` says so.
struct Packed {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    bool hasNormals = false, hasColors = false, hasUvs = false, bad = false;
};

// Turns a mesh into interleaved vertices and checked indices, filling in what the mesh lacks: a
// normal of (0, 0, -1), white, and uv (0, 0). The `has` flags are set only when a list has exactly
// one value per vertex. Both the main thread and the worker call it, so it must stay free of GL
// and shared state.
void Pack(const engine::Mesh& mesh, Packed& out) {
    const size_t n = mesh.positions.size();
    out.vertices.resize(n);
    out.hasNormals = mesh.normals.size() == n && n > 0;
    out.hasColors = mesh.colors.size() == n && n > 0;
    out.hasUvs = mesh.uvs.size() == n && n > 0;
    for (size_t i = 0; i < n; ++i) {
        Vertex& v = out.vertices[i];
        std::memcpy(v.position, &mesh.positions[i].x, sizeof v.position);
        if (out.hasNormals)
            std::memcpy(v.normal, &mesh.normals[i].x, sizeof v.normal);
        else
            v.normal[0] = v.normal[1] = 0, v.normal[2] = -1;
        // A colour list that is too short still colours the vertices it reaches; the rest are
        // white.
        const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::White();
        v.color[0] = ToByte(c.r), v.color[1] = ToByte(c.g), v.color[2] = ToByte(c.b), v.color[3] = ToByte(c.a);
        const Vector2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2(0);
        v.uv[0] = uv.x, v.uv[1] = uv.y;
    }
    out.bad = false;
    // Drops a trailing partial triangle: 8 indices keep 6.
    const size_t whole = mesh.indices.size() / 3 * 3;
    for (size_t i = 0; i < whole; ++i)
        if (mesh.indices[i] >= n) {
            out.bad = true;
            break;
        }
    if (out.bad)
        out.indices.clear();
    else
        out.indices.assign(mesh.indices.begin(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(whole));
}

// The packed vertices back as a mesh, for the simplifier; colours come back from their bytes.
void Unpack(const Packed& in, engine::Mesh& out) {
    const size_t n = in.vertices.size();
    // The worker passes the same `out` for job after job, so each list is resized even when it is
    // to be empty; otherwise the last mesh's data would stay in it.
    out.positions.resize(n);
    out.normals.resize(in.hasNormals ? n : 0);
    out.colors.resize(in.hasColors ? n : 0);
    out.uvs.resize(in.hasUvs ? n : 0);
    for (size_t i = 0; i < n; ++i) {
        const Vertex& v = in.vertices[i];
        out.positions[i] = {v.position[0], v.position[1], v.position[2]};
        if (in.hasNormals) out.normals[i] = {v.normal[0], v.normal[1], v.normal[2]};
        if (in.hasColors) out.colors[i] = {v.color[0] / 255.0f, v.color[1] / 255.0f, v.color[2] / 255.0f, v.color[3] / 255.0f};
        if (in.hasUvs) out.uvs[i] = {v.uv[0], v.uv[1]};
    }
    out.indices = in.indices;
}

// Uploads into the mesh's GL objects, making them the first time and reusing their names
// afterwards. Each upload brings a new serial, so whoever remembers the old one can tell that the
// contents changed.
void Send(const Packed& packed, GpuMesh& gpu, uint64_t serial) {
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    // The vertex array is bound first because it records the index buffer binding and the vertex
    // layout set below. It is unbound at the end so that later index buffer bindings do not change
    // it.
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.vertices.size() * sizeof(Vertex)), packed.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.indices.size() * sizeof(uint32_t)), packed.indices.data(),
                 GL_STATIC_DRAW);
    SetVertexLayout({{kPosition, 3, GL_FLOAT, offsetof(Vertex, position)},
                     {kNormal, 3, GL_FLOAT, offsetof(Vertex, normal)},
                     {kColor, 4, GL_UNSIGNED_BYTE, offsetof(Vertex, color)},
                     {kUv, 2, GL_FLOAT, offsetof(Vertex, uv)}},
                    sizeof(Vertex));
    glBindVertexArray(0);
    gpu.hasNormals = packed.hasNormals;
    gpu.indexCount = static_cast<GLsizei>(packed.indices.size());
    gpu.serial = serial;
}

}  // namespace

// Makes coarse copies off the main thread: simplifying a scene's fruit and pieces takes tens of
// milliseconds, which in the frame the scene appears is a visible stall. It touches no GL and
// calls nothing of the engine; the main thread takes finished copies when it polls.
struct GpuCache::Worker {
    struct Job {
        // Only a key to look the entry up again, and never dereferenced, as the mesh may be gone
        // by then.
        const engine::Mesh* key;
        uint64_t serial;  // of the full mesh it was made from
        // The job's own copy of the data, so the worker never reads a mesh the main thread may be
        // changing. On the way back it holds the coarse copy.
        Packed mesh;
    };
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    std::vector<Job> done;
    std::vector<Job> taken;  // the main thread's side of `done`, swapped so both keep their room
    // Jobs taken off the queue but not yet finished; without this count the queue would look done
    // while the last job was still running.
    int busy = 0;
    bool stop = false;
    // Declared last, because members are built in order and the thread uses the others as soon as
    // it starts.
    std::thread thread;

    Worker() : thread([this] { Run(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            // Set under the mutex, so that the worker cannot miss it between testing its condition
            // and going to sleep. Jobs still waiting are dropped, and the join lasts until the one
            // in hand is finished.
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    void Add(Job job) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }
    void Run() {
        engine::Mesh full, coarse;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !jobs.empty(); });
            if (stop) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            // Raised under the same lock that took the job, so there is no moment when the job is
            // in neither count.
            ++busy;
            // The simplifying runs unlocked, so the main thread can add jobs or collect copies
            // meanwhile.
            lock.unlock();
            Unpack(job.mesh, full);
            const bool made = SimplifyByClustering(full, kCoarseCells, coarse);
            if (made) Pack(coarse, job.mesh);
            lock.lock();
            --busy;
            // Nothing is handed back when the simplifier returns false, and the mesh then goes
            // without a coarse copy. The push comes before the idle signal, so a waiter that wakes
            // finds every finished copy in `done`.
            if (made) done.push_back(std::move(job));
            if (jobs.empty() && busy == 0) idle.notify_all();
        }
    }
};

GpuCache::GpuCache() {
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_whiteLook = GpuTexture{m_white, 1, 1, false, false};
}

const GpuTexture* GpuCache::FindTexture(GLuint name) const {
    if (name == m_white) return &m_whiteLook;
    // A plain search, since the map is keyed by the engine's texture and not by the GL name.
    for (const auto& [key, e] : m_textures)
        if (e.gpu.id == name) return &e.gpu;
    return nullptr;
}

GpuCache::~GpuCache() {
    // Joins the worker first, so no thread is running while the rest is taken down. The GL context
    // must still be current here.
    m_worker.reset();
    for (auto& [key, e] : m_meshes) Free(e.gpu);
    for (auto& [key, e] : m_textures) glDeleteTextures(1, &e.gpu.id);
    glDeleteTextures(1, &m_white);
}

// The mesh must not be null, whereas Texture answers null with white. The reference points into
// the cache entry, which Sweep erases once nobody owns the mesh.
const GpuMeshLods& GpuCache::Mesh(const std::shared_ptr<engine::Mesh>& mesh) {
    auto [it, added] = m_meshes.try_emplace(mesh.get());
    MeshEntry& e = it->second;
    if (added || Stale(e, mesh.get(), mesh->version)) {
        e.owner = mesh;
        // Recorded even when the upload finds bad data, so the error is logged once per version
        // and not on each draw. A changed mesh is noticed only through a new version number.
        e.version = mesh->version;
        Upload(*mesh, e.gpu);
        ++m_meshUploads;
    }
    return e.gpu;
}

GLuint GpuCache::Texture(const std::shared_ptr<engine::Texture>& texture) {
    // Textures that are missing or empty, like those whose upload failed, are drawn with the white
    // pixel.
    if (!texture || texture->width <= 0 || texture->height <= 0) return m_white;
    auto [it, added] = m_textures.try_emplace(texture.get());
    TextureEntry& e = it->second;
    if (added || Stale(e, texture.get(), texture->version)) {
        e.owner = texture;
        e.version = texture->version;
        Upload(*texture, e.gpu);
        ++m_textureUploads;
    }
    return e.gpu.id ? e.gpu.id : m_white;
}

void GpuCache::Sweep() {
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        if (it->second.owner.expired()) {
            Free(it->second.gpu);
            // Erasing returns the next entry, so the loop steps forward itself only when it keeps
            // one.
            it = m_meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.gpu.id);
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void GpuCache::Free(GpuMesh& gpu) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
    if (gpu.ibo) glDeleteBuffers(1, &gpu.ibo);
    // The names go back to 0, which makes the next Send create new objects instead of using
    // deleted ones.
    gpu = GpuMesh{};
}

void GpuCache::Upload(const engine::Mesh& mesh, GpuMeshLods& gpu) {
    Packed packed;
    Pack(mesh, packed);
    if (packed.bad) Log::Error("renderer: mesh \"" + mesh.name + "\" has indices past its vertices; not drawn");
    // One counter serves all meshes and their coarse copies, so no two uploads share a serial.
    Send(packed, gpu.full, m_nextSerial++);
    Vector3 lo{0}, hi{0};
    if (!mesh.positions.empty()) lo = hi = mesh.positions[0];
    for (const Vector3& p : mesh.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    // The bounding sphere is taken from the box round the vertices: corners (0, 0, 0) and (2, 2,
    // 1) give centre (1, 1, 0.5) and radius 3 / 2 = 1.5. A mesh without vertices gets radius 0 at
    // the origin.
    gpu.centre = (lo + hi) * 0.5f;
    gpu.radius = glm::length(hi - lo) * 0.5f;
    // Fruit come with thousands of triangles; seen small, a few hundred look the same and cost
    // a fraction of the vertex work, which is what a software rasteriser runs out of first.
    Free(gpu.coarse);
    // A mesh with bad indices has had them cleared, so it counts no triangles and never reaches
    // the worker. The worker is started by the first mesh large enough to need it.
    if (packed.indices.size() / 3 >= kCoarseFromTriangles) {
        if (!m_worker) m_worker = std::make_unique<Worker>();
        m_worker->Add({&mesh, gpu.full.serial, std::move(packed)});
    }
}

void GpuCache::TakeCoarseCopies() {
    if (!m_worker) return;
    std::vector<Worker::Job>& done = m_worker->taken;
    {
        std::lock_guard lock(m_worker->mutex);
        if (m_worker->done.empty()) return;
        // Swapping keeps the lock short, and the GL uploads run after it is released. `taken` is
        // always left empty, so the worker gets an empty list back.
        done.swap(m_worker->done);
    }
    for (Worker::Job& job : done) {
        // The mesh may have gone, or changed and gone up again, while its copy was made.
        const auto it = m_meshes.find(job.key);
        // If a mesh went up as serial 5, changed and went up again as 9, the copy made from 5 is
        // dropped here and the one made from 9 is taken when it arrives. The same test rejects a
        // copy whose address now belongs to another mesh.
        if (it == m_meshes.end() || it->second.owner.expired() || it->second.gpu.full.serial != job.serial) continue;
        Send(job.mesh, it->second.gpu.coarse, m_nextSerial++);
        ++m_meshUploads;
    }
    done.clear();
}

void GpuCache::Queue(const std::shared_ptr<engine::Mesh>& mesh) {
    // Held weakly: queueing does not keep a mesh alive, and one that dies while waiting is
    // skipped.
    if (mesh) m_queuedMeshes.push_back(mesh);
}

void GpuCache::Queue(const std::shared_ptr<engine::Texture>& texture) {
    if (texture) m_queuedTextures.push_back(texture);
}

void GpuCache::UploadQueued(double budgetSeconds) {
    // Finished coarse copies go up before the clock starts, so they do not count against the
    // budget.
    TakeCoarseCopies();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto spent = [&] { return std::chrono::duration<double>(Clock::now() - start).count() >= budgetSeconds; };
    while (!m_queuedTextures.empty()) {
        const auto texture = m_queuedTextures.front().lock();
        m_queuedTextures.pop_front();
        if (!texture) continue;
        const long long before = m_textureUploads;
        Texture(texture);
        // Time is checked only after a real upload, so each call makes progress even with a budget
        // of 0, and items already cached cost nothing. With 2 ms allowed and 1.5 ms an upload, two
        // go up and the call ends at 3 ms. Meshes wait until the texture queue is empty.
        if (m_textureUploads != before && spent()) return;
    }
    while (!m_queuedMeshes.empty()) {
        const auto mesh = m_queuedMeshes.front().lock();
        m_queuedMeshes.pop_front();
        if (!mesh) continue;
        const long long before = m_meshUploads;
        Mesh(mesh);
        if (m_meshUploads != before && spent()) return;
    }
}

bool GpuCache::HasQueued() const {
    if (!m_queuedMeshes.empty() || !m_queuedTextures.empty()) return true;
    if (!m_worker) return false;
    std::lock_guard lock(m_worker->mutex);
    // Copies that are finished but not yet taken count too, as they still need an upload from the
    // main thread.
    return !m_worker->jobs.empty() || m_worker->busy > 0 || !m_worker->done.empty();
}

void GpuCache::FinishQueued() {
    // A budget of 1e9 seconds amounts to no limit. The worker is looked at only afterwards,
    // because these uploads may create it or give it jobs.
    UploadQueued(1e9);
    if (!m_worker) return;
    {
        std::unique_lock lock(m_worker->mutex);
        m_worker->idle.wait(lock, [this] { return m_worker->jobs.empty() && m_worker->busy == 0; });
    }
    // Taken after the wait and outside its lock, since TakeCoarseCopies locks the same mutex
    // itself.
    TakeCoarseCopies();
}

void GpuCache::Upload(const engine::Texture& texture, GpuTexture& gpu) {
    // Four bytes a pixel: 256 x 128 needs 131072. The check also keeps the row copies below from
    // reading past the end of the data.
    const size_t expected = static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4;
    if (texture.rgba.size() < expected) {
        Log::Error("renderer: texture \"" + texture.name + "\" has fewer bytes than its size needs; drawn white");
        if (gpu.id) glDeleteTextures(1, &gpu.id);
        gpu = GpuTexture{};
        return;
    }
    // Worked out before the new size is stored below, after which the two would always match.
    const bool sameSize = gpu.id && gpu.width == texture.width && gpu.height == texture.height;
    if (!gpu.id) glGenTextures(1, &gpu.id);
    gpu.width = texture.width;
    gpu.height = texture.height;
    gpu.smooth = texture.smooth;
    gpu.repeat = texture.repeat;
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row 0 is the top row in memory and uv (0, 0) is the bottom-left, so rows go up flipped.
    // The scratch buffer is kept: a video frame re-uploads every frame.
    m_scratch.resize(expected);
    const size_t row = static_cast<size_t>(texture.width) * 4;
    // With a height of 3, row 0 goes to row 2 and row 2 to row 0.
    for (int y = 0; y < texture.height; ++y)
        std::memcpy(&m_scratch[static_cast<size_t>(texture.height - 1 - y) * row], &texture.rgba[static_cast<size_t>(y) * row], row);
    if (sameSize)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width, texture.height, GL_RGBA, GL_UNSIGNED_BYTE, m_scratch.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_scratch.data());
    const GLint wrap = texture.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (texture.smooth) {
        // Mip levels made here rather than by glGenerateMipmap, which on a software driver
        // compiles blit shaders on first use: costly at start-up, where textures arrive.
        int w = texture.width, h = texture.height;
        // Halves down to 1 x 1, because the mipmapped filter set below needs the whole chain: 256
        // x 64 makes levels 1 to 8, the height staying at 1 once it gets there.
        for (int level = 1; w > 1 || h > 1; ++level) {
            const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
            m_mip.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
            for (int y = 0; y < nh; ++y) {
                // The clamp matters only when a side is already 1: both samples then fall on the
                // same row or column.
                const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                for (int x = 0; x < nw; ++x) {
                    const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                    const auto at = [&](int px, int py) { return &m_scratch[(static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)) * 4]; };
                    const uint8_t *a = at(x0, y0), *b = at(x1, y0), *c = at(x0, y1), *d = at(x1, y1);
                    uint8_t* out = &m_mip[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4];
                    // Adding 2 rounds the average to nearest: 10, 11, 11 and 11 add up to 43, and
                    // 45 / 4 gives 11 where plain division would give 10.
                    for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
                }
            }
            if (sameSize)
                glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, nw, nh, GL_RGBA, GL_UNSIGNED_BYTE, m_mip.data());
            else
                glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_mip.data());
            // The level just made becomes the source of the next one, and the old source becomes
            // its output buffer.
            m_scratch.swap(m_mip);
            w = nw, h = nh;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        // Nearest filtering reads level 0 alone, so no mip levels are made.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
}

}  // namespace engine::gl
