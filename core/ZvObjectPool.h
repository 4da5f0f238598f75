#pragma once
// Pools of inactive copies of a template under the pool's object.
//
// With m_autoReturn a copy counts as free while its own active flag is off (the pool's own
// activity does not matter); without it, Get() takes a copy off the list and Return() puts it
// back. Copies destroyed from outside are dropped from the list and never handed out.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Templates.h"

struct ObjectPoolSettings {
    int m_count = 0;
    int m_step = 5;
    bool m_autoReturn = true;
    bool m_visual = false;
};

namespace Zv {

class ZvObjectPool : public engine::Component {
public:
    const engine::Template* m_template = nullptr;
    int m_count = 0;
    int m_step = 5;
    bool m_autoReturn = true;
    /// With auto-return and every copy in use, the first copy is handed out again.
    bool m_visual = false;
    std::vector<engine::Ref<engine::SceneObject>> m_list;

    /// A free copy, activated by the caller; null when the pool is empty and cannot grow.
    engine::SceneObject* Get();
    /// Takes a copy back (pools without auto-return). Objects that are not this pool's busy
    /// copies (returned twice, or from another pool) are ignored with a log line.
    void Return(engine::SceneObject* obj);
    /// Target `count` copies: free surplus copies are destroyed from the front; busy ones stay.
    void ResetPool(int count);
    void CreateMore(int count, bool bAdd);
    void SetUpPool(const engine::Template* tmpl, int count);
    /// Brings the pool to m_count copies; `editor` first destroys every free copy.
    void SetUpPool(bool editor);
    void CreatePool() { SetUpPool(true); }
    /// A new object "<template>Pool" with a pool of `count` copies, under `par` when given.
    /// Null (and a log line) without a template.
    static ZvObjectPool* CreatePool(const engine::Template* tmpl, int count, engine::Transform* par, bool editor);

    std::string TemplateName() const { return m_template ? m_template->name : std::string(); }
    /// Copies alive (free and busy).
    int CopyCount() const;
    int FreeCount() const;

protected:
    void OnCreate() override;

private:
    bool IsOwned(const engine::SceneObject* obj) const;
    bool InList(const engine::SceneObject* obj) const;
    bool IsBusy(const engine::SceneObject& obj) const;
    void DropDead();
    void RebuildFromChildren();
    engine::SceneObject* MakeCopy();
    void DestroyCopy(engine::SceneObject& obj);

    // Every copy this pool made or adopted, so that Return() can tell its own from strangers.
    std::vector<engine::Ref<engine::SceneObject>> m_owned;
    int m_nextIndex = 1;
};

}  // namespace Zv
