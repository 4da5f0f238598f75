/*
 * Holds a local position, rotation and scale under an optional parent and works out world values
 * by walking up the parent chain on each call. Setters of world values convert into the parent's
 * space first. Two counters shared by all transforms stamp changes: a pose stamp stays on the
 * changed transform and PoseVersion gathers it from below, while TouchTree pushes a tree stamp up
 * to every ancestor.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/SceneObject.h"

namespace engine {

namespace {
uint64_t s_poseChanges = 0;  // main thread only, like every transform change
uint64_t s_treeChanges = 0;
}  // namespace

Transform::Transform(SceneObject& owner) : m_owner(owner), m_treeVersion(++s_treeChanges) {}

void Transform::Touch() { m_version = ++s_poseChanges; }

void Transform::TouchTree() {
    const uint64_t v = ++s_treeChanges;
    for (Transform* t = this; t; t = t->m_parent) t->m_treeVersion = v;
}

// Takes the highest stamp on the chain: a child at 5 under a parent at 3 gives 5, and moving the
// parent when the counter stands at 8 gives 9. This works because a new stamp exceeds all earlier
// ones, whichever transform they are on.
uint64_t Transform::PoseVersion() const {
    uint64_t v = m_version;
    for (const Transform* t = m_parent; t; t = t->m_parent) v = std::max(v, t->m_version);
    return v;
}

// Follows names split by slashes, as in "arm/hand", taking the first child of each name without
// going back to try a second one of that name. An empty path gives this transform; a missing name
// gives null.
Transform* Transform::FindChild(std::string_view path) const {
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

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
    if (newParent == m_parent) return;
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
    // World values and activity must be read before the links change, as afterwards they would be
    // worked out under the new parent.
    const Vector3 worldPos = Position();
    const Quaternion worldRot = Rotation();
    const Vector3 worldScale = WorldScale();
    const bool wasActive = m_owner.IsActiveInTree();
    if (m_parent) {
        // Stamps the old ancestors; the TouchTree after the relink reaches only the new ones.
        m_parent->TouchTree();
        m_parent->DetachChild(this);
    }
    m_parent = newParent;
    Touch();
    TouchTree();
    if (m_parent) m_parent->m_children.push_back(this);
    if (keepWorldPose) {
        SetPose(worldPos, worldRot);
        const Vector3 parentScale = m_parent ? m_parent->WorldScale() : Vector3(1);
        // Divides per axis and puts the sign back: world scale 6 under a parent scale of -2 gives
        // 6 / 2 * -1 = -3. A zero parent axis gives 0 instead of a division by zero.
        m_localScale = worldScale / glm::max(glm::abs(parentScale), Vector3(1e-12f)) * glm::sign(parentScale);
    }
    m_owner.OnHierarchyChanged(wasActive);
}

void Transform::SetLocalPosition(const Vector3& p) {
    m_localPosition = p;
    Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    m_localRotation = glm::normalize(q);
    Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
    m_localScale = s;
    Touch();
}

Matrix4 Transform::LocalToWorld() const {
    // Read right to left: scale, then rotate, then move, the same order as in ToWorld.
    Matrix4 local = glm::translate(Matrix4(1), m_localPosition) * glm::mat4_cast(m_localRotation) *
                    glm::scale(Matrix4(1), m_localScale);
    return m_parent ? m_parent->LocalToWorld() * local : local;
}

Matrix4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vector3 Transform::Position() const {
    return m_parent ? m_parent->ToWorld(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(const Vector3& p) {
    m_localPosition = m_parent ? m_parent->ToLocal(p) : p;
    Touch();
}

Quaternion Transform::Rotation() const {
    return m_parent ? m_parent->Rotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(const Quaternion& q) {
    // Rotation puts the parent's rotation on the left, so its inverse is applied on the left too.
    // Normalizing keeps rounding errors from building up.
    m_localRotation = glm::normalize(m_parent ? glm::inverse(m_parent->Rotation()) * q : q);
    Touch();
}

Vector3 Transform::WorldScale() const {
    // Multiplied per axis up the chain; rotations play no part.
    return m_parent ? m_parent->WorldScale() * m_localScale : m_localScale;
}

void Transform::SetPose(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::ToWorld(const Vector3& p) const {
    const Vector3 local = m_localRotation * (m_localScale * p) + m_localPosition;
    return m_parent ? m_parent->ToWorld(local) : local;
}

// Undoes ToWorld in reverse, starting from the outermost parent. Without rotation, position 1 and
// scale 2 on an axis turn 3 into (3 - 1) / 2 = 1.
Vector3 Transform::ToLocal(const Vector3& p) const {
    const Vector3 inParent = m_parent ? m_parent->ToLocal(p) : p;
    const Vector3 unrotated = glm::inverse(m_localRotation) * (inParent - m_localPosition);
    return unrotated / glm::max(glm::abs(m_localScale), Vector3(1e-12f)) * glm::sign(m_localScale);
}

}  // namespace engine
