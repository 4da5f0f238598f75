#include "content/EngineAssets.h"

namespace content {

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

engine::TexturePtr RoundButtonTexture() {
    static const engine::TexturePtr texture = ToTexture(procedural::MakeRoundButton(), "button_round");
    return texture;
}

}  // namespace content
