#include "content/Layers.h"
#include "content/scenes/SceneKit.h"
#include "content/scenes/SceneParts.h"
#include "content/templates/GameplayTemplates.h"
#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderers.h"
#include "game/QelTouchSlicer.h"
#include "game/SlicerTrailHelper.h"
#include "game/TrailRendererHelper.h"

namespace content {

engine::SceneObject& BuildSlicer(engine::Scene& scene) {
    auto& blade = scene.CreateObject("Slicer");
    blade.SetLayer(Layers::kSlicer);
    auto& body = blade.Add<engine::RigidBody>();
    body.kinematic = true;
    body.gravity = false;

    auto& edges = kit::Child(blade, "SliceColliders");
    edges.SetLayer(Layers::kSlicer);
    auto& edge = edges.Add<engine::SphereCollider>();
    edge.trigger = true;
    edge.radius = 1;

    auto& trailObject = kit::Child(blade, "Trail");
    auto& trail = trailObject.Add<engine::TrailRenderer>();
    trail.Apply({.lifetime = 0.22f, .startWidth = 3.2f, .endWidth = 0,
                 .startColor = {1, 1, 1, 1}, .endColor = {0.7f, 0.85f, 1, 0}, .minPointSpacing = 0.3f,
                 .material = engine::MakeMaterial("Additive", BladeTrailTexture())});
    auto& trailHelper = trailObject.Add<SlicerTrailHelper>();
    trailHelper.m_trailRenderer = trail;
    trailObject.Add<TrailRendererHelper>();

    auto& slicer = blade.Add<QelTouchSlicer>();
    slicer.emulateTouchesWithMouse = true;  // the desktop backend: the mouse is the finger
    slicer.useColliderAndRaycast = true;
    slicer.sliceableObjects = engine::physics::LayerBit(Layers::kSliceable);
    slicer.maxQueueSize = 4;                     // about 67 ms of stroke decides a cut's orientation
    // An ordinary stroke (a quarter of the arena in a fifth of a second) is heard from its start;
    // a slow drag stays silent.
    slicer.minimumSliceDistanceForAudio = 5;     // world units over that history
    slicer.minimumTimeBetweenSwipes = 0.15f;
    slicer.swordSlashSounds = SwipeClips();
    slicer.m_trailHelper = trailHelper;
    return blade;
}

}  // namespace content
