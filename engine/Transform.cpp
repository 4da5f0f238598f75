/*
 * Maintains the parent and child links and converts between local and world poses. Only the local
 * pose is stored; world values are computed on each call by recursing through the parents, so
 * descendants follow a moved parent without any update. World setters go the other way, storing
 * the local value that gives the requested one under the current parent. SetParent keeps m_parent
 * and the parent's m_children in step.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/SceneObject.h"

namespace engine {

// For "Arm/Hand" it finds Arm, then searches Arm's children for Hand. The first child with a
// matching name wins, with no return to a later namesake; an empty path gives this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : at->m_children) {
            if (child->m_owner.name() == name) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

void Transform::DetachChild(Transform* child) {
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == m_parent) return;
    // IsChildOf starts at the transform itself, so this also refuses making it its own parent.
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
    // World values are computed through m_parent, so they must be read before it changes.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    const bool wasActive = m_owner.activeInHierarchy();
    if (m_parent) m_parent->DetachChild(this);
    m_parent = newParent;
    if (m_parent) m_parent->m_children.push_back(this);
    if (worldPositionStays) {
        SetPositionAndRotation(worldPos, worldRot);
        const Vector3 parentScale = m_parent ? m_parent->lossyScale() : Vector3(1);
        // World scale 6 under parent scale -2 gives 6 / 2 * -1 = -3. On a zero axis the floor
        // avoids a division by zero and sign() makes the result 0.
        m_localScale = worldScale / glm::max(glm::abs(parentScale), Vector3(1e-12f)) * glm::sign(parentScale);
    }
    m_owner.OnHierarchyChanged(wasActive);
}

void Transform::SetLocalPosition(const Vector3& p) { m_localPosition = p; }
void Transform::SetLocalRotation(const Quaternion& q) { m_localRotation = glm::normalize(q); }
void Transform::SetLocalScale(const Vector3& s) { m_localScale = s; }

Matrix4 Transform::localToWorldMatrix() const {
    Matrix4 local = glm::translate(Matrix4(1), m_localPosition) * glm::mat4_cast(m_localRotation) *
                    glm::scale(Matrix4(1), m_localScale);
    return m_parent ? m_parent->localToWorldMatrix() * local : local;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
    return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(const Vector3& p) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
}

Quaternion Transform::rotation() const {
    return m_parent ? m_parent->rotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(const Quaternion& q) {
    m_localRotation = glm::normalize(m_parent ? glm::inverse(m_parent->rotation()) * q : q);
}

Vector3 Transform::lossyScale() const {
    return m_parent ? m_parent->lossyScale() * m_localScale : m_localScale;
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    const Vector3 local = m_localRotation * (m_localScale * p) + m_localPosition;
    return m_parent ? m_parent->TransformPoint(local) : local;
}

// Undoes TransformPoint from the outermost ancestor inwards: offset, then rotation, then scale.
// With scale 2 and offset 1, 3 maps to 7, and back as (7 - 1) / 2.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    const Vector3 inParent = m_parent ? m_parent->InverseTransformPoint(p) : p;
    const Vector3 unrotated = glm::inverse(m_localRotation) * (inParent - m_localPosition);
    return unrotated / glm::max(glm::abs(m_localScale), Vector3(1e-12f)) * glm::sign(m_localScale);
}

}  // namespace engine
