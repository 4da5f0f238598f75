/*
 * Gives cameras their coordinate conversions and keeps the queue of full-screen quads. Each
 * conversion takes a fresh snapshot of transform, lens and screen size through View() and hands it
 * to a free function, so nothing is cached that could go stale. Quads queued during a frame are
 * cleared by Engine::Frame after rendering, so they must be queued again every frame.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/Backend.h"
#include "engine/Engine.h"

namespace engine {

// Takes the first match in object order. A tagged object whose camera is missing or disabled is
// passed over, and the result is null when none is left.
Camera* Camera::main() {
    for (const auto& o : Engine::Current().objects()) {
        if (o->IsDestroyPending() || !o->CompareTag("MainCamera") || !o->activeInHierarchy()) continue;
        if (Camera* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
    }
    return nullptr;
}

int Camera::pixelWidth() const { return Engine::Current().backend().ScreenWidth(); }
int Camera::pixelHeight() const { return Engine::Current().backend().ScreenHeight(); }

CameraView Camera::View() const {
    CameraView v;
    v.fieldOfView = fieldOfView;
    v.nearClip = nearClipPlane;
    v.farClip = farClipPlane;
    v.position = transform().position();
    v.rotation = transform().rotation();
    v.screenWidth = static_cast<float>(pixelWidth());
    v.screenHeight = static_cast<float>(pixelHeight());
    return v;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const { return engine::WorldToScreenPoint(View(), world); }
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const { return engine::WorldToViewportPoint(View(), world); }
Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const { return engine::ScreenToWorldPoint(View(), screen); }
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const { return engine::ViewportToWorldPoint(View(), viewport); }
Ray Camera::ScreenPointToRay(const Vector2& screen) const { return engine::ScreenPointToRay(View(), screen); }

namespace Immediate {
namespace {
std::vector<Quad>& Q() {
    static std::vector<Quad> queue;
    return queue;
}
}  // namespace

void DrawFullScreenTexture(TexturePtr texture, const Color& tint, int depth) {
    auto& q = Q();
    // Keeps the queue in falling depth, with equal depths in the order they were queued: adding 7
    // to 10, 5 gives 10, 7, 5, and adding another 5 puts it last.
    const auto at = std::find_if(q.begin(), q.end(), [&](const Quad& other) { return other.depth < depth; });
    q.insert(at, Quad{std::move(texture), tint, depth});
}

const std::vector<Quad>& Queued() { return Q(); }
void ClearQueue() { Q().clear(); }
}  // namespace Immediate

}  // namespace engine
