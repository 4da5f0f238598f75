#pragma once
// Triangle meshes and RGBA8 textures the renderer uploads. Bump `version` after editing
// the arrays so that the renderer uploads them again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct Mesh {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   // empty: flat, unlit look
    std::vector<Color> colors;      // empty: white; on a lit mesh alpha 0 marks flesh that light passes through
    std::vector<Vector2> uvs;       // empty: (0, 0)
    std::vector<uint32_t> indices;  // triangles, counter-clockwise front faces
    uint64_t version = 1;

    /// Centre and half size of the axis-aligned bounds of the positions.
    void Bounds(Vector3& centre, Vector3& extents) const;
};

/// Row 0 is the top row.
struct Texture {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool repeat = false;   // wrap instead of clamping at the edges
    bool smooth = true;    // linear filtering
    uint64_t version = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;
using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
