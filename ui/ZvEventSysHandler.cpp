/*
 * Every query goes through GetClickedObj, which asks GetCurrentEventSys for a live event system
 * and reads its selected object. With no event system there is no selection, and the queries
 * answer accordingly.
 */
#include "ui/ZvEventSysHandler.h"

#include "engine/Engine.h"

namespace Zv {

void ZvEventSysHandler::OnCreate() {
    I = this;
    GetCurrentEventSys();
}

void ZvEventSysHandler::OnDestroyed() {
    // Clears the pointer only if it is still this handler's, so a newer handler that has taken
    // over keeps its place.
    if (I == this) I = nullptr;
}

engine::ui::EventSystem* ZvEventSysHandler::GetCurrentEventSys() {
    // An event system about to be destroyed can still be reached through the reference, so it is
    // treated as gone already.
    if (engine::ui::EventSystem* held = m_eventSys.Get(); held && !held->sceneObject().IsDestroyPending()) return held;
    engine::ui::EventSystem* found = Get<engine::ui::EventSystem>();
    if (!found || sceneObject().IsDestroyPending()) found = engine::FindFirst<engine::ui::EventSystem>();
    m_eventSys.Reset(found);
    return found;
}

engine::SceneObject* ZvEventSysHandler::GetClickedObj() {
    engine::ui::EventSystem* es = GetCurrentEventSys();
    return es ? es->SelectedObject() : nullptr;
}

bool ZvEventSysHandler::IsClickedOn(const engine::SceneObject* obj) {
    engine::SceneObject* selected = GetClickedObj();
    // A null `obj` gives false even when nothing is selected.
    return selected && selected == obj;
}

// Compares the component's run-time type, so a class derived from `type` does not match.
bool ZvEventSysHandler::IsClickedOnObjectType(const std::type_info& type) {
    engine::SceneObject* selected = GetClickedObj();
    if (!selected) return false;
    for (const auto& c : selected->components())
        if (typeid(*c) == type) return true;
    return false;
}

bool ZvEventSysHandler::IsClickedOnObjectName(std::string_view name) {
    engine::SceneObject* selected = GetClickedObj();
    return selected && selected->name() == name;
}

bool ZvEventSysHandler::IsDoNotClickedAnyObject() { return GetClickedObj() == nullptr; }

}  // namespace Zv
