/*
 * Builds the playable round scene for the three game modes from one shared arena description and
 * one table of tuning values per mode. The builder registers templates if they are not there yet,
 * then makes the camera, pause menu, slicer, HUD, combo canvas, effects, launchers with their
 * pools, and the boundary below the view; the round object that joins them comes near the end.
 * Order matters: the pools and the effect warm-up look templates up by name, the effects hang
 * their words on the HUD, and the round object takes pointers into the HUD and the slicer. Painted
 * textures are kept for the whole process, so a later load of a scene reuses them. The round
 * assembly and the value tables are also offered to other callers.
 */
#include "content/scenes/ModeScenes.h"
// Sections, each opening with a "// [SECTION] " line: Values, HUD, Combo, Effects, Launchers, Pause menu, Scene, Interface.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/EngineAssets.h"
#include "content/Layers.h"
#include "content/procedural/Textures.h"
#include "content/scenes/ArenaDressing.h"
#include "content/scenes/SceneKit.h"
#include "content/scenes/SceneParts.h"
#include "content/templates/GameplayTemplates.h"
#include "content/templates/ShellTemplates.h"
#include "core/MovHelper.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/PixelFont.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UI.h"
#include "game/CountdownTimer.h"
#include "game/DojoBoundaryController.h"
#include "game/FreezeEffect.h"
#include "game/BannerWords.h"
#include "game/FrenzyEffect.h"
#include "game/ScorePopups.h"
#include "game/FruitDestroyCombo.h"
#include "game/FruitLauncher.h"
#include "game/CutEffectPool.h"
#include "game/GameController.h"
#include "game/GenericUIElementFade.h"
#include "game/LauncherController.h"
#include "game/ObjectPoolScript.h"
#include "game/ShowCutFruitUI.h"
#include "game/Tags.h"
#include "game/TwoTimesScoreEffect.h"
#include "shell/GameRenderSettings.h"
#include "shell/SettingsAndPauseMenu.h"

