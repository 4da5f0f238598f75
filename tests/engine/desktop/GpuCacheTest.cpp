// The GPU cache's work that leaves the frame: coarse copies made on its worker thread, and
// meshes and textures queued by a scene load to go up over later frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "HiddenWindow.h"
#include "desktop/DesktopBackend.h"
#include "gl/GpuCache.h"

using namespace engine;
using engine::gl::GpuCache;
using engine::gl::GpuMeshLods;

namespace {

// A grid of `cells` x `cells` quads: two triangles each, dense enough for a coarse copy.
MeshPtr Sheet(int cells, float z = 0) {
    auto m = std::make_shared<Mesh>();
    m->name = "sheet";
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x) {
            m->positions.push_back({static_cast<float>(x) / static_cast<float>(cells), static_cast<float>(y) / static_cast<float>(cells), z});
            m->normals.push_back({0, 0, -1});
        }
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            const auto a = static_cast<uint32_t>(y * (cells + 1) + x), b = a + static_cast<uint32_t>(cells) + 1;
            m->indices.insert(m->indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    return m;
}

TexturePtr Pixel() {
    auto t = std::make_shared<Texture>();
    t->width = t->height = 1;
    t->rgba = {10, 20, 30, 255};
    return t;
}

class GpuCacheWork : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        backend = desktoptest::OpenHiddenWindow(64, 64, error);  // its context stays current
        if (!backend) GTEST_SKIP() << "no GL context: " << error;
        cache = std::make_unique<GpuCache>();
    }
    void TearDown() override {
        cache.reset();
        backend.reset();
    }
    std::unique_ptr<Backend> backend;
    std::unique_ptr<GpuCache> cache;
};

static_assert(40 * 40 * 2 >= GpuCache::kCoarseFromTriangles, "the sheet must be dense enough for a coarse copy");

TEST_F(GpuCacheWork, CoarseCopyArrivesLaterAndOnlyForTheMeshAsItIsNow) {
    const MeshPtr mesh = Sheet(40);
    const GpuMeshLods& lods = cache->Mesh(mesh);
    EXPECT_EQ(lods.full.indexCount, 40 * 40 * 6);
    EXPECT_EQ(lods.coarse.indexCount, 0) << "the coarse copy was made in the frame";
    cache->FinishQueued();
    EXPECT_GT(lods.coarse.indexCount, 0);
    EXPECT_LT(lods.coarse.indexCount, lods.full.indexCount / 2);
    EXPECT_EQ(cache->MeshUploads(), 2);
    EXPECT_FALSE(cache->HasQueued());

    // Changed twice before its copies are taken: the copy of the first change is thrown away.
    mesh->indices.resize(mesh->indices.size() / 2);
    ++mesh->version;
    cache->Mesh(mesh);
    EXPECT_EQ(cache->Mesh(mesh).coarse.indexCount, 0) << "a stale coarse copy is still drawn";
    *mesh = *Sheet(60);
    mesh->version = 10;
    const GpuMeshLods& changed = cache->Mesh(mesh);
    cache->FinishQueued();
    EXPECT_EQ(changed.full.indexCount, 60 * 60 * 6);
    EXPECT_GT(changed.coarse.indexCount, 0);
    EXPECT_EQ(cache->MeshUploads(), 2 + 2 + 1);

    // Gone while its copy is made: nothing goes up for it.
    MeshPtr gone = Sheet(40, 1);
    cache->Mesh(gone);
    gone.reset();
    cache->Sweep();
    cache->FinishQueued();
    EXPECT_EQ(cache->MeshUploads(), 5 + 1);
    EXPECT_EQ(cache->MeshCount(), 1u);
}

TEST_F(GpuCacheWork, QueueDrainsOneAtLeastPerCallAndSkipsWhatIsUpOrGone) {
    const MeshPtr a = Sheet(2), b = Sheet(3), shown = Sheet(4);
    MeshPtr gone = Sheet(5);
    const TexturePtr texture = Pixel();
    for (const MeshPtr& m : {a, b, shown, gone}) cache->Queue(m);
    cache->Queue(texture);
    cache->Mesh(shown);  // drawn before its turn came
    gone.reset();
    EXPECT_TRUE(cache->HasQueued());

    // No time at all still sends one a call.
    cache->UploadQueued(0);
    EXPECT_EQ(cache->TextureUploads(), 1);
    EXPECT_EQ(cache->MeshUploads(), 1);
    cache->UploadQueued(0);
    EXPECT_EQ(cache->MeshUploads(), 2);
    cache->UploadQueued(0);
    EXPECT_EQ(cache->MeshUploads(), 3);
    // The shown and the freed mesh are passed over without an upload.
    cache->UploadQueued(0);
    EXPECT_EQ(cache->MeshUploads(), 3);
    EXPECT_FALSE(cache->HasQueued());
    EXPECT_EQ(cache->MeshCount(), 3u);

    // Plenty of time: all of it in one call.
    for (int i = 0; i < 3; ++i) cache->Queue(Sheet(2 + i, 2));
    const MeshPtr kept[] = {Sheet(2), Sheet(3)};
    for (const MeshPtr& m : kept) cache->Queue(m);
    cache->UploadQueued(10);
    EXPECT_EQ(cache->MeshUploads(), 5);
    EXPECT_FALSE(cache->HasQueued());
}

}  // namespace
