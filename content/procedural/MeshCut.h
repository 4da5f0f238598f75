#pragma once
// Splits a closed mesh by a plane into two closed halves, each with a flat cap
// over the cut. Used at start-up to pre-cut every fruit in the four stroke
// orientations; not meant for per-frame use (it allocates).
#include "content/procedural/MeshData.h"

namespace content::procedural {

/// How a cut face is painted, in bands from its edge to its centre. Band sizes
/// are fractions of the distance from the centre to the edge; zero skips a band.
struct CapLook {
    Color flesh;
    float skinEdge = 0;    // outermost band: the colour the surface has at the cut
    Color rind{};          // band just inside the skin (pith, shell, white of a melon)
    float rindWidth = 0;
    Color core{};          // disc at the centre (pit, pale heart)
    float coreSize = 0;
    float solidBelow = 0;  // sections thinner than this (stems, leaves) keep the part's own colour
    // Pips or seeds set into the flesh in one or two rings; they stand kSeedRelief
    // proud of the cut so they read without fighting the cap for depth.
    Color seed{};
    int seedCount = 0;      // per ring; zero for none
    float seedRing = 0.5f;  // ring radius as a fraction of the way from the centre to the edge
    float seedRing2 = 0;    // a second ring, staggered against the first; zero for none
    Vector2 seedSize{0.05f, 0.03f};  // length (pointing at the centre) and width
};

/// Vertex alpha of a cut face (seeds aside): the renderer lights a surface of alpha 0 as flesh
/// that light passes through, so the face shows its colour whichever way the half turns.
inline constexpr float kCutFaceAlpha = 0;

/// How far seeds stand out of a cut face.
inline constexpr float kSeedRelief = 0.004f;

struct CutHalves {
    MeshData front;  // the side planeNormal points to
    MeshData back;
};

/// Cuts `mesh` (closed, wound as in MeshData.h) by the plane through
/// `planePoint` with normal `planeNormal` (any length). Each cross-section loop
/// gets its own cap; a half is empty when the plane misses that side.
/// Loops nested inside each other (hollow meshes) are not handled.
CutHalves CutMesh(const MeshData& mesh, Vector3 planePoint, Vector3 planeNormal, const CapLook& cap);
CutHalves CutMesh(const MeshData& mesh, Vector3 planePoint, Vector3 planeNormal, Color fleshColor);

}  // namespace content::procedural
