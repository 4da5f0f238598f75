#include "game/CutEffectPool.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderers.h"
#include "game/ObjectPoolScript.h"
#include "game/SplatterFade.h"
#include "shell/DestroyOwnObject.h"

engine::Ref<CutEffectPool> CutEffectPool::Instance;

namespace {

// The one-off start of each self-removing part; a reused copy runs it again.
template <class F>
void ForEachStarter(engine::Transform& t, F&& f) {
    engine::SceneObject& o = t.sceneObject();
    if (auto* d = o.Get<DestroyOwnObject>()) f(*d);
    if (auto* s = o.Get<SplatterFade>()) f(*s);
    for (size_t i = 0; i < t.ChildCount(); ++i) ForEachStarter(t.Child(i), f);
}

}  // namespace

void CutEffectPool::OnCreate() {
    Instance = this;
    // Salvos, fades and blade resets of a busy round run as routines: their frames are made now.
    engine::Routine::ReserveFrames(kRoutineFrameBytes, kRoutineFramesPerSize);
    m_parking = &engine::CreateObject("CutEffectParking");
    m_parking->SetActive(false);
    m_shelves.reserve(warm.size());
    for (const Warm& w : warm) {
        if (!w.effect) continue;
        Shelf& shelf = ShelfOf(*w.effect);
        shelf.copies.reserve(static_cast<size_t>(std::max(w.count, 0)) * 2);
        for (int i = 0; i < w.count; ++i) Make(shelf);
    }
}

void CutEffectPool::OnDestroyed() {
    if (Instance.Get() == this) Instance.Reset();
}

CutEffectPool::Shelf& CutEffectPool::ShelfOf(const engine::Template& effect) {
    for (Shelf& s : m_shelves)
        if (s.effect == &effect) return s;
    m_shelves.push_back(Shelf{&effect, {}});
    return m_shelves.back();
}

// Built under the inactive parking object, so that what it records is the template's state;
// then woken once and parked, so that its physics body and particle room are made now rather
// than at its first spawn. The random numbers drawn on waking are given back: a warmed pool
// leaves the game's random stream as it found it.
PooledEffect* CutEffectPool::Make(Shelf& shelf) {
    engine::SceneObject& root = engine::Instantiate(*shelf.effect, engine::Vector3(0), engine::kIdentityRotation,
                                                    &m_parking->transform());
    root.SetActive(false);
    auto& pooled = root.Add<PooledEffect>();
    pooled.Record();
    const engine::RandomStream drawn = engine::Random::Stream();
    root.transform().SetParent(nullptr, false);
    root.SetActive(true);
    root.SetActive(false);
    pooled.Park();
    engine::Random::Stream() = drawn;
    // Every copy woke with the same given-back draws, so all would park wearing one look; the
    // renderer makes ready only what parked copies wear, so they take turns through the looks.
    if (auto* fade = root.Get<SplatterFade>()) fade->WearLook(m_looksShown++);
    shelf.copies.emplace_back(&pooled);
    return &pooled;
}

void WakeUnplayed(engine::SceneObject& effect) {
    if (effect.IsActive()) return;
    std::vector<engine::ParticleSystem*> systems;
    effect.GetAllInChildren(systems, true);
    std::vector<bool> played(systems.size());
    for (size_t i = 0; i < systems.size(); ++i) {
        played[i] = systems[i]->playOnCreate;
        systems[i]->playOnCreate = false;
    }
    const engine::RandomStream drawn = engine::Random::Stream();
    effect.SetActive(true);
    effect.SetActive(false);
    engine::Random::Stream() = drawn;
    for (size_t i = 0; i < systems.size(); ++i) systems[i]->playOnCreate = played[i];
}

int CutEffectPool::Size(const engine::Template& effect) const {
    for (const Shelf& s : m_shelves)
        if (s.effect == &effect) return static_cast<int>(s.copies.size());
    return 0;
}

int CutEffectPool::Peak(const engine::Template& effect) const {
    for (const Shelf& s : m_shelves)
        if (s.effect == &effect) return s.peak;
    return 0;
}

std::vector<CutEffectPool::Usage> CutEffectPool::Usages() const {
    std::vector<Usage> usages;
    for (const Shelf& s : m_shelves) usages.push_back(Usage{s.effect, static_cast<int>(s.copies.size()), s.peak});
    return usages;
}