namespace content {

namespace {

// Textures every mode scene shows: painted once per process (the disk keeps them between runs)
// rather than on each load of a scene, and shared by all its loads.
procedural::ImageData MakeFrostBorder();
// Declared ahead of its body because BannerBand calls it here, before the drawing code further
// down.
procedural::ImageData MakeBanner(std::string_view word);
// PaintedOnce takes a painter without parameters as its template argument, so each marker colour
// needs a function of its own. That also gives blue and red separate cached textures.
procedural::ImageData BlueMarker() { return procedural::MakeLifeMarker(procedural::LifeMarkerColor::Blue); }
procedural::ImageData RedMarker() { return procedural::MakeLifeMarker(procedural::LifeMarkerColor::Red); }
// Gives MakeBanner the parameterless form that PaintedOnce needs. The freeze, frenzy and double
// score banners share this one texture and differ by their sprite colour.
procedural::ImageData BannerBand() { return MakeBanner(""); }

// Each painter makes its own instance of this function and so its own static texture. The name
// counts on the first call for a painter and is ignored afterwards, so a painter must go with one
// name wherever it is used; "life_red" with RedMarker appears both in the HUD and among the miss
// markers.
template <procedural::ImageData (*Make)()>
engine::TexturePtr PaintedOnce(std::string_view name) {
    // A function-local static is initialised once, on the first call, even if several threads
    // arrive together. It then holds its reference until the process ends, so unloading a scene
    // does not drop the texture.
    static const engine::TexturePtr texture = MakeCatalogTexture(name, Make);
    return texture;
}

// [SECTION] Values

// The camera (SceneParts.h) sees about 97 x 55 units of the arena plane z = 0, from
// y = -27 to 27. Fruit rise from below the view into its upper half: a throw of speed v
// climbs v^2 / (2 g), so from y = -34 speeds of 64 to 80 under g = 60 reach y = 0 to 19
// in 1.1 to 1.3 s and are back below the view about 2.5 s after the throw. The sideways
// ranges keep each launcher's apexes inside x = +-36.
const ArenaValues kArena{
    .gravity = {0, -60, 0},
    .arenaPlaneZ = kArenaBackgroundZ,
    .boundaryCentre = {0, -55, 0},  // top at y = -40, below every launcher
    .boundarySize = {300, 30, 80},
    .bottomLaunchers = {{
        {{-30, -34, 0}, 0, 64, 80, 0.05f, 0.35f},
        {{-15, -34, 0}, 0, 64, 80, -0.05f, 0.25f},
        {{0, -34, 0}, 0, 64, 80, -0.2f, 0.2f},
        {{15, -34, 0}, 0, 64, 80, -0.25f, 0.05f},
        {{30, -34, 0}, 0, 64, 80, -0.35f, -0.05f},
    }},
    // Just outside the view, thrown inwards at 40 degrees from the vertical (frenzy only).
    .sideLaunchers = {{
        {{-54, -20, 0}, -40, 72, 82, -0.05f, 0.05f},
        {{54, -20, 0}, 40, 72, 82, -0.05f, 0.05f},
    }},
    .fruitPoolSize = 5,
    .bananaPoolSize = 2,
    .bombPoolSize = 4,
    .missMarkerHeight = 0.08f,
};

// Classic gives time to read each salvo, since a single dropped fruit costs a life and a
// bomb ends the round; Arcade is denser and shorter-spaced; Relax keeps a steady stream.
const ModeSceneValues kClassic{
    .mode = GameModes::Classic,
    .waitForMenuAtEnd = 1.5f,
    .timeBetweenLaunches = 3.2f,
    .minWaitTime = 0.2f,
    .maxWaitTime = 1.4f,
    .bottomLauncherSalvoAmount = 2,
    .maximumSimultaneousFruitLaunches = 6,
    .resetFruitLauncherAmount = 2,
    .BombSalvoAmount = 1,
    .maxBombSalvoAmt = 3,  // at most two game-over bombs in one salvo
    .powerUpSalvoAmount = 0,
    .freezeBananaPowerUpCount = 0,
    .frenzyBananaPowerUpCount = 0,
    .twoTimesScoreBananaPowerUpCount = 0,
    .sideLauncherSalvoAmount = 0,
    .goTextDelay = 1.0f,
    .warmFruit = 5,
    .warmBombs = 4,
    .warmEffects = {.fruitPieces = 4, .fruitSlice = 4, .fruitBurst = 5, .gameOverBomb = 2},
};

// Of the three tables this is the one with power-up and side salvo amounts above zero. Its warm
// counts also exceed the arena's pool sizes: BuildLaunchers takes the larger number, so each fruit
// pool holds max(5, 8) = 8 and each bomb pool max(4, 5) = 5.
const ModeSceneValues kArcade{
    .mode = GameModes::Arcade,
    .waitForMenuAtEnd = 1.5f,
    .timeBetweenLaunches = 2.4f,
    .minWaitTime = 0.1f,
    .maxWaitTime = 1.2f,
    .bottomLauncherSalvoAmount = 3,
    .maximumSimultaneousFruitLaunches = 8,
    .resetFruitLauncherAmount = 3,
    .BombSalvoAmount = 1,
    .maxBombSalvoAmt = 3,
    .powerUpSalvoAmount = 2,
    .freezeBananaPowerUpCount = 1,
    .frenzyBananaPowerUpCount = 1,
    .twoTimesScoreBananaPowerUpCount = 1,
    .sideLauncherSalvoAmount = 4,
    .goTextDelay = GameController::kLeadInSeconds,
    .warmFruit = 8,  // a frenzy's side salvos
    .warmBombs = 5,
    .warmEffects = {.fruitPieces = 5, .fruitSlice = 5, .fruitBurst = 6, .minusTenBomb = 6, .bananaBurst = 2},
};

// The warm counts equal the arena's pool sizes (5 fruit, 4 bombs), so the pools come out at the
// arena's numbers. The warm effects name fruit effects and leave the bomb and banana ones at their
// defaults.
const ModeSceneValues kRelax{
    .mode = GameModes::Relax,
    .waitForMenuAtEnd = 1.5f,
    .timeBetweenLaunches = 3.0f,
    .minWaitTime = 0.2f,
    .maxWaitTime = 1.6f,
    .bottomLauncherSalvoAmount = 3,
    .maximumSimultaneousFruitLaunches = 9,
    .resetFruitLauncherAmount = 3,
    .BombSalvoAmount = 1,
    .maxBombSalvoAmt = 2,
    .powerUpSalvoAmount = 0,
    .freezeBananaPowerUpCount = 0,
    .frenzyBananaPowerUpCount = 0,
    .twoTimesScoreBananaPowerUpCount = 0,
    .sideLauncherSalvoAmount = 0,
    .goTextDelay = GameController::kLeadInSeconds,
    .warmFruit = 5,
    .warmBombs = 4,
    .warmEffects = {.fruitPieces = 5, .fruitSlice = 6, .fruitBurst = 6},
};

// The clock, the HUD and the effects look the same in every mode.
constexpr float kLivesRight = 128;  // right of the lives row: room for the pause button in the corner
// AddRound copies these into the CountdownTimer and RoundClock() hands them out, so a change here
// reaches both.
const ClockValues kClock{
    .flashesBelow = 10, .flashHalfPeriod = 0.25f, .color = {1, 1, 1, 1}, .flashColor = {1, 0.3f, 0.25f, 1}};
constexpr engine::Color kPanelColor{0, 0, 0, 0.55f};
// The banner, frost and tint rest colours have alpha 0, so their sprites are in the scene from the
// start without being seen. AddBannerWords takes just the red, green and blue of a banner colour
// and sets its own alpha.
constexpr engine::Color kFreezeBannerColor{0.55f, 0.85f, 1, 0};
constexpr engine::Color kFrostColor{0.75f, 0.92f, 1, 0};
constexpr engine::Color kFrenzyBannerColor{1, 0.55f, 0.1f, 0};
constexpr engine::Color kDoubleBannerColor{1, 0.82f, 0.2f, 0};
// Used twice: as the tint sprite's first colour and as the effect's startAndEndColor. Keeping them
// one constant means the sprite is built in the same state the effect is given to start from and
// return to.
constexpr engine::Color kFrenzyRestColor{1, 1, 1, 0};
// Alpha 0.3 lets the arena show through while the tint changes.
const std::vector<engine::Color> kFrenzyColors{
    {1, 0.2f, 0.2f, 0.3f}, {1, 0.75f, 0.1f, 0.3f}, {0.3f, 1, 0.3f, 0.3f},
    {0.2f, 0.8f, 1, 0.3f}, {0.6f, 0.3f, 1, 0.3f},  {1, 0.3f, 0.8f, 0.3f},
};
// The pause menu: the arena darkens at once and a band rises behind the pause page in a third of
// a second of real time, so it also moves while the round is paused.
constexpr int kPauseMenuSortingOrder = 50;  // over the HUD, under the pages
constexpr engine::Color kPauseDim{0, 0, 0, 0.45f};
constexpr engine::Color kPauseBand{0.06f, 0.04f, 0.08f, 1};
constexpr engine::Color kPauseBandEdge{0.93f, 0.55f, 0.17f, 1};
// The height also sets where the edge lines sit and how far down the band starts, so both follow
// when it changes.
constexpr engine::Vector2 kPauseBandSize{2400, 600};  // wider than any screen shape the canvas takes
constexpr float kPauseSlideSpeed = 3;
constexpr float kRoundMusicVolume = 0.4f;
// Combo anchors on the arena plane: upper and lower row, left, middle and right.
const engine::Vector3 kComboAnchors[] = {{-30, 14, 0}, {0, 14, 0}, {30, 14, 0}, {-30, -8, 0}, {0, -8, 0}, {30, -8, 0}};

// [SECTION] HUD

struct Hud : RoundHud {
    // Kept out of RoundHud because AddRound has no use for it; BuildEffects needs it, both for the
    // effect's text and to reach the HUD canvas through its parent.
    engine::SceneObject* twoTimes = nullptr;
};

// The controller writes the scores of all three modes; only this mode's pair is shown.
Hud BuildHud(engine::Scene& scene, const ModeSceneValues& values) {
    using engine::ui::TextAlign;
    // Filled in as the canvas is built and returned by value. Its pointers refer to objects the
    // scene owns, so it must not be used after the scene is gone.
    Hud hud;
    auto& canvas = scene.CreateObject("HUD");
    canvas.SetLayer(Layers::kUI);
    // The canvases stack by this number: combo 5, HUD 10, pause menu 50.
    canvas.Add<engine::ui::Canvas>().sortingOrder = 10;

    auto& icon = kit::Child(canvas, "ScoreIcon", Tags::PineappleTweenIcon);
    kit::Place(icon, {.anchor = {0, 1}, .offset = {28, -24}, .size = {72, 72}});
    icon.Add<engine::ui::Image>().sprite = PaintedOnce<procedural::MakeScoreIcon>("score_icon");
    auto& pulse = icon.Add<engine::Animator>();
    // The scale rises and falls in a triangle: t = 0 gives 1, t = 0.25 gives 1.15, t = 0.5 gives
    // 1.3 and t = 1 gives 1 again. Ending at 1 matters, since the last value written stays on the
    // icon.
    pulse.AddTrigger(Tags::cutFruitAnimationTrigger, {0.2f, [](engine::SceneObject& target, float t) {
                                                          const float s = 1 + 0.3f * (t < 0.5f ? t : 1 - t) * 2;
                                                          target.transform().SetLocalScale({s, s, 1});
                                                      }});

    // The index is the numeric value of GameModes: the loop compares it with values.mode, and
    // AddRound reads slot 0 as classic, 1 as arcade and 2 as relax. The enum, this list and
    // AddRound have to change together.
    const char* modeNames[] = {"Classic", "Arcade", "Relax"};
    for (int m = 0; m < 3; ++m) {
        const bool shown = m == static_cast<int>(values.mode);
        auto& score = kit::Child(canvas, std::string(modeNames[m]) + "Score");
        kit::Place(score, {.anchor = {0, 1}, .offset = {112, -22}, .size = {300, 76}});
        // The text of a hidden mode is stored too, so the controller has a valid target for all
        // three scores whichever mode runs.
        hud.scores[static_cast<size_t>(m)] = &kit::AddText(score, "0", 64, {.alignment = TextAlign::MiddleLeft});
        score.SetActive(shown);
        auto& best = kit::Child(canvas, std::string(modeNames[m]) + "Best");
        kit::Place(best, {.anchor = {0, 1}, .offset = {112, -96}, .size = {300, 40}});
        hud.bests[static_cast<size_t>(m)] = &kit::AddText(best, "0", 30, {.alignment = TextAlign::MiddleLeft});
        best.SetActive(shown);
    }
    auto& bestLabel = kit::Child(canvas, "BestLabel");
    kit::Place(bestLabel, {.anchor = {0, 1}, .offset = {28, -96}, .size = {84, 40}});
    kit::AddText(bestLabel, "BEST", 26, {.alignment = TextAlign::MiddleLeft});

    auto& twoTimes = kit::Child(canvas, "TwoTimesScore");
    // Under the clock: beside the score it ran into the clock on narrow screens.
    kit::Place(twoTimes, {.anchor = {0.5f, 1}, .offset = {0, -96}, .size = {120, 56}});
    kit::AddText(twoTimes, "2X", 48).color = {1, 0.85f, 0.2f, 1};
    // Must stay a direct child of the HUD canvas: BuildEffects takes this object's parent as the
    // HUD and hangs the banner words there.
    hud.twoTimes = &twoTimes;

    // What each cut was worth, rising from the blade.
    auto& popups = canvas.Add<ScorePopups>();
    // The texts are made with the scene and start without words; ScorePopups gets them as a list
    // and does not have to create these during play.
    for (int i = 0; i < 8; ++i) {
        auto& popup = kit::Child(canvas, "ScorePopup" + std::to_string(i));
        kit::Place(popup, {.size = {220, 70}});
        popups.texts.push_back(&kit::AddText(popup, "", 52));
    }

    auto& clock = kit::Child(canvas, "Clock");
    kit::Place(clock, {.anchor = {0.5f, 1}, .offset = {0, -22}, .size = {240, 76}});
    hud.clock = &kit::AddText(clock, "", 64);

    // Lives, right to left as they go: marker 0 is the first life lost.
    const auto blueLook = PaintedOnce<BlueMarker>("life_blue");
    const auto redLook = PaintedOnce<RedMarker>("life_red");
    for (int i = 0; i < 3; ++i) {
        // Offsets are from the top right corner: i = 0, 1, 2 gives x = -256, -192 and -128. A step
        // of 64 with markers 56 wide leaves a gap of 8, and the last one stops at kLivesRight to
        // leave the corner free.
        const engine::Vector2 at{-kLivesRight - 64.0f * static_cast<float>(2 - i), -28};
        auto& blue = kit::Child(canvas, "LifeBlue" + std::to_string(i));
        kit::Place(blue, {.anchor = {1, 1}, .offset = at, .size = {56, 56}});
        blue.Add<engine::ui::Image>().sprite = blueLook;
        blue.SetActive(false);
        hud.blue.push_back(&blue);
        // Blue and red marker i share one position, so showing one in place of the other looks
        // like a change of colour. Both lists are filled in the same order, and AddRound passes
        // them on in that order, so an index means the same life in each.
        auto& red = kit::Child(canvas, "LifeRed" + std::to_string(i));
        kit::Place(red, {.anchor = {1, 1}, .offset = at, .size = {56, 56}});
        red.Add<engine::ui::Image>().sprite = redLook;
        // Both colours start inactive; building the HUD shows no lives by itself, and the lists go
        // to the GameController.
        red.SetActive(false);
        hud.red.push_back(&red);
    }

    auto& start = kit::Child(canvas, "RoundStart");
    auto& duration = kit::Child(start, "Duration");
    kit::Place(duration, {.offset = {0, 60}, .size = {700, 100}});
    auto& durationText = kit::AddText(duration, "", 72);
    auto& go = kit::Child(start, "Go");
    kit::Place(go, {.offset = {0, -50}, .size = {500, 120}});
    auto& goText = kit::AddText(go, "GO!", 96);
    auto& fade = start.Add<GenericUIElementFade>();
    fade.m_timerText = durationText;
    fade.m_goText = goText;
    // Counted back from the controller's lead-in, so the duration text's delay moves along when
    // the lead-in is changed. The delay for the start word comes from the mode: 1 second in
    // Classic, the full lead-in in Arcade and Relax.
    fade.fadeOutDelayTime = GameController::kLeadInSeconds - 1.5f;
    fade.fadeOutCompletedValue = 0;
    fade.fadeOutSpeed = 0.5f;
    fade.fadeOutDelayTimeForGoText = values.goTextDelay;
    fade.fadeOutCompletedValueForGoText = 0;
    fade.fadeOutSpeedForGoText = 0.4f;

    // The running mode's hint under the start word, shrinking away with it.
    auto& hints = start.Add<ShowCutFruitUI>();
    // Makes a hint as a child of the start word, which is why it follows that word's scale. All
    // three hints exist in each mode's scene, and ShowCutFruitUI receives them in separate lists
    // by mode.
    const auto hint = [&](const char* name, const char* words) -> engine::Ref<engine::ui::Text> {
        auto& o = kit::Child(go, name);
        kit::Place(o, {.offset = {0, -100}, .size = {900, 60}});
        return &kit::AddText(o, words, 34);
    };
    hints.classicModeCutFruitText = {hint("ClassicHint", "DROP THREE AND IT IS OVER")};
    hints.arcadeModeCutFruitText = {hint("ArcadeHint", "DODGE BOMBS, CATCH BANANAS")};
    hints.relaxModeCutFruitText = {hint("RelaxHint", "NO BOMBS, JUST FRUIT")};

    auto& panel = kit::Child(canvas, "GameOverPanel");
    // Stretched over the whole canvas, so the dark panel covers the view at any screen shape; the
    // words inside have a fixed size.
    panel.Add<engine::ui::UIRect>().Stretch();
    panel.Add<engine::ui::Image>().color = kPanelColor;
    auto& words = kit::Child(panel, "GameOverText");
    // Narrow enough for a 9:21 portrait canvas.
    kit::Place(words, {.size = {600, 120}});
    kit::AddText(words, "GAME OVER", 84);
    hud.panel = &panel;
    return hud;
}

// [SECTION] Combo

void BuildComboCanvas(engine::Scene& scene) {
    auto& canvasObject = scene.CreateObject("ComboCanvas", std::string(Tags::comboCanvasTag));
    canvasObject.SetLayer(Layers::kUI);
    auto& canvas = canvasObject.Add<engine::ui::Canvas>();
    // Lower than the HUD's 10, so scores and clock draw over a combo that appears near them.
    canvas.sortingOrder = 5;
    // The combo places its text in this rectangle's canvas pixels.
    auto& rect = canvasObject.Add<engine::ui::UIRect>();
    // With anchors and pivot in the lower left corner and the size of the whole canvas, a position
    // inside this rectangle is the same as a canvas pixel position: (0, 0) is the lower left
    // corner. A centred pivot would shift combo texts by half the canvas.
    rect.anchorLow = rect.anchorHigh = {0, 0};
    rect.pivot = {0, 0};
    rect.size = canvas.Size();
    // Hides the number and its label together through the group, while the objects themselves stay
    // active.
    canvasObject.Add<engine::ui::CanvasGroup>().alpha = 0;

    auto& number = kit::Child(canvasObject, "ComboNumber", Tags::comboNumTag);
    kit::Place(number, {.size = {260, 120}});
    kit::AddText(number, "", 96).color = {1, 0.9f, 0.3f, 1};
    auto& tween = number.Add<engine::Animator>();
    // Shrinks the number into place: scale 1.6 at t = 0, 1.3 at t = 0.5 and 1 at t = 1. The label
    // is a child of the number and scales with it.
    tween.AddTrigger(Tags::comboAnimStringToHash, {0.35f, [](engine::SceneObject& target, float t) {
                                                       const float s = 1.6f - 0.6f * t;
                                                       target.transform().SetLocalScale({s, s, 1});
                                                   }});
    auto& label = kit::Child(number, "ComboLabel");
    kit::Place(label, {.offset = {0, -70}, .size = {260, 50}});
    kit::AddText(label, "COMBO", 36);
    canvasObject.Add<FruitDestroyCombo>();

    // The anchors carry nothing but a position and a tag. They are scene objects in world units,
    // unlike the combo text, which lives in canvas pixels.
    for (const engine::Vector3& at : kComboAnchors) {
        auto& anchor = scene.CreateObject("ComboAnchor", std::string(Tags::comboTextLocations));
        anchor.transform().SetPosition(at);
    }
}

// [SECTION] Effects

engine::ParticleSystem& AddFallingParticles(engine::SceneObject& o, engine::Color colour, float rate) {
    // The steady number of particles is at most rate times longest life: 60 x 3.5 = 210 for the
    // snow and 80 x 3.5 = 280 for the sparks, both under the cap of 400. A rate above about 114
    // could reach the cap and thin the stream. The end colour keeps the hue and drops alpha to 0,
    // so particles fade out instead of vanishing at once.
    auto& particles = o.Add<engine::ParticleSystem>();
    particles.Apply({.looping = true, .emissionRate = rate, .burstCount = 0,
                     .startLifetimeMin = 2, .startLifetimeMax = 3.5f, .startSpeedMin = 4, .startSpeedMax = 10,
                     .startSizeMin = 0.4f, .startSizeMax = 1.0f,
                     .startColor = colour, .endColor = {colour.r, colour.g, colour.b, 0},
                     .shapeRadius = 45, .shapeDirection = {0, -1, 0}, .maxParticles = 400,
                     .material = engine::MakeMaterial("Additive", PaintedOnce<procedural::MakeParticleSprite>("particle"))});
    return particles;
}

// White frost that thickens towards the screen edges and leaves the middle clear, so the fruit
// stay in sight while the round is slowed; the sprite's colour tints it.
procedural::ImageData MakeFrostBorder() {
    // 128 x 72 has the same 16:9 shape as the 80 x 45 sprite it is shown on, so the frost is
    // equally deep on all four sides. Change one and the other has to follow.
    procedural::ImageData image;
    image.width = 128;
    image.height = 72;
    image.rgba.resize(static_cast<size_t>(image.width * image.height) * 4);
    constexpr float kDepth = 0.16f;  // share of the shorter side the frost reaches in
    // 0.16 x 72 = 11.52 texels.
    const float reach = kDepth * static_cast<float>(image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Distance in texels to the nearest of the four borders, 0 on the border itself.
            const float edge = static_cast<float>(std::min({x, y, image.width - 1 - x, image.height - 1 - y}));
            // Falls from 1 at the border to 0 at the reach; the clamp keeps the middle, where the
            // difference is negative, at exactly 0.
            const float a = std::clamp(1 - edge / reach, 0.0f, 1.0f);
            uint8_t* px = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
            px[0] = px[1] = px[2] = 255;
            // Squaring makes the frost fall off quickly behind the border. Edge 0 gives alpha 255,
            // edge 6 gives 1 - 6 / 11.52 = 0.479, squared 0.23, so 59, and from edge 12 on it is
            // 0.
            px[3] = static_cast<uint8_t>(std::lround(255 * a * a));
        }
    return image;
}

// A power-up banner: a translucent band, soft at top and bottom, with the word in white block
// letters ringed dark so it reads over any fruit; the sprite's colour tints it.
procedural::ImageData MakeBanner(std::string_view word) {
    // The image height is tied to this: seven rows of 4 texels make 28, which leaves 4 above and
    // below in 36, room for the two-texel ring.
    constexpr int kCell = 4;  // texels per letter dot
    procedural::ImageData image;
    image.width = 440;
    image.height = 36;
    image.rgba.resize(static_cast<size_t>(image.width * image.height) * 4);
    // One flag per texel for the letters. They are all marked before any colour is chosen, because
    // the ring around a letter depends on texels to the right and below that a single pass would
    // not have reached.
    std::vector<uint8_t> ink(static_cast<size_t>(image.width * image.height), 0);
    // A letter takes five dots plus one of spacing, 24 texels, and the spacing after the last
    // letter is taken off again. Seven letters need 7 x 24 - 4 = 164 and start at x = 138. The
    // word must fit the image: 18 letters take 428 of the 440 texels, 19 would take 452.
    const int textWidth = static_cast<int>(word.size()) * 6 * kCell - kCell;
    const int left = (image.width - textWidth) / 2;
    const int top = (image.height - 7 * kCell) / 2;
    for (size_t i = 0; i < word.size(); ++i) {
        const uint8_t* rows = engine::PixelFont::Rows(static_cast<unsigned char>(word[i]));
        for (int row = 0; row < engine::PixelFont::kRows; ++row)
            for (int col = 0; col < engine::PixelFont::kColumns; ++col) {
                // Bit 0x10 is the leftmost dot of a row and 0x01 the rightmost, so the mask moves
                // right as col grows.
                if (!(rows[row] & (0x10 >> col))) continue;
                const int x0 = left + (static_cast<int>(i) * 6 + col) * kCell, y0 = top + row * kCell;
                for (int y = y0; y < y0 + kCell; ++y)
                    for (int x = x0; x < x0 + kCell; ++x) ink[static_cast<size_t>(y * image.width + x)] = 1;
            }
    }
    // Texels outside the image count as not inked, which lets the ring search below look past the
    // borders without limits of its own.
    auto inked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < image.width && y < image.height && ink[static_cast<size_t>(y * image.width + x)];
    };
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* px = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
            bool ring = false;
            // True if any texel in the 5 x 5 square around this one is inked, which draws an
            // outline two texels wide, corners included. Both loops stop at the first hit.
            for (int dy = -2; dy <= 2 && !ring; ++dy)
                for (int dx = -2; dx <= 2 && !ring; ++dx) ring = inked(x + dx, y + dy);
            // The band ramps up over the first 8 texels from the top and bottom: row 0 has alpha
            // 0, row 4 has 0.225, stored as 57, and rows 8 to 27 have the full 0.45, stored as
            // 115.
            const float fromEdge = static_cast<float>(std::min(y, image.height - 1 - y)) / 8.0f;
            const float band = 0.45f * std::clamp(fromEdge, 0.0f, 1.0f);
            // Tested before the ring, because the square searched above includes the texel itself
            // and an inked texel has ring set as well. In the other order the letters would be
            // painted dark.
            if (inked(x, y)) {
                px[0] = px[1] = px[2] = px[3] = 255;
            } else if (ring) {
                px[0] = px[1] = 30;
                px[2] = 45;
                px[3] = 230;
            } else {
                px[0] = px[1] = px[2] = 255;
                px[3] = static_cast<uint8_t>(std::lround(255 * band));
            }
        }
    return image;
}

