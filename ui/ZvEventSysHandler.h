#pragma once
// Answers which UI object the player has selected, through the event system of its own object
// or, failing that, the first one of the loaded scenes. The event system is held weakly and
// looked up again once it is gone (a scene change brings a new one).
#include <string_view>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/ui/EventDispatch.h"

namespace Zv {

class ZvEventSysHandler : public engine::Component {
public:
    static inline ZvEventSysHandler* I = nullptr;
    engine::Ref<engine::ui::EventSystem> m_eventSys;

    /// The event system, found again when the one held is gone; null when there is none.
    engine::ui::EventSystem* GetCurrentEventSys();
    bool IsClickedOn(const engine::SceneObject* obj);
    /// The selected object carries a component of exactly this type.
    bool IsClickedOnObjectType(const std::type_info& type);
    template <class T>
    bool IsClickedOnObjectType() {
        engine::SceneObject* o = GetClickedObj();
        return o && o->Get<T>();
    }
    bool IsClickedOnObjectName(std::string_view name);
    engine::SceneObject* GetClickedObj();
    /// True when nothing is selected, also when there is no event system at all.
    bool IsDoNotClickedAnyObject();

protected:
    void OnCreate() override;
    void OnDestroyed() override;
};

}  // namespace Zv
