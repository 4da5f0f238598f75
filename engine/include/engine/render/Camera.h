#pragma once
// A perspective camera taking its pose from its object's transform and its screen size
// from the backend. Screen points are pixels from the bottom-left, z = depth along the view.
#include <vector>

#include "engine/CameraMath.h"
#include "engine/Component.h"
#include "engine/render/Material.h"

namespace engine {

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};
    /// Cameras draw in increasing depth order.
    float depth = 0;

    /// The active, enabled camera tagged "MainCamera"; null when there is none.
    static Camera* Primary();

    Vector3 WorldToScreen(const Vector3& world) const;
    Vector3 WorldToViewport(const Vector3& world) const;
    /// screen.z is the depth in front of the camera.
    Vector3 ScreenToWorld(const Vector3& screen) const;
    Vector3 ViewportToWorld(const Vector3& viewport) const;
    Ray RayThroughScreen(const Vector2& screen) const;
    int PixelWidth() const;
    int PixelHeight() const;
    CameraView View() const;
};

/// A material drawn over a camera's image after the scene ("ChromaticAberration" ...).
class PostEffect : public Component {
public:
    MaterialPtr material;
};

/// Full-screen textures drawn after everything else, this frame only (the fade overlay).
namespace Immediate {
struct Quad {
    TexturePtr texture;
    Color tint;
    int depth;  // lower depth draws later, on top
};
/// Queues a full-screen texture for this frame's immediate-mode pass.
void DrawFullScreenTexture(TexturePtr texture, const Color& tint, int depth);
/// The quads of this frame in drawing order; the renderer reads them and the frame loop clears them.
const std::vector<Quad>& Queued();
void ClearQueue();
}  // namespace Immediate

}  // namespace engine
