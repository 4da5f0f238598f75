/*
 * Keeps one child ZvObjectPool per listed template and routes requests for copies by the
 * template's name. CreatePools rereads the children through SetUp, retires pools whose template is
 * no longer listed, then makes or resets a pool for each listed one. Get and Return look names up
 * in the resulting map, so they find nothing until SetUp or CreatePools has filled it.
 */
#include "core/ZvCategoryPool.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace Zv {

void ZvCategoryPool::SetUp(bool editor) {
    PreSet::SetUp(editor);
    m_pools.clear();
    for (engine::Transform* child : transform().children()) {
        if (child->sceneObject().IsDestroyPending()) continue;
        // A pool without a template has no name to be looked up by and is left out. If two
        // children share a template name, the later one takes the entry.
        if (auto* pool = child->sceneObject().Get<ZvObjectPool>(); pool && pool->m_template)
            m_pools[pool->m_template->name] = pool;
    }
}

void ZvCategoryPool::CreatePools() {
    SetUp(false);
    for (auto it = m_pools.begin(); it != m_pools.end();) {
        const bool listed = std::any_of(m_templates.begin(), m_templates.end(),
                                        [&](const engine::Template* t) { return t && t->name == it->first; });
        if (listed || !it->second) {
            ++it;
            continue;
        }
        ZvObjectPool& pool = *it->second;
        pool.ResetPool(0);
        // ResetPool(0) spares copies in use. A pool that still has some stays as a child without a
        // map entry, and the next SetUp registers it again.
        if (pool.CopyCount() == 0) {
            pool.transform().SetParent(nullptr);
            engine::Destroy(pool.sceneObject());
        }
        it = m_pools.erase(it);
    }
    for (const engine::Template* t : m_templates) {
        if (!t) {
            engine::Log::Warning("ZvCategoryPool " + name() + ": an empty template slot is skipped");
            continue;
        }
        ZvObjectPool* pool = Find(t->name);
        if (!pool) {
            // Made with a count of 0, so that the settings below are in place before ResetPool
            // makes the copies.
            pool = ZvObjectPool::CreatePool(t, 0, &transform(), false);
            m_pools[t->name] = pool;
        }
        pool->m_step = m_poolSettings.m_step;
        pool->m_visual = m_poolSettings.m_visual;
        pool->m_autoReturn = m_poolSettings.m_autoReturn;
        pool->ResetPool(m_poolSettings.m_count);
    }
}

ZvObjectPool* ZvCategoryPool::Find(const std::string& category) {
    auto it = m_pools.find(category);
    return it != m_pools.end() ? it->second.Get() : nullptr;
}

engine::SceneObject* ZvCategoryPool::Get(const std::string& category) {
    if (ZvObjectPool* pool = Find(category)) return pool->Get();
    engine::Log::Warning("ZvCategoryPool " + name() + ": no pool for \"" + category + "\"");
    return nullptr;
}

void ZvCategoryPool::Return(const std::string& category, engine::SceneObject* o) {
    if (ZvObjectPool* pool = Find(category)) {
        pool->Return(o);
        return;
    }
    engine::Log::Warning("ZvCategoryPool " + name() + ": no pool for \"" + category + "\"");
}

}  // namespace Zv
