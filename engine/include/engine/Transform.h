#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner);
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& sceneObject() const { return m_owner; }

    // Hierarchy.
    Transform* parent() const { return m_parent; }
    /// Re-parents; with keepWorldPose the world pose is kept, otherwise the local one.
    void SetParent(Transform* newParent, bool keepWorldPose = true);
    size_t ChildCount() const { return m_children.size(); }
    Transform& Child(size_t index) const { return *m_children[index]; }
    const std::vector<Transform*>& children() const { return m_children; }
    /// A direct child by name, or a path of names separated by '/'; null when absent.
    Transform* FindChild(std::string_view path) const;
    Transform& root();
    bool IsChildOf(const Transform& ancestor) const;

    // Local pose.
    const Vector3& LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 LocalEulerAngles() const { return QuaternionToEuler(m_localRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(EulerToQuaternion(degrees)); }
    const Vector3& LocalScale() const { return m_localScale; }
    void SetLocalScale(const Vector3& s);

    // World pose.
    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 EulerAngles() const { return QuaternionToEuler(Rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(EulerToQuaternion(degrees)); }
    /// World scale, ignoring any skew from rotated parents.
    Vector3 WorldScale() const;
    void SetPose(const Vector3& p, const Quaternion& q);

    Vector3 Forward() const { return Rotation() * Vector3(0, 0, 1); }
    Vector3 Up() const { return Rotation() * Vector3(0, 1, 0); }
    Vector3 Right() const { return Rotation() * Vector3(1, 0, 0); }

    /// Grows whenever this transform's world pose may have changed (its own or a parent's
    /// pose, or its parent), so a caller can tell an unmoved transform without recomputing it.
    uint64_t PoseVersion() const;
    /// Grows whenever the tree from here down changes shape: an object in it is activated,
    /// deactivated, re-parented, created, marked for destruction or removed, or one of its
    /// components is added, removed, enabled or disabled. Pose changes do not count. Values are
    /// unique across transforms, so a new transform never repeats an old one's.
    uint64_t TreeVersion() const { return m_treeVersion; }

    Matrix4 LocalToWorld() const;
    Matrix4 WorldToLocal() const;
    Vector3 ToWorld(const Vector3& p) const;
    Vector3 ToLocal(const Vector3& p) const;
    Vector3 DirectionToWorld(const Vector3& d) const { return Rotation() * d; }
    Vector3 DirectionToLocal(const Vector3& d) const { return glm::inverse(Rotation()) * d; }

    /// Moves by an offset in world space.
    void Translate(const Vector3& offset) { SetPosition(Position() + offset); }
    /// Rotates by Euler angles in degrees about the local axes.
    void Rotate(const Vector3& degrees) { SetLocalRotation(m_localRotation * EulerToQuaternion(degrees)); }

private:
    friend class SceneObject;
    friend class Engine;
    friend class Component;
    friend class PhysicsScene;  // draws bodies between steps without a new pose version
    void DetachChild(Transform* child);
    void Touch();
    // This transform and every parent up to the root.
    void TouchTree();

    SceneObject& m_owner;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vector3 m_localPosition{0};
    Quaternion m_localRotation{1, 0, 0, 0};
    Vector3 m_localScale{1};
    uint64_t m_version = 0;
    uint64_t m_treeVersion;
};

}  // namespace engine
