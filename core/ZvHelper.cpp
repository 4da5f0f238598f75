#include "core/ZvHelper.h"

#include <algorithm>
#include <cmath>

#include "core/BuildSettings.h"
#include "engine/Platform.h"

namespace Zv::ZvHelper {

std::string GetAppLink() {
    const BuildSettings& settings = BuildSettings::Get();
    return settings.storeHost + "/store/apps/details?id=" + settings.packageId;
}

bool RateUs(bool force) { return !force || engine::App::OpenURL(GetAppLink()); }

bool MoreGames() {
    const BuildSettings& settings = BuildSettings::Get();
    return engine::App::OpenURL(settings.storeHost + "/store/apps/dev?id=" + settings.developerId);
}

bool LikeSocialPage() { return engine::App::OpenURL(BuildSettings::Get().socialPage); }

void Invite(const std::string&, const std::string&, const std::string&, const std::string&) {}
void Invite() {}

bool IsOnline() { return engine::App::IsOnline(); }

float GetAngle(const engine::Vector3& fromPos, const engine::Vector3& toPos, const engine::Vector3& forwardDir) {
    return GetAngle(toPos - fromPos, forwardDir);
}

float GetAngle(const engine::Vector3& vDir, const engine::Vector3& forwardDir) {
    // forwardDir turned by -90 degrees about z, written out so that axis-aligned input stays exact.
    const engine::Vector3 right(forwardDir.y, -forwardDir.x, forwardDir.z);
    const float length = glm::length(vDir);
    // A direction too short to normalise counts as none (as the engine's own normalising does).
    const engine::Vector3 d = length > 1e-5f ? vDir / length : engine::Vector3(0);
    // Clamped: rounding can take the dot of two unit vectors just past 1, where acos has no value.
    const float a = std::acos(std::clamp(glm::dot(d, forwardDir), -1.0f, 1.0f));
    return (glm::dot(d, right) > 0 ? -a : a) * 57.29578f;
}

float GetPositiveAngle(float angle) { return angle < 0 ? angle + 360 : angle; }

float GetNegativeAngle(float angle) { return angle > 180 ? angle - 360 : angle; }

float GetTotalLength(std::span<const engine::Vector3> path) {
    float total = 0;
    for (size_t i = 1; i < path.size(); ++i) total += glm::distance(path[i - 1], path[i]);
    return total;
}

}  // namespace Zv::ZvHelper
