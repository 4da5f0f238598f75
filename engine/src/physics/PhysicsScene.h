#pragma once
// The engine's physics: one world, the components registered in it, and the fixed-step sync.
#include <vector>

#include "engine/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class RigidBody;
class Collider;

class PhysicsScene {
public:
    PhysicsScene();

    physics::PhysicsWorld world;

    /// One fixed step: push moved transforms, step the world, pull poses, send trigger contacts.
    void Step(float dt);

    /// A body joins the steps as it or one of its colliders goes live; twice keeps one entry.
    void Register(RigidBody* body);
    void Unregister(RigidBody* body);
    void Register(Collider* collider);
    void Unregister(Collider* collider);

    std::vector<physics::ColliderHandle> queryBuffer;  // reused by overlap queries

    /// Puts moving bodies, for drawing only, `alpha` (0..1) of the way from the start of the
    /// last step to its end, so that motion shows in every frame at any frame rate; EndDraw puts
    /// them back. With `move` false only the motion counts are kept (a run that draws nothing).
    void BeginDraw(float alpha, bool move);
    void EndDraw();

    struct MotionCounts {
        long long framesInFlight = 0;            // frames with a body in flight
        long long stillFrames = 0;               // of those, frames where no flying body moved on screen
        long long stillFramesUninterpolated = 0; // the same, had the bodies been drawn at their last step
    };
    void TrackMotion(bool on) { m_trackMotion = on; }
    const MotionCounts& motion() const { return m_motion; }

private:
    void PushTransforms();
    void PullTransforms();
    void SendTriggerContacts();
    template <class T>
    static void RemoveAt(std::vector<T*>& list, T* item);

    // Bodies the steps look at: all but those parked with their objects (kinematic ones stay).
    std::vector<RigidBody*> m_bodies;
    std::vector<Collider*> m_colliders;
    std::vector<physics::TriggerPair> m_enters;

    struct MovedForDrawing {
        Transform* transform;
        Vector3 position;
        Quaternion rotation;
    };
    std::vector<MovedForDrawing> m_moved;
    bool m_trackMotion = false;
    MotionCounts m_motion;
};

}  // namespace engine
