#pragma once
// Generated content handed to the engine: meshes, textures and clips from the procedural
// generators, and the few looks that several scenes share.
#include <string>

#include "content/procedural/MeshData.h"
#include "content/procedural/Sounds.h"
#include "content/procedural/Textures.h"
#include "engine/audio/Audio.h"
#include "engine/render/Mesh.h"

namespace content {

/// Positions are moved by -origin, then scaled.
engine::MeshPtr ToMesh(const procedural::MeshData& data, std::string name, float scale = 1,
                       engine::Vector3 origin = engine::Vector3(0));
engine::TexturePtr ToTexture(procedural::ImageData image, std::string name);
engine::AudioClipPtr ToClip(procedural::SampleBuffer buffer, std::string name);

/// The round button look, made once and shared.
engine::TexturePtr RoundButtonTexture();

}  // namespace content
