#pragma once
// The enumerations the whole game shares: the mode of a round, the build order of the
// scenes, and the kinds of launched objects that are not fruit.
#include <cstdint>
#include <optional>
#include <string_view>

enum class GameModes : int32_t {
    Classic = 0,
    Arcade = 1,
    Relax = 2,
};

/// Build order of the game's scenes. Scenes are loaded by the enumerator name, so each
/// scene is registered under exactly the text ToString gives.
enum class Scene : int32_t {
    LogoScene = 0,
    LoadingScene = 1,
    MainMenuScene = 2,
    ClassicModeScene = 3,
    ArcadeModeScene = 4,
    RelaxModeScene = 5,
};

/// Indexes the bomb and power-up pools; the pools under "OtherPools" follow this order.
enum class ObjectType : int32_t {
    TwoTimesScoreBanana = 0,
    FrenzyBanana = 1,
    FreezeBanana = 2,
    MinusTenBomb = 3,
    GameOverBomb = 4,
};

/// The enumerator name ("ClassicModeScene"); empty for a value outside the enumeration.
std::string_view ToString(Scene scene);
std::string_view ToString(GameModes mode);
std::string_view ToString(ObjectType type);

/// The scene of that enumerator name, if any.
std::optional<Scene> SceneFromName(std::string_view name);

inline constexpr int kSceneCount = 6;
inline constexpr int kObjectTypeCount = 5;