// A banner's word in the game's font on the HUD, over the banner's band.
BannerWords& AddBannerWords(engine::SceneObject& banner, engine::Sprite& band, engine::SceneObject& hud, const char* name,
                            const char* word, engine::Color color) {
    // The words live on the HUD canvas while the component sits on the banner object in the arena.
    // BannerWords holds references to both the band sprite and the text, and so links the two.
    auto& holder = kit::Child(hud, name);
    kit::Place(holder, {.anchor = {0.5f, 0.5f}, .size = {1200, 120}});
    auto& words = banner.Add<BannerWords>();
    words.band = band;
    words.word = &kit::AddText(holder, word, 88);
    // Banner colours rest at alpha 0, so the words take the hue and get a full alpha here; copying
    // the colour whole would make them transparent.
    words.wordColor = {color.r, color.g, color.b, 1};
    return words;
}

// Makes one tagged object for each of the three power-up effects, with its particles, sprites and
// words below it or on the HUD. The objects are built in every mode, also where the mode's
// power-up counts are 0.
void BuildEffects(engine::Scene& scene, engine::SceneObject& twoTimesText) {
    // The text must have a parent, and that parent must be the HUD canvas: it is dereferenced here
    // and used for all three banners' words.
    engine::SceneObject& hud = twoTimesText.transform().parent()->sceneObject();
    // Effect sprites sit between the camera and the fruit, over the whole view.
    auto& freezeObject = scene.CreateObject("FreezeEffect", std::string(Tags::freezeEffectGameObjectTag));
    auto& snow = kit::Child(freezeObject, "Snow");
    // The centre of the emitter is above the top edge of the view, which is at about y = 27 on the
    // arena plane, and the particles are sent downwards from there.
    snow.transform().SetPosition({0, 32, -6});
    AddFallingParticles(snow, {0.9f, 0.95f, 1, 0.9f}, 60);
    // Added and then switched off, so the snow is ready in the scene but does not run until it is
    // activated.
    snow.SetActive(false);
    auto& freezeBanner = kit::Child(freezeObject, "FreezeBanner");
    freezeBanner.transform().SetPosition({0, 10, -8});
    auto& frost = kit::Child(freezeObject, "Frost");
    frost.transform().SetPosition({0, 0, -20});
    auto& freeze = freezeObject.Add<FreezeEffect>();
    freeze.snowEffect = snow;
    // The view narrows towards the camera: about 97 x 55 units at z = 0, less at z = -20, where
    // the frost hangs. Its size belongs to that depth and to the camera, so moving either calls
    // for a new size. Order 19 keeps it under the banner's 20.
    auto& frostSprite = kit::AddSprite(frost, {80, 45}, kFrostColor, 19);
    frostSprite.sprite = PaintedOnce<MakeFrostBorder>("frost_border");
    auto& freezeBannerSprite = kit::AddSprite(freezeBanner, {110, 9}, kFreezeBannerColor, 20);
    freezeBannerSprite.sprite = PaintedOnce<BannerBand>("banner_band");
    AddBannerWords(freezeBanner, freezeBannerSprite, hud, "FreezeWords", "FREEZE!", kFreezeBannerColor);
    // Holds both the banner and the frost; the text timings and the border timings below are set
    // separately, so the word can leave before the frost does.
    freeze.freezeScreenSprites = {freezeBannerSprite, frostSprite};
    freeze.textFadeInSpeed = 0.3f;
    freeze.textFadeOutSpeed = 0.5f;
    freeze.textFreezeDuration = 1.5f;
    freeze.borderFadeInSpeed = 0.5f;
    freeze.borderFadeOutSpeed = 1;
    freeze.borderFreezeDuration = 4;  // the slow motion lasts this + 1 s of game time

    auto& frenzyObject = scene.CreateObject("FrenzyEffect", std::string(Tags::frenzyEffectGameObjectTag));
    auto& sparks = kit::Child(frenzyObject, "FrenzyParticles");
    sparks.transform().SetPosition({0, 32, -6});
    AddFallingParticles(sparks, {1, 0.7f, 0.2f, 0.9f}, 80);
    sparks.SetActive(false);
    auto& tint = kit::Child(frenzyObject, "FrenzyTint");
    tint.transform().SetPosition({0, 0, 1});  // behind the fruit, over the arena plane
    auto& frenzyBanner = kit::Child(frenzyObject, "FrenzyBanner");
    frenzyBanner.transform().SetPosition({0, 10, -8});
    auto& frenzy = frenzyObject.Add<FrenzyEffect>();
    frenzy.frenzyParticleSystem = sparks;
    frenzy.randomBgColorsForFrenzyMode = kFrenzyColors;
    frenzy.startAndEndColor = kFrenzyRestColor;
    // 130 x 75 is larger than the view of about 97 x 55 at this depth, so no edge of the tint
    // shows. The order of -10 puts it below the sprites drawn at 15 to 20.
    frenzy.changingColorSprite = kit::AddSprite(tint, {130, 75}, kFrenzyRestColor, -10);
    auto& frenzyBannerSprite = kit::AddSprite(frenzyBanner, {110, 9}, kFrenzyBannerColor, 20);
    frenzyBannerSprite.sprite = PaintedOnce<BannerBand>("banner_band");
    AddBannerWords(frenzyBanner, frenzyBannerSprite, hud, "FrenzyWords", "FRENZY!", kFrenzyBannerColor);
    frenzy.frenzyScreenSprites = {frenzyBannerSprite};
    frenzy.textFadeInSpeed = 0.3f;
    frenzy.textFadeOutSpeed = 0.5f;
    frenzy.textFreezeDuration = 2.5f;
    frenzy.psDuration = 3;
    frenzy.loopThruColorAmt = 11;  // at 0.35 s a step: about 4 s of colour

    auto& twoTimesObject = scene.CreateObject("TwoTimesScoreEffect", std::string(Tags::twoTimesScoreEffectGameObjectTag));
    auto& twoTimes = twoTimesObject.Add<TwoTimesScoreEffect>();
    twoTimes.twoTimesScoreText = twoTimesText;
    auto& doubleBanner = kit::Child(twoTimesObject, "TwoTimesScoreBanner");
    doubleBanner.transform().SetPosition({0, 10, -8});
    auto& doubleBand = kit::AddSprite(doubleBanner, {110, 9}, kDoubleBannerColor, 20);
    doubleBand.sprite = PaintedOnce<BannerBand>("banner_band");
    // This effect is given the BannerWords component itself, where freeze and frenzy get a list of
    // sprites. The returned reference is therefore used here and ignored in the other two.
    twoTimes.banner = AddBannerWords(doubleBanner, doubleBand, hud, "TwoTimesScoreWords", "DOUBLE SCORE!", kDoubleBannerColor);
}

