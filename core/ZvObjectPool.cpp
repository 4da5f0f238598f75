/*
 * Hands out copies of a template and takes them back, growing when it runs short. m_owned holds
 * the copies the pool made or adopted, and m_list those that Get draws from. With auto-return,
 * busy copies stay in m_list and their active flag tells them apart; without it, a copy is missing
 * from m_list while in use. Copies destroyed elsewhere leave stale entries, so methods that
 * dereference list entries call DropDead first.
 */
#include "core/ZvObjectPool.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace Zv {

using engine::Ref;
using engine::SceneObject;

namespace {
bool Alive(const Ref<SceneObject>& r) { return r && !r.Get()->IsDestroyPending(); }
}  // namespace

void ZvObjectPool::OnCreate() { RebuildFromChildren(); }

void ZvObjectPool::RebuildFromChildren() {
    const std::vector<Ref<SceneObject>> before = std::move(m_list);
    m_list.clear();
    for (engine::Transform* child : transform().children()) {
        SceneObject& o = child->sceneObject();
        if (o.IsDestroyPending()) continue;
        // Without auto-return, an owned child that was not in the list is in a user's hands.
        // Listing it again would let Get give it out twice.
        const bool handedOut = !m_autoReturn && IsOwned(&o) &&
                               std::none_of(before.begin(), before.end(), [&](const Ref<SceneObject>& r) { return r.Get() == &o; });
        if (handedOut) continue;
        // Children the pool did not make, such as ones placed in the scene, are adopted, so Return
        // accepts them later.
        if (!IsOwned(&o)) m_owned.emplace_back(o);
        m_list.emplace_back(o);
    }
    // Never lowered here, so numbers already used in copy names are not given out again after
    // copies have been destroyed.
    m_nextIndex = std::max(m_nextIndex, static_cast<int>(m_owned.size()) + 1);
}

bool ZvObjectPool::IsOwned(const SceneObject* obj) const {
    return std::any_of(m_owned.begin(), m_owned.end(), [&](const Ref<SceneObject>& r) { return r.Get() == obj; });
}

bool ZvObjectPool::InList(const SceneObject* obj) const {
    return std::any_of(m_list.begin(), m_list.end(), [&](const Ref<SceneObject>& r) { return r.Get() == obj; });
}

bool ZvObjectPool::IsBusy(const SceneObject& obj) const { return m_autoReturn ? obj.IsActive() : !InList(&obj); }

void ZvObjectPool::DropDead() {
    std::erase_if(m_list, [](const Ref<SceneObject>& r) { return !Alive(r); });
    std::erase_if(m_owned, [](const Ref<SceneObject>& r) { return !Alive(r); });
}

int ZvObjectPool::CopyCount() const {
    return static_cast<int>(std::count_if(m_owned.begin(), m_owned.end(), Alive));
}

int ZvObjectPool::FreeCount() const {
    int n = 0;
    for (const auto& r : m_owned)
        if (Alive(r) && !IsBusy(*r.Get())) ++n;
    return n;
}

SceneObject* ZvObjectPool::MakeCopy() {
    if (!m_template) {
        engine::Log::Warning("ZvObjectPool " + name() + ": no template; no copy made");
        return nullptr;
    }
    // Built inside a construction scope and switched off before it closes, so a copy's own
    // creation hooks wait until it is first handed out and activated.
    SceneObject* copy = nullptr;
    {
        engine::Engine::ConstructionScope scope(engine::Engine::Current());
        copy = &engine::Instantiate(*m_template, transform().Position(), engine::kIdentityRotation, &transform());
        copy->SetActive(false);
    }
    copy->SetName(m_template->name + "-" + std::to_string(m_nextIndex++));
    m_owned.emplace_back(*copy);
    return copy;
}

void ZvObjectPool::DestroyCopy(SceneObject& obj) {
    // Unparented and taken off both lists before Destroy, so neither a walk over the children nor
    // a list search meets it afterwards.
    obj.transform().SetParent(nullptr);
    std::erase_if(m_list, [&](const Ref<SceneObject>& r) { return r.Get() == &obj; });
    std::erase_if(m_owned, [&](const Ref<SceneObject>& r) { return r.Get() == &obj; });
    engine::Destroy(obj);
}

void ZvObjectPool::CreateMore(int count, bool bAdd) {
    if (count <= 0) return;
    // Raising the target with the growth matters to Return, which destroys copies beyond m_count.
    // SetUpPool passes false because it has already set m_count to the full number.
    if (bAdd) m_count += count;
    for (int i = 0; i < count; ++i)
        if (SceneObject* copy = MakeCopy()) m_list.emplace_back(*copy);
}

