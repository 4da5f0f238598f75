#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : m_owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& gameObject() const { return m_owner; }

    // Hierarchy.
    Transform* parent() const { return m_parent; }
    /// Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    size_t childCount() const { return m_children.size(); }
    Transform& GetChild(size_t index) const { return *m_children[index]; }
    const std::vector<Transform*>& children() const { return m_children; }
    /// A direct child by name, or a path of names separated by '/'; null when absent.
    Transform* Find(std::string_view path) const;
    Transform& root();
    bool IsChildOf(const Transform& ancestor) const;

    // Local pose.
    const Vector3& localPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& localRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localEulerAngles() const { return QuaternionToEuler(m_localRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(EulerToQuaternion(degrees)); }
    const Vector3& localScale() const { return m_localScale; }
    void SetLocalScale(const Vector3& s);

    // World pose.
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return QuaternionToEuler(rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(EulerToQuaternion(degrees)); }
    /// World scale, ignoring any skew from rotated parents.
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }

    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

    /// Moves by an offset in world space.
    void Translate(const Vector3& offset) { SetPosition(position() + offset); }
    /// Rotates by Euler angles in degrees about the local axes.
    void Rotate(const Vector3& degrees) { SetLocalRotation(m_localRotation * EulerToQuaternion(degrees)); }

private:
    friend class SceneObject;
    friend class Engine;
    void DetachChild(Transform* child);

    SceneObject& m_owner;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vector3 m_localPosition{0};
    Quaternion m_localRotation{1, 0, 0, 0};
    Vector3 m_localScale{1};
};

}  // namespace engine
