#pragma once
// A set of object pools under one object, looked up by their template's name.
#include <map>
#include <string>
#include <vector>

#include "core/ZvObjectPool.h"
#include "ui/PreSet.h"

namespace Zv {

class ZvCategoryPool : public PreSet {
public:
    std::vector<const engine::Template*> m_templates;
    ObjectPoolSettings m_poolSettings;
    std::map<std::string, engine::Ref<ZvObjectPool>> m_pools;

    /// Registers the child pools by their template's name.
    void SetUp(bool editor) override;
    /// One pool per template with the settings. A pool that already exists for a template is
    /// reset in place, so copies in use survive; pools of templates no longer listed go.
    void CreatePools();
    /// Null (logged) for an unknown category.
    engine::SceneObject* Get(const std::string& category);
    void Return(const std::string& category, engine::SceneObject* o);

private:
    ZvObjectPool* Find(const std::string& category);
};

}  // namespace Zv
