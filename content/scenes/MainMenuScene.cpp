#include "content/scenes/MainMenuScene.h"

#include <array>
#include <string>
#include <vector>

#include "content/ads/KeepClearOfBanner.h"
#include "content/pages/ShellPages.h"
#include "content/scenes/ArenaDressing.h"
#include "content/scenes/SceneKit.h"
#include "content/scenes/SceneParts.h"
#include "content/templates/GameplayTemplates.h"
#include "content/templates/ShellTemplates.h"
#include "engine/CameraMath.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/CutEffectPool.h"
#include "game/DestroyFruit.h"
#include "game/Tags.h"
#include "shell/KrGameManager.h"
#include "shell/MainMenuHandler.h"
#include "shell/MainMenuLayout.h"
#include "shell/SwipeHint.h"
#include "shell/SettingsAndPauseMenu.h"

namespace content {

namespace {

struct MenuChoice {
    procedural::FruitKind fruit;
    Scene scene;
    const char* label;
    engine::Vector3 position;
    const char* description;  // one line under the label
};

// Left to right in the order the modes are introduced.
constexpr std::array<MenuChoice, 3> kChoices{{
    {procedural::FruitKind::Watermelon, Scene::ClassicModeScene, "CLASSIC", {-24, -4, 0}, "THREE LIVES"},
    {procedural::FruitKind::Orange, Scene::ArcadeModeScene, "ARCADE", {0, -4, 0}, "60 SECONDS"},
    {procedural::FruitKind::Kiwi, Scene::RelaxModeScene, "RELAX", {24, -4, 0}, "90 SECONDS, FRUIT ONLY"},
}};

/// Menu fruit stand larger than the thrown ones: they are the buttons of the menu.
constexpr float kMenuFruitScale = 1.6f;
/// The label sits this far below its fruit, world units.
constexpr float kLabelDrop = 9;
constexpr float kMenuMusicVolume = 0.45f;
/// Screen pixels of the tallest phone banner, which lifts the corner buttons above it.
constexpr float kTallestBanner = 90;

}  // namespace

void PregenerateMainMenuFruit() {
    for (const MenuChoice& choice : kChoices) PregenerateFruit(choice.fruit);
}

void BuildMainMenuScene(engine::Scene& scene) {
    // The fruit name their piece sets by template; a menu built before the round content
    // was registered registers it itself.
    if (!engine::Templates::Find(FruitTemplateName(procedural::FruitKind::Apple))) RegisterGameplayTemplates();
    AddGameLoader(scene);
    AddUserStorage(scene);

    auto& cameraObject = scene.CreateObject("Main Camera", std::string(Tags::cameraTag));
    cameraObject.transform().SetPosition({0, 0, -kArenaCameraDistance});
    auto& camera = cameraObject.Add<engine::Camera>();
    camera.fieldOfView = kArenaFieldOfView;
    AddArenaBackground(scene);
    // The arena arrows and their caption ride above the ad banner while it shows.
    ads::KeepChildrenClearOfBanner(AddDojoSelector(scene));

    auto& sfx = scene.CreateObject("GameSfx", std::string(Tags::GameSfxAudio));
    sfx.Add<engine::AudioSource>();

    BuildSlicer(scene);

    auto& canvasObject = scene.CreateObject("MenuCanvas");
    canvasObject.Add<engine::ui::Canvas>();
    // Centred on their anchor point, so that a label stays centred under its fruit.
    auto addText = [&](const char* name, const char* words, engine::Vector2 anchor, int size) {
        auto& o = kit::Element(canvasObject, name,
                               {.anchor = anchor, .size = {360, 80}, .pivot = engine::Vector2(0.5f, 0.5f)});
        return &kit::AddText(o, words, size);
    };
    addText("Title", "POMVANDER", {0.5f, 0.85f}, 72);
    addText("Hint", "CUT A FRUIT TO PLAY", {0.5f, 0.72f}, 28);

    // Labels are placed through the camera's projection, so they stay under their fruit at
    // any screen shape the canvas is stretched to.
    engine::CameraView view;
    view.fieldOfView = kArenaFieldOfView;
    view.position = cameraObject.transform().Position();

    // Placed again from the screen shape on the first frame and after every resize.
    auto& layout = scene.CreateObject("MenuLayout").Add<MainMenuLayout>();
    layout.baseScale = kMenuFruitScale;
    layout.rowSpacing = kChoices[1].position.x - kChoices[0].position.x;
    layout.rowY = kChoices[0].position.y;
    layout.labelDrop = kLabelDrop;
    layout.bottomLeftTaken = pages::HomeBottomLeftButtons();
    layout.bottomRightTaken = DojoSelectorCorner();
    layout.bannerRoom = kTallestBanner;
    std::vector<const DestroyFruit*> cuts;
    for (const MenuChoice& choice : kChoices) {
        auto& fruit = scene.CreateObject(std::string("MenuFruit/") + choice.label);
        fruit.transform().SetPosition(choice.position);
        fruit.transform().SetLocalScale(engine::Vector3(kMenuFruitScale));
        FillFruit(fruit, choice.fruit, false);
        auto& cut = *fruit.Get<DestroyFruit>();
        cut.m_sceneToLoad = choice.scene;
        cuts.push_back(&cut);
        auto& collider = fruit.Add<engine::CapsuleCollider>();
        const float radius = FruitColliderRadius(choice.fruit);
        collider.radius = radius;
        collider.height = 2 * radius;
        collider.trigger = true;
        auto& voice = fruit.Add<engine::AudioSource>();
        voice.clip = SplatClips().front();

        const engine::Vector3 below = engine::WorldToViewport(view, choice.position - engine::Vector3(0, kLabelDrop, 0));
        auto* label = addText(choice.label, choice.label, {below.x, below.y}, 40);
        // Moves with its label.
        auto& about = kit::Element(label->sceneObject(), "Description", {.anchor = {0.5f, 0}, .offset = {0, -10}, .size = {360, 30}});
        kit::AddText(about, choice.description, 20);
        layout.choices.push_back({fruit, label->sceneObject().Get<engine::ui::UIRect>(), radius * kMenuFruitScale});
    }
    // One of each effect a menu fruit's cut shows, made at load, so that nothing the cut shows
    // is drawn for the first time in play.
    auto& effects = scene.CreateObject("MenuCutEffects").Add<CutEffectPool>();
    for (const DestroyFruit* cut : cuts) {
        const engine::Template* shown[] = {cut->fruitExplosionParticleSystem, cut->gibsForVerticalCuts,
                                           cut->gibsForHorizontalCuts,         cut->gibsFor1DiagonalCuts,
                                           cut->gibsForDiagonalCuts,          cut->sliceForVerticalCuts,
                                           cut->sliceForHorizontalCuts,       cut->sliceFor1DiagonalCuts,
                                           cut->sliceForDiagonalCuts};
        for (const engine::Template* t : shown)
            if (t) effects.warm.push_back({t, 1});
    }

    // Until the first cut ever, a ghost stroke shows how to choose a mode.
    auto& hint = scene.CreateObject("SwipeHint").Add<SwipeHint>();
    hint.fruit = layout.choices.front().fruit;
    for (const auto& choice : layout.choices)
        if (auto* capsule = choice.fruit->Get<engine::CapsuleCollider>()) hint.menuFruit.emplace_back(capsule);
    auto& ghost = kit::Element(canvasObject, "SwipeGhost", {.size = {220, 14}, .pivot = engine::Vector2(0.5f, 0.5f)});
    hint.ghost = &ghost.Add<engine::ui::Image>();
    hint.ghost->color = {1, 1, 1, 0};
    hint.ghost->receivesPointer = false;

    // The home page opens on the first frame; the menu quits through the fader and keeps the
    // music to the player's switches (it never pauses here).
    scene.CreateObject("MainMenuHandler").Add<MainMenuHandler>();
    scene.CreateObject("KrGameManager").Add<KrGameManager>();
    scene.CreateObject("SettingsAndPauseMenu").Add<SettingsAndPauseMenu>().musicASource =
        AddMusic(scene, "music_menu", kMenuMusicVolume);
    AddFaderCaller(scene);
}

}  // namespace content
