#pragma once
// Closed building blocks that fruit and props are made of. Every builder
// returns a closed, outward-wound mesh (see MeshData.h) with normals set.
#include <functional>
#include <span>

#include "content/procedural/MeshData.h"

namespace content::procedural {

/// Point of a surface at longitude u in [0, 1] and latitude v in [0, 1].
using SurfaceFn = std::function<Vector3(float u, float v)>;
/// Colour of a vertex at position p with its two surface parameters.
using PaintFn = std::function<Color(const Vector3& p, float u, float v)>;

/// Closed surface with `segments` x `rings` quads; v = 0 and v = 1 are poles
/// (taken at u = 0), u = 1 repeats u = 0 exactly. uvs are (u, v).
MeshData MakeClosedSurface(int segments, int rings, const SurfaceFn& shape, const PaintFn& paint);

/// Offset of a tube's cross-section at path point i and angle a (radians),
/// along the frame's side and up axes.
using SectionFn = std::function<Vector2(size_t i, float angle)>;

/// Tube through `path` (at least two points), its ends closed flat, or joined
/// into a ring with `loop`. The section's up axis follows `upHint`, which must
/// never be parallel to the path. Paint gets (p, t along the path, angle / 2pi).
MeshData MakeTube(std::span<const Vector3> path, int sides, const SectionFn& section, const PaintFn& paint,
                  Vector3 upHint, bool loop = false);

/// Flat-faced prism over a convex polygon: `place(xy, h)` maps a polygon point
/// at height 0 (base) or 1 (top) into the world.
MeshData MakePrism(std::span<const Vector2> polygon, const std::function<Vector3(Vector2 xy, float h)>& place,
                   Color color);

/// Thin leaf from the origin along +y, folded along its midrib and bent
/// towards +z by `bend` at the tip.
MeshData MakeLeaf(float length, float width, float thickness, float bend, Color base, Color tip);

}  // namespace content::procedural