// [SECTION] Launchers

void BuildLaunchers(engine::Scene& scene, const ArenaValues& arena, const ModeSceneValues& values, engine::AudioClipPtr thud) {
    // Places one launcher and copies its throw range. The angle turns it about z: -40 on the left
    // side and 40 on the right both tilt it towards the middle. The tag also decides the object's
    // name.
    auto launcher = [&](const LauncherValues& v, std::string_view tag) {
        auto& o = scene.CreateObject(std::string(tag == Tags::bottomFruitLaunchers ? "BottomLauncher" : "SideLauncher"),
                                     std::string(tag));
        o.transform().SetPosition(v.position);
        o.transform().SetEulerAngles({0, 0, v.angleZ});
        auto& l = o.Add<FruitLauncher>();
        l.forceMin = v.forceMin;
        l.forceMax = v.forceMax;
        l.minXValue = v.minXValue;
        l.maxXValue = v.maxXValue;
        // One clip shared by all launchers; it is null when there are no swipe clips.
        l.cannonThud = thud;
    };
    for (const LauncherValues& v : arena.bottomLaunchers) launcher(v, Tags::bottomFruitLaunchers);
    // Side launchers are built whatever the mode; how many fire is set by sideLauncherSalvoAmount,
    // which AddRound passes to the LauncherController.
    for (const LauncherValues& v : arena.sideLaunchers) launcher(v, Tags::sideFruitLaunchers);

    // Adds one pool as a child of the holder. The template is looked up by name at this moment, so
    // templates must be registered earlier, as BuildModeScene does first. The amount is a starting
    // size, since willGrow is set.
    auto pool = [&](engine::SceneObject& holder, const std::string& templateName, int amount) {
        auto& p = kit::Child(holder, templateName + " Pool").Add<ObjectPoolScript>();
        p.pooledObject = engine::Templates::Find(templateName);
        p.pooledAmount = amount;
        p.willGrow = true;
    };
    auto& fruitPools = scene.CreateObject("FruitPools", std::string(Tags::FruitPools));
    // One pool per fruit template, in the order FruitTemplateNames gives. The larger of the two
    // sizes wins, so a mode can raise the arena's 5 but not lower it.
    for (const std::string& name : FruitTemplateNames()) pool(fruitPools, name, std::max(arena.fruitPoolSize, values.warmFruit));
    // In ObjectType order: the launchers index these pools by kind.
    auto& otherPools = scene.CreateObject("OtherPools", std::string(Tags::OtherPools));
    for (int kind = 0; kind < kObjectTypeCount; ++kind) {
        const auto type = static_cast<ObjectType>(kind);
        const bool bomb = type == ObjectType::MinusTenBomb || type == ObjectType::GameOverBomb;
        // Both bomb kinds use the larger of the arena's and the mode's number; the remaining kinds
        // use the arena's banana size of 2 and have no setting per mode.
        pool(otherPools, OtherTemplateName(type), bomb ? std::max(arena.bombPoolSize, values.warmBombs) : arena.bananaPoolSize);
    }
}

