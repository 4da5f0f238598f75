/*
 * Turns generated meshes, images and samples into the engine's asset types, and routes catalogue
 * sounds and textures through the disk cache on the way. Two process-wide switches let a run do
 * with less data.
 */
#include "content/EngineAssets.h"

#include <atomic>

#include "content/AssetCache.h"

namespace content {

// The origin is subtracted before scaling, so that point ends at zero: x = 3 with origin 1 and
// scale 2 becomes 4. Normals are copied as they are, since a shift and a uniform positive scale
// leave directions alone.
engine::MeshPtr ToMesh(const procedural::MeshData& data, std::string name, float scale, engine::Vector3 origin) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = std::move(name);
    mesh->positions.reserve(data.positions.size());
    for (const engine::Vector3& p : data.positions) mesh->positions.push_back((p - origin) * scale);
    mesh->normals = data.normals;
    mesh->colors = data.colors;
    mesh->uvs = data.uvs;
    mesh->indices = data.indices;
    return mesh;
}

engine::TexturePtr ToTexture(procedural::ImageData image, std::string name) {
    auto texture = std::make_shared<engine::Texture>();
    texture->name = std::move(name);
    texture->width = image.width;
    texture->height = image.height;
    texture->rgba = std::move(image.rgba);
    return texture;
}

engine::AudioClipPtr ToClip(procedural::SampleBuffer buffer, std::string name) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = buffer.sampleRate;
    clip->samples = std::move(buffer.samples);
    return clip;
}

namespace {
std::atomic<bool> g_lengthOnlySounds{false};
std::atomic<bool> g_shapeOnlyMeshes{false};
}  // namespace

void SetShapeOnlyMeshes(bool shapeOnly) { g_shapeOnlyMeshes = shapeOnly; }
bool ShapeOnlyMeshes() { return g_shapeOnlyMeshes; }

void SetLengthOnlySounds(bool lengthOnly) { g_lengthOnlySounds = lengthOnly; }
bool LengthOnlySounds() { return g_lengthOnlySounds; }

engine::AudioClipPtr MakeCatalogClip(const procedural::SoundEntry& entry) {
    // Neither generates nor touches the cache: the length comes from the catalogue entry, and no
    // samples are filled in.
    if (LengthOnlySounds()) {
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = entry.name;
        clip->lengthOnlySamples = entry.sampleCount;
        return clip;
    }
    return ToClip(cache::Sound(entry.name, entry.make), entry.name);
}

engine::TexturePtr MakeCatalogTexture(std::string_view name, procedural::ImageData (*make)()) {
    return ToTexture(cache::Image(name, make), std::string(name));
}

// The enum's number is part of the key, so renumbering the kinds would make stored entries answer
// for the wrong one unless kGeneratorVersion changes too.
procedural::ImageData StoredOrPaintedBackground(procedural::BackgroundKind kind) {
    return cache::Image("background_" + std::to_string(static_cast<int>(kind)),
                        [kind] { return procedural::MakeBackground(kind); });
}

engine::TexturePtr RoundButtonTexture() {
    // Built on the first call, once even when threads race, and shared by later callers.
    static const engine::TexturePtr texture = MakeCatalogTexture("button_round", procedural::MakeRoundButton);
    return texture;
}

}  // namespace content
