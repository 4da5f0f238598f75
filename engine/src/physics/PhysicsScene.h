#pragma once
// The engine's physics: one world, the components registered in it, and the fixed-step sync.
#include <vector>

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

    void Register(RigidBody* body);
    void Unregister(RigidBody* body);
    void Register(Collider* collider);
    void Unregister(Collider* collider);

    std::vector<physics::ColliderHandle> queryBuffer;  // reused by overlap queries

private:
    void PushTransforms();
    void PullTransforms();
    void SendTriggerContacts();
    template <class T>
    static void RemoveAt(std::vector<T*>& list, T* item);

    std::vector<RigidBody*> m_bodies;
    std::vector<Collider*> m_colliders;
    std::vector<physics::TriggerPair> m_enters;
};

}  // namespace engine