// [SECTION] Pause menu

void BuildPauseMenu(engine::Scene& scene) {
    auto& canvas = scene.CreateObject("PauseMenu");
    canvas.SetLayer(Layers::kUI);
    // Kept because the start position of the slide below is worked out from it.
    const float canvasHeight = canvas.Add<engine::ui::Canvas>().Size().y;
    canvas.Get<engine::ui::Canvas>()->sortingOrder = kPauseMenuSortingOrder;

    auto& dim = kit::Child(canvas, "TintedBackground");
    dim.Add<engine::ui::UIRect>().Stretch();
    dim.Add<engine::ui::Image>().color = kPauseDim;
    // Hidden until the menu needs it. The band stays active instead and is kept out of sight by
    // its position.
    dim.SetActive(false);

    auto& band = kit::Child(canvas, "PausePanel");
    kit::Place(band, {.size = kPauseBandSize});
    band.Add<engine::ui::Image>().color = kPauseBand;
    // Gives offsets of +300 and -300 for a band 600 high, which puts a line on its upper and lower
    // border. As children of the band the lines slide with it.
    for (const float edge : {0.5f, -0.5f}) {
        auto& line = kit::Child(band, edge > 0 ? "TopEdge" : "BottomEdge");
        kit::Place(line, {.offset = {0, edge * kPauseBandSize.y}, .size = {kPauseBandSize.x, 6}});
        line.Add<engine::ui::Image>().color = kPauseBandEdge;
    }

    auto& menu = scene.CreateObject("SettingsAndPauseMenu").Add<SettingsAndPauseMenu>();
    menu.tintedColorBG = dim;
    menu.pauseMenu = band;
    menu.ignoreGameTime = true;
    menu.useScreenSizeCalculations = false;  // canvas pixels: the band's rest is the centre
    menu.slideToPosition = {0, 0, 0};
    // Half the canvas plus half the band, and 10 more, below the centre. On a canvas 1080 high
    // that is -(1080 + 600) / 2 - 10 = -850, so the band's upper border is at -550, just under the
    // canvas's lower border at -540. The spare 10 also hides the edge line, which is 6 thick.
    menu.slideFromPosition = {0, -(canvasHeight + kPauseBandSize.y) / 2 - 10, 0};
    // kit::Place gave the band no offset; moving it to the start of the slide now keeps it from
    // being seen before the first pause.
    band.transform().SetLocalPosition(menu.slideFromPosition);
    menu.slideCurve = MovHelper::Easing::Cubic::Out;
    menu.moveSpeed = kPauseSlideSpeed;
    menu.musicASource = AddMusic(scene, "music_round", kRoundMusicVolume);
}