SceneObject* ZvObjectPool::Get() {
    DropDead();
    if (m_autoReturn) {
        // The first pass looks for a free copy and, failing that, grows the pool; the second picks
        // up one of the new copies. If none could be made, the result is null.
        for (int attempt = 0; attempt < 2; ++attempt) {
            for (const auto& r : m_list)
                if (!r.Get()->IsActive()) return r.Get();
            // Comes before the growth step, so a visual pool that has any copy reuses its first
            // one instead of growing.
            if (m_visual && !m_list.empty()) return m_list.front().Get();
            // Grows by at least one even when m_step is 0, unlike the branch without auto-return,
            // where a step of 0 fixes the size.
            if (attempt == 0) CreateMore(std::max(1, m_step), true);
        }
        return nullptr;
    }
    if (m_list.empty() && m_step > 0) CreateMore(m_step, true);
    if (m_list.empty()) return nullptr;
    SceneObject* obj = m_list.front().Get();
    m_list.erase(m_list.begin());
    return obj;
}

void ZvObjectPool::Return(SceneObject* obj) {
    // With auto-return there is nothing to take back: switching the copy off is what frees it.
    if (!obj || m_autoReturn) return;
    DropDead();
    if (!IsOwned(obj)) {
        engine::Log::Warning("ZvObjectPool " + name() + ": " + obj->name() + " is not a copy of this pool; ignored");
        return;
    }
    if (InList(obj)) {
        engine::Log::Warning("ZvObjectPool " + name() + ": " + obj->name() + " was returned twice; ignored");
        return;
    }
    // Trims a pool whose target was lowered while copies were out. After ResetPool(2) with three
    // in use, the first two returned are kept and the third is destroyed.
    if (static_cast<int>(m_list.size()) < m_count) {
        // The user may have moved the copy to another parent, and RebuildFromChildren finds
        // children of the pool only.
        obj->transform().SetParent(&transform());
        obj->SetActive(false);
        m_list.emplace_back(*obj);
    } else {
        DestroyCopy(*obj);
    }
}

void ZvObjectPool::ResetPool(int count) {
    m_count = count;
    DropDead();
    // Surplus goes from the front, free copies only: a copy in use is never pulled from its user.
    for (size_t i = 0; i < m_list.size() && CopyCount() > m_count;) {
        SceneObject& o = *m_list[i].Get();
        if (IsBusy(o)) {
            ++i;
            continue;
        }
        // This erases entry i, so the next copy moves into its place and i must not advance.
        DestroyCopy(o);
    }
    if (CopyCount() > m_count)
        engine::Log::Info("ZvObjectPool " + name() + ": " + std::to_string(CopyCount() - m_count) + " surplus copies are in use and stay");
    while (CopyCount() < m_count) {
        SceneObject* copy = MakeCopy();
        // Without a template CopyCount never rises, and the loop would not end.
        if (!copy) break;
        m_list.emplace_back(*copy);
    }
}

void ZvObjectPool::SetUpPool(const engine::Template* tmpl, int count) {
    m_template = tmpl;
    m_count = count;
    CreateMore(count, false);
}

void ZvObjectPool::SetUpPool(bool editor) {
    DropDead();
    if (editor) {
        for (size_t i = 0; i < m_list.size();) {
            SceneObject& o = *m_list[i].Get();
            if (IsBusy(o)) {
                ++i;
                continue;
            }
            DestroyCopy(o);
        }
    }
    // Runs after the free copies are gone and before ResetPool, so that adopted children count
    // toward m_count and fewer new copies are made.
    RebuildFromChildren();
    // Restarts the numbering that RebuildFromChildren keeps high, so an emptied pool names its
    // copies from 1 again.
    if (editor) m_nextIndex = static_cast<int>(m_list.size()) + 1;
    ResetPool(m_count);
}

ZvObjectPool* ZvObjectPool::CreatePool(const engine::Template* tmpl, int count, engine::Transform* par, bool editor) {
    if (!tmpl) {
        engine::Log::Warning("ZvObjectPool: CreatePool without a template; no pool made");
        return nullptr;
    }
    SceneObject& object = engine::CreateObject(tmpl->name + "Pool", par);
    auto& pool = object.Add<ZvObjectPool>();
    pool.m_template = tmpl;
    pool.m_count = count;
    // Needs the template and count set above: ResetPool makes the copies from them.
    pool.SetUpPool(editor);
    return &pool;
}

}  // namespace Zv
