#pragma once
// Generated content handed to the engine: meshes, textures and clips from the procedural
// generators, and the few looks that several scenes share.
#include <string>
#include <string_view>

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

/// Length-only clips instead of synthesised ones, for a run whose sound device is silent. Set
/// before the first clip is made; clips already made stay as they are.
void SetLengthOnlySounds(bool lengthOnly);
bool LengthOnlySounds();
/// Thrown kinds' meshes read from the disk cache keep no vertices, only what play needs of them
/// (a whole mesh's extent, the pieces' centres and cut normals), for a run that draws nothing.
/// Set before the first mesh is made.
void SetShapeOnlyMeshes(bool shapeOnly);
bool ShapeOnlyMeshes();
/// A catalogued sound as a clip: length-only, from the disk cache, or synthesised (and stored).
engine::AudioClipPtr MakeCatalogClip(const procedural::SoundEntry& entry);
/// A catalogued texture, from the disk cache or painted (and stored).
engine::TexturePtr MakeCatalogTexture(std::string_view name, procedural::ImageData (*make)());

/// An arena background, from the disk cache or painted (and stored). Any thread.
procedural::ImageData StoredOrPaintedBackground(procedural::BackgroundKind kind);

/// The round button look, made once and shared.
engine::TexturePtr RoundButtonTexture();

}  // namespace content