// [SECTION] Scene

void BuildModeScene(engine::Scene& scene, const ModeSceneValues& values) {
    const ArenaValues& arena = kArena;
    // One template stands for the whole set: if the game-over bomb is missing, everything is
    // registered. This has to come before the pools and the effect warm-up, which look templates
    // up by name.
    if (!engine::Templates::Find(OtherTemplateName(ObjectType::GameOverBomb))) RegisterGameplayTemplates();
    AddGameLoader(scene);
    // Gravity is set for the physics as a whole and not per scene object, so each mode scene sets
    // it when it is built. The launch speeds in kArena are worked out for this value.
    engine::Physics::SetGravity(arena.gravity);

    auto& cameraObject = scene.CreateObject("Main Camera", std::string(Tags::cameraTag));
    cameraObject.transform().SetPosition({0, 0, -kArenaCameraDistance});
    auto& camera = cameraObject.Add<engine::Camera>();
    camera.fieldOfView = kArenaFieldOfView;
    AddImpactFeedback(cameraObject);
    AddArenaBackground(scene, arena.arenaPlaneZ);
    // The fog starts past the background, so the arena reads as it does without it; a tint of
    // white keeps the lit meshes as they are.
    auto& render = scene.CreateObject("GameRenderSettings").Add<GameRenderSettings>();
    // The camera stands at z = -kArenaCameraDistance, so the background lies kArenaCameraDistance
    // + arenaPlaneZ in front of it; the 5 is the margin behind that.
    render.m_near = kArenaCameraDistance + arena.arenaPlaneZ + 5;
    render.m_far = render.m_near + 200;
    render.m_fogCol = {0.08f, 0.06f, 0.05f, 1};

    auto& sfx = scene.CreateObject("GameSfx", std::string(Tags::GameSfxAudio));
    sfx.Add<engine::AudioSource>();
    BuildPauseMenu(scene);

    engine::SceneObject& slicer = BuildSlicer(scene);
    // Built before the effects, which hang words on it, and before AddRound, which takes its texts
    // and markers.
    const Hud hud = BuildHud(scene, values);
    BuildComboCanvas(scene);
    BuildEffects(scene, *hud.twoTimes);
    // An empty clip list gives the launchers a null clip; calling front() on an empty list would
    // be undefined.
    BuildLaunchers(scene, arena, values, SwipeClips().empty() ? nullptr : SwipeClips().front());

    auto& boundaryObject = scene.CreateObject("DojoBoundary");
    boundaryObject.SetLayer(Layers::kBoundary);
    boundaryObject.transform().SetPosition(arena.boundaryCentre);
    auto& box = boundaryObject.Add<engine::BoxCollider>();
    // A trigger reports what enters it without stopping it. Its top at y = -40 is 6 units below
    // the bottom launchers, so a fruit starts outside the box and meets it when it falls back.
    box.trigger = true;
    box.size = arena.boundarySize;
    auto& boundary = boundaryObject.Add<DojoBoundaryController>();
    // The same painter and name as the red life markers in the HUD, so both show one texture.
    const auto missLook = PaintedOnce<RedMarker>("life_red");
    for (int i = 0; i < 3; ++i) {
        auto& marker = scene.CreateObject("MissMarker" + std::to_string(i));
        marker.transform().SetPosition({0, 0, -1});
        kit::AddSprite(marker, {5, 5}, engine::Color::White(), 15).sprite = missLook;
        // The three markers are made ahead and hidden; the position given above is a placeholder,
        // and the boundary controller holds references to them.
        marker.SetActive(false);
        boundary.fruitMissedX.emplace_back(&marker);
    }
    // Turns a share of the screen into pixels: 0.08 of a view 1080 pixels high is 86.4. It is read
    // once, with the height the camera has when the scene is built.
    boundary.redXHeight = arena.missMarkerHeight * static_cast<float>(camera.PixelHeight());

    // Needs the finished HUD and slicer, and the templates for the effect warm-up.
    AddRound(scene, values, hud, slicer);
    AddFaderCaller(scene);
}

}  // namespace

