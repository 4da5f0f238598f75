#pragma once
// The page bookkeeping both page handlers share: exact-type look-ups, opening a page, and the
// enabled list that decides which pages take input. Internal to the handlers.
#include <typeindex>
#include <vector>

#include "engine/Ref.h"

class UIPage;
namespace engine {
class SceneObject;
}

namespace UIPageList {

using Pages = std::vector<engine::Ref<UIPage>>;

/// The first live page whose exact type is `type`, or null.
UIPage* Find(const Pages& pages, std::type_index type);
bool Contains(const Pages& pages, const UIPage* page);
void Remove(Pages& pages, const UIPage* page);
/// Drops the entries whose page has been destroyed.
void Prune(Pages& pages);
/// Raises, then deactivates and reactivates the page around enabling it, so that its activation
/// work runs again on every opening.
void Open(UIPage& page);
/// The enabled list after `page` was enabled: sorted highest drawing order first, `last` is its top.
void OnEnable(Pages& enabled, engine::Ref<UIPage>& last, UIPage& page);
/// The enabled list after `page` was disabled (not re-sorted).
void OnDisable(Pages& enabled, engine::Ref<UIPage>& last, UIPage& page);
/// From the top, pages take input down to and including the first modal one; the rest lose it.
void UpdateInput(const Pages& enabled);
/// Fills an empty page array from the page of each direct child, and numbers the pages.
void Collect(Pages& menus, const engine::SceneObject& owner);

}  // namespace UIPageList
