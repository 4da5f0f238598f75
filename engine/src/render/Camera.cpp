/*
 * Finds the main camera among the live ones and converts points between world, screen and viewport
 * by handing a snapshot of the camera to free functions. It also holds a process-wide queue of
 * full-screen textures, which stays filled until ClearQueue is called.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/Backend.h"
#include "engine/Engine.h"

namespace engine {

Camera* Camera::Primary() {
    for (Camera* live : Engine::Current().Live<Camera>()) {
        const SceneObject& o = live->sceneObject();
        if (o.IsDestroyPending() || !o.HasTag("MainCamera")) continue;
        // The object's first camera decides, as it did when objects were searched.
        if (o.Get<Camera>() == live) return live;
    }
    return nullptr;
}

int Camera::PixelWidth() const { return Engine::Current().backend().ScreenWidth(); }
int Camera::PixelHeight() const { return Engine::Current().backend().ScreenHeight(); }

// Built anew for each conversion, so changes to the transform, the clip planes or the screen size
// take effect at once; many conversions in a row can share one view.
CameraView Camera::View() const {
    CameraView v;
    v.fieldOfView = fieldOfView;
    v.nearClip = nearClip;
    v.farClip = farClip;
    v.position = transform().Position();
    v.rotation = transform().Rotation();
    v.screenWidth = static_cast<float>(PixelWidth());
    v.screenHeight = static_cast<float>(PixelHeight());
    return v;
}

Vector3 Camera::WorldToScreen(const Vector3& world) const { return engine::WorldToScreen(View(), world); }
Vector3 Camera::WorldToViewport(const Vector3& world) const { return engine::WorldToViewport(View(), world); }
Vector3 Camera::ScreenToWorld(const Vector3& screen) const { return engine::ScreenToWorld(View(), screen); }
Vector3 Camera::ViewportToWorld(const Vector3& viewport) const { return engine::ViewportToWorld(View(), viewport); }
Ray Camera::RayThroughScreen(const Vector2& screen) const { return engine::RayThroughScreen(View(), screen); }

namespace Immediate {
namespace {
std::vector<Quad>& Q() {
    static std::vector<Quad> queue;
    return queue;
}
}  // namespace

void DrawFullScreenTexture(TexturePtr texture, const Color& tint, int depth) {
    auto& q = Q();
    // Keeps the queue sorted from the highest depth to the lowest, with equal depths in call
    // order: into 5, 2 a new 3 goes between them, and a new 2 goes last.
    const auto at = std::find_if(q.begin(), q.end(), [&](const Quad& other) { return other.depth < depth; });
    q.insert(at, Quad{std::move(texture), tint, depth});
}

const std::vector<Quad>& Queued() { return Q(); }
void ClearQueue() { Q().clear(); }
}  // namespace Immediate

}  // namespace engine