// [SECTION] Interface

const ArenaValues& Arena() { return kArena; }
// Returns a reference to a constant that lives as long as the program, so callers may keep it.
const ClockValues& RoundClock() { return kClock; }

// Puts the clock, the launcher control, the game control and the effect warm-up on one tagged
// object and returns it. It takes the plain RoundHud, so a caller can bring its own HUD; the score
// and best slots must be in the order classic, arcade, relax. The values are copied, so changing a
// table afterwards does not affect a round already built.
engine::SceneObject& AddRound(engine::Scene& scene, const ModeSceneValues& values, const RoundHud& hud,
                              engine::SceneObject& slicer) {
    auto& round = scene.CreateObject("GameController", std::string(Tags::gameControllerTag));
    auto& timer = round.Add<CountdownTimer>();
    timer.timeTextStartsFlashing = kClock.flashesBelow;
    timer.timeBetweenTimerTextFlashes = kClock.flashHalfPeriod;
    timer.uiText = hud.clock;
    timer.startColor = kClock.color;
    timer.flashingColor = kClock.flashColor;

    // The salvo settings are carried over one by one under the same names, so a new launcher
    // setting needs a field in ModeSceneValues and a line here.
    auto& launcher = round.Add<LauncherController>();
    launcher.bottomLauncherSalvoAmount = values.bottomLauncherSalvoAmount;
    launcher.sideLauncherSalvoAmount = values.sideLauncherSalvoAmount;
    launcher.minWaitTime = values.minWaitTime;
    launcher.maxWaitTime = values.maxWaitTime;
    launcher.timeBetweenLaunches = values.timeBetweenLaunches;
    launcher.maximumSimultaneousFruitLaunches = values.maximumSimultaneousFruitLaunches;
    launcher.resetFruitLauncherAmount = values.resetFruitLauncherAmount;
    launcher.BombSalvoAmount = values.BombSalvoAmount;
    launcher.maxBombSalvoAmt = values.maxBombSalvoAmt;
    launcher.powerUpSalvoAmount = values.powerUpSalvoAmount;
    launcher.freezeBananaPowerUpCount = values.freezeBananaPowerUpCount;
    launcher.frenzyBananaPowerUpCount = values.frenzyBananaPowerUpCount;
    launcher.twoTimesScoreBananaPowerUpCount = values.twoTimesScoreBananaPowerUpCount;

    auto& controller = round.Add<GameController>();
    controller.gameModes = values.mode;
    controller.gameOverPanel = hud.panel;
    // Order is kept from the HUD, so entry i of the blue list and entry i of the red list stand in
    // the same place on screen.
    for (auto* marker : hud.blue) controller.blueXClassicMode.emplace_back(marker);
    for (auto* marker : hud.red) controller.redXClassicMode.emplace_back(marker);
    // All three pairs are connected whatever the mode; the HUD has already hidden the two that do
    // not belong to it.
    controller.classicText = hud.scores[0];
    controller.arcadeText = hud.scores[1];
    controller.relaxText = hud.scores[2];
    controller.classicHighestText = hud.bests[0];
    controller.arcadeHighestText = hud.bests[1];
    controller.relaxHighestText = hud.bests[2];
    controller.slicerGO = &slicer;
    controller.waitForMenuAtEnd = values.waitForMenuAtEnd;

    auto& effects = round.Add<CutEffectPool>();
    // A name without a registered template is skipped, so templates have to be registered before
    // this runs or the effect is missing from the warm list.
    for (const auto& [name, count] : CutEffectWarmCounts(values.warmEffects))
        if (const engine::Template* t = engine::Templates::Find(name)) effects.warm.push_back({t, count});
    return round;
}

// Classic leaves the switch and shares the final return with any value outside the enum, so the
// function returns valid values in every case. Without a default label, compilers can warn when a
// new mode is not handled.
const ModeSceneValues& ModeValues(GameModes mode) {
    switch (mode) {
        case GameModes::Arcade: return kArcade;
        case GameModes::Relax: return kRelax;
        case GameModes::Classic: break;
    }
    return kClassic;
}

// The three entry points run the same builder and differ by the table they pass; what sets the
// modes apart in this scene belongs in those tables.
void BuildClassicModeScene(engine::Scene& scene) { BuildModeScene(scene, kClassic); }
void BuildArcadeModeScene(engine::Scene& scene) { BuildModeScene(scene, kArcade); }
void BuildRelaxModeScene(engine::Scene& scene) { BuildModeScene(scene, kRelax); }

}  // namespace content
