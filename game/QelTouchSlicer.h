#pragma once
// The blade under the player's finger. Each frame it follows touch or mouse input on the
// arena plane (z = 0), casts camera rays every MAX_DIS units along the path it travelled
// since the last frame, and cuts the fruit, bombs and bananas it finds. The displacement
// from the oldest remembered position decides the orientation of each cut.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/audio/Audio.h"
#include "engine/physics/LayerMask.h"

namespace engine {
class Camera;
class RigidBody;
class SceneObject;
}  // namespace engine

class SlicerTrailHelper;

class QelTouchSlicer : public engine::Component {
public:
    /// A first-in first-out queue of positions that keeps its storage, so that a steady
    /// stroke allocates nothing.
    class PositionQueue {
    public:
        int32_t Count() const { return m_count; }
        bool Empty() const { return m_count == 0; }
        const engine::Vector3& Peek() const { return m_items[m_head]; }
        void Enqueue(const engine::Vector3& p);
        void Dequeue();
        void Clear() { m_head = m_count = 0; }

    private:
        std::vector<engine::Vector3> m_items;
        int32_t m_head = 0, m_count = 0;
    };

    /// The slicer of the loaded scene.
    static inline engine::Ref<QelTouchSlicer> currentSlicer;

    bool emulateTouchesWithMouse = false;              // scene-set
    bool useColliderAndRaycast = false;                // scene-set
    engine::physics::LayerMask sliceableObjects = 0;   // scene-set
    int32_t maxQueueSize = 0;                          // scene-set, frames of history
    float minimumSliceDistanceForAudio = 0;            // scene-set, world units
    float minimumTimeBetweenSwipes = 0;                // scene-set, seconds
    std::vector<engine::AudioClipPtr> swordSlashSounds;  // scene-set
    float swordSwipeCounter = 0;
    engine::Vector2 fingerPos{0};                      // screen pixels
    float angle = 0;                                   // degrees, of the latest cut
    int32_t gibsToUse = 0;                             // orientation of the latest cut, 0..3
    engine::Ref<engine::SceneObject> sliceColliderParent;
    PositionQueue positionQueue;                       // oldest first
    engine::Vector3 newVec{0};
    engine::Vector3 m_oldVec{0};
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::RigidBody> thisRb;
    engine::Ref<SlicerTrailHelper> m_trailHelper;      // scene-set, may be absent

    /// Distance per update that counts as full speed; also the step between cutting rays.
    static constexpr float MAX_DIS = 5.0f;
    /// Where swipe sounds are played.
    static constexpr engine::Vector3 kSwipeSoundPoint{0, 0, -75};
    /// Length of each cutting ray from the camera.
    static constexpr float kRayLength = 100;

    /// Current position minus the oldest remembered one (not normalised); zero without history.
    engine::Vector3 GetSlicerDirection() const;
    /// Distance moved by the latest update over MAX_DIS, in [0, 1].
    float GetSlicerSpeedFactor() const;
    float GetDistanceOfSliceGesture() const;
    /// The orientation of a cut along the current stroke (0..3); stores `angle`.
    int32_t SpawnProperFruitDebris();
    /// Orientation for a stroke angle in degrees (0 up the screen, 90 to the right):
    /// 0 vertical, 1 horizontal, 2 rising to the right, 3 falling to the right;
    /// the boundaries themselves count as horizontal.
    static int32_t CutOrientationForAngle(float degrees);

    void UpdateSlicerPos(bool beginTouch);
    void GrabSlicingDevice();
    void CheckForRaycastHit();
    void OnTouchBegin();
    void ReleaseSlicingDevice();
    void ActivateColliderAfterDelay();

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFrame() override;
    void OnOverlap(engine::Collider& other) override;

private:
    void HandleMouse(bool pointerAllowed);
    void HandleTouches(bool pointerAllowed);
    void SwipeSoundStep();
    void MoveTo(const engine::Vector3& p);
    /// Cuts a hit object by what it is; anything else is left alone.
    void Cut(engine::SceneObject& object, bool bombsNeedTag);

    bool m_mouseStroke = false;        // the button went down on this blade, while the scene showed
    std::vector<int> m_touchStrokes;   // fingers that went down on this blade
};
