#pragma once
// A coarser copy of a mesh for drawing it small on screen: vertices are merged per cell of a
// grid over the bounds. Every vertex of a cell moves to one shared position, so parts that met
// still meet (no cracks); normals, colours and uvs are averaged only among vertices of the same
// connected part and of nearby uvs, so cut faces, rinds and texture seams keep their looks.
#include "engine/render/Mesh.h"

namespace engine::gl {

/// `cellsAcross` cells along the longest side of the bounds. Returns false, leaving `out` alone,
/// when the result would not be much smaller than the input.
bool SimplifyByClustering(const Mesh& in, int cellsAcross, Mesh& out);

}  // namespace engine::gl
