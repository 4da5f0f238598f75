/*
 * Computes a mesh's axis-aligned box as centre and half-size: corners at 0 and 4 give 2 and 2; no
 * positions give zeros.
 */
#include "engine/render/Mesh.h"

namespace engine {

void Mesh::Bounds(Vector3& centre, Vector3& extents) const {
    if (positions.empty()) {
        centre = extents = Vector3(0);
        return;
    }
    Vector3 lo = positions[0], hi = positions[0];
    for (const Vector3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    centre = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

}  // namespace engine
