/*
 * Gathers the strings that tie the code to scene objects, animators and saved preferences, so that
 * each is spelled in one place. They are matched by their text, as in the slicer's HasTag test for
 * fruit, so a changed value must change in the scene or animator as well.
 */
#pragma once
// Fixed scene tags, animator trigger names and preference keys.
#include <string_view>

// The views refer to string literals, so they stay valid for the whole run and copying one copies
// no text.
struct Tags {
    // Scene tags.
    static constexpr std::string_view playerTag = "Player";
    static constexpr std::string_view fruitTag = "Fruit";
    // Identifier and text often differ from here on, so search for both before changing either:
    // comboNumTag stands for "ComboNumberText".
    static constexpr std::string_view comboNumTag = "ComboNumberText";
    static constexpr std::string_view comboCanvasTag = "ComboCanvas";
    static constexpr std::string_view comboTextLocations = "PossibleComboTextLocations";
    static constexpr std::string_view bottomFruitLaunchers = "BottomFruitLaunchers";
    static constexpr std::string_view sideFruitLaunchers = "SideFruitLaunchers";
    static constexpr std::string_view cameraTag = "MainCamera";
    static constexpr std::string_view gameControllerTag = "GameController";
    static constexpr std::string_view freezeEffectGameObjectTag = "FreezeEffectGameObject";
    static constexpr std::string_view frenzyEffectGameObjectTag = "FrenzyEffectGameObject";
    static constexpr std::string_view twoTimesScoreEffectGameObjectTag = "TwoTimesScoreEffectGameObject";
    static constexpr std::string_view playerMenuScoreText = "MenuScoreText";
    static constexpr std::string_view playerMenuLevelText = "MenuLevelText";
    static constexpr std::string_view PineappleTweenIcon = "PineappleTweenIcon";
    static constexpr std::string_view GameMusicAudio = "GameMusic";
    static constexpr std::string_view GameSfxAudio = "GameSfx";
    static constexpr std::string_view FruitPools = "FruitPools";
    static constexpr std::string_view OtherPools = "OtherPools";
    static constexpr std::string_view DojoChnager = "DojoChanger";

    // Animator trigger names.
    static constexpr std::string_view cutFruitAnimationTrigger = "CutFruit";
    // Holds the plain trigger name, not a hash of it.
    static constexpr std::string_view comboAnimStringToHash = "PlayComboTween";

    // Preference keys.
    static constexpr std::string_view experience = "playerExperience";
    // Saved values are found again by this text, so changing a key leaves what was stored under
    // the old one unread.
    static constexpr std::string_view arcadeScore = "arcadeScore";
    static constexpr std::string_view classicScore = "classicScore";
    static constexpr std::string_view relaxScore = "relaxScore";
    // The text of the three best-score keys contains "Mode", which their identifiers leave out.
    static constexpr std::string_view highestArcadeScore = "highestArcadeModeScore";
    static constexpr std::string_view highestClassicScore = "highestClassicModeScore";
    static constexpr std::string_view highestRelaxScore = "highestRelaxModeScore";
};