engine::SceneObject& CutEffectPool::Spawn(const engine::Template& effect, const engine::Vector3& position,
                                          const engine::Quaternion& rotation) {
    CutEffectPool* pool = Instance.Get();
    if (!pool || !pool->IsLive()) return engine::Instantiate(effect, position, rotation);
    Shelf& shelf = pool->ShelfOf(effect);
    PooledEffect* copy = nullptr;
    int busy = 0;
    for (auto& slot : shelf.copies) {
        PooledEffect* c = slot.Get();
        if (!c) continue;
        if (c->m_free && !c->sceneObject().IsDestroyPending()) {
            if (!copy) copy = c;
        } else {
            ++busy;
        }
    }
    shelf.peak = std::max(shelf.peak, busy + 1);
    if (!copy) copy = pool->Make(shelf);
    copy->Restore();
    copy->m_free = false;
    copy->m_retireAt = -1;
    engine::SceneObject& root = copy->sceneObject();
    root.transform().SetPose(position, rotation);
    root.SetActive(true);
    return root;
}

void CutEffectPool::Remove(engine::SceneObject& effect, float delaySeconds) {
    PooledEffect* pooled = effect.Get<PooledEffect>();
    if (!pooled) {
        engine::Destroy(effect, delaySeconds);
        return;
    }
    // As with destroying, the earliest removal asked for wins.
    const double due = engine::Time::GameSecondsExact() + std::max(0.0f, delaySeconds);
    if (pooled->m_retireAt < 0 || due < pooled->m_retireAt) pooled->m_retireAt = due;
}

void PooledEffect::Record() {
    m_poses.clear();
    m_looks.clear();
    std::vector<engine::Transform*> stack{&transform()};
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        m_poses.push_back(Pose{t, t->parent(), t->LocalPosition(), t->LocalRotation(), t->LocalScale(),
                               t->sceneObject().IsActive()});
        if (auto* r = t->sceneObject().Get<engine::MeshRenderer>()) m_looks.push_back(Look{r, r->tint, r->material});
        for (size_t i = 0; i < t->ChildCount(); ++i) stack.push_back(&t->Child(i));
    }
}

// Back to what the template made: where each part sat, its tint and material, a still body and no particles.
void PooledEffect::Restore() {
    for (size_t i = 1; i < m_poses.size(); ++i) {
        const Pose& p = m_poses[i];
        if (p.transform->parent() != p.parent) p.transform->SetParent(p.parent, false);
        p.transform->SetLocalPosition(p.position);
        p.transform->SetLocalRotation(p.rotation);
        p.transform->SetLocalScale(p.scale);
        p.transform->sceneObject().SetActive(p.active);
        engine::SceneObject& o = p.transform->sceneObject();
        if (auto* body = o.Get<engine::RigidBody>()) {
            body->SetVelocity(engine::Vector3(0));
            body->SetSpin(engine::Vector3(0));
        }
        if (auto* particles = o.Get<engine::ParticleSystem>()) particles->Clear();
    }
    if (auto* particles = Get<engine::ParticleSystem>()) particles->Clear();
    if (auto* body = Get<engine::RigidBody>()) {
        body->SetVelocity(engine::Vector3(0));
        body->SetSpin(engine::Vector3(0));
    }
    for (const Look& look : m_looks) {
        look.renderer->tint = look.tint;
        look.renderer->material = look.material;
    }
    ForEachStarter(transform(), [](auto& c) { c.Rearm(); });
    // A fresh copy starts in the first-frame stage after its spawn: this frame's when it was
    // spawned in a physics step (a cut by contact), the next frame's otherwise.
    m_beginFrame = engine::Time::FrameNumber() + (engine::Time::InPhysicsStep() ? 0 : 1);
    m_beginPending = true;
}

void PooledEffect::OnFrame() {
    if (!m_beginPending || engine::Time::FrameNumber() < m_beginFrame) return;
    m_beginPending = false;
    ForEachStarter(transform(), [](auto& c) { c.Begin(); });
}

// Removal is due in the delayed-destroy stage, before late hooks; the copy leaves then.
void PooledEffect::OnLateFrame() {
    if (m_retireAt >= 0 && engine::Time::GameSecondsExact() + 1e-9 >= m_retireAt) Retire();
}

void PooledEffect::Retire() {
    m_retireAt = -1;
    m_beginPending = false;
    sceneObject().SetActive(false);
    Park();
    m_free = true;
}

// Every part switched off by its own flag as well (no hook runs: the root is already off), so
// that searches over all objects pass a parked copy at their first and cheapest check.
void PooledEffect::Park() {
    for (size_t i = 1; i < m_poses.size(); ++i) m_poses[i].transform->sceneObject().SetActive(false);
}

long long PooledCopiesMade() {
    long long copies = 0;
    if (const CutEffectPool* effects = CutEffectPool::Instance.Get())
        for (const CutEffectPool::Usage& u : effects->Usages()) copies += u.copies;
    for (const ObjectPoolScript* pool : engine::FindAll<ObjectPoolScript>(true))
        copies += static_cast<long long>(pool->pooledObjects.size());
    return copies;
}
