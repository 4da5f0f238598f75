/*
 * Maps the game's enumerations to their names and a scene name back to its value, using tables
 * indexed by enumerator value, so a table and its enumeration must keep the same order.
 */
#include "game/GameTypes.h"

#include <array>

namespace {
constexpr std::array<std::string_view, kSceneCount> kSceneNames = {
    "LogoScene", "LoadingScene", "MainMenuScene", "ClassicModeScene", "ArcadeModeScene", "RelaxModeScene",
};
constexpr std::array<std::string_view, 3> kModeNames = {"Classic", "Arcade", "Relax"};
constexpr std::array<std::string_view, kObjectTypeCount> kObjectTypeNames = {
    "TwoTimesScoreBanana", "FrenzyBanana", "FreezeBanana", "MinusTenBomb", "GameOverBomb",
};

template <std::size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& names, int32_t value) {
    // A number outside the table, such as 6 for a scene or -1, gives an empty view instead of an
    // out-of-range read.
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[static_cast<std::size_t>(value)]
                                                              : std::string_view{};
}
}  // namespace

std::string_view ToString(Scene scene) { return NameAt(kSceneNames, static_cast<int32_t>(scene)); }
std::string_view ToString(GameModes mode) { return NameAt(kModeNames, static_cast<int32_t>(mode)); }
std::string_view ToString(ObjectType type) { return NameAt(kObjectTypeNames, static_cast<int32_t>(type)); }

std::optional<Scene> SceneFromName(std::string_view name) {
    // The match is exact and case-sensitive; the index found is itself the enumerator value.
    for (std::size_t i = 0; i < kSceneNames.size(); ++i)
        if (kSceneNames[i] == name) return static_cast<Scene>(i);
    return std::nullopt;
}
