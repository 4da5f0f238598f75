#pragma once
// App utilities of the framework: store and social links (from core/BuildSettings), the online check, angles in the
// plane, path length and child look-up by name.
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace Zv::ZvHelper {

/// The app's store page: store host + "/store/apps/details?id=" + package id.
std::string GetAppLink();
/// Opens GetAppLink() when force is true; otherwise nothing. These openers return false when
/// the link could not be opened, so that a caller can tell the player.
bool RateUs(bool force);
/// Opens the maker's developer page: store host + "/store/apps/dev?id=" + developer id.
bool MoreGames();
/// Opens the maker's social page.
bool LikeSocialPage();
/// Inviting friends is not offered: both do nothing.
void Invite(const std::string& title, const std::string& message, const std::string& action, const std::string& deeplink);
void Invite();
/// True when the device reports any internet reachability.
bool IsOnline();

/// Signed angle in degrees from forwardDir to the direction fromPos -> toPos.
float GetAngle(const engine::Vector3& fromPos, const engine::Vector3& toPos, const engine::Vector3& forwardDir);
/// Signed angle in degrees between vDir and forwardDir, negative toward forwardDir's right (its
/// turn by -90 degrees about z). forwardDir is used as given, not normalised.
float GetAngle(const engine::Vector3& vDir, const engine::Vector3& forwardDir);
/// angle + 360 for negative angles.
float GetPositiveAngle(float angle);
/// angle - 360 above 180.
float GetNegativeAngle(float angle);
/// Sum of the distances between consecutive points; 0 for fewer than two.
float GetTotalLength(std::span<const engine::Vector3> path);

/// Depth first over the descendants of obj (not obj itself), each child before its own children
/// and those before the next child: the first named `name` that has a T, else null.
template <class T>
T* FindChildRecursive(const engine::SceneObject& obj, std::string_view name) {
    for (const engine::Transform* child : obj.transform().children()) {
        const engine::SceneObject& object = child->sceneObject();
        if (object.IsDestroyPending()) continue;
        if (object.name() == name)
            if (T* found = object.Get<T>()) return found;
        if (T* found = FindChildRecursive<T>(object, name)) return found;
    }
    return nullptr;
}

/// A new list with the elements in order.
template <std::ranges::input_range R>
std::vector<std::ranges::range_value_t<R>> GetList(const R& array) {
    std::vector<std::ranges::range_value_t<R>> list;
    for (const auto& element : array) list.push_back(element);
    return list;
}

}  // namespace Zv::ZvHelper
