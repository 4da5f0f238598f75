/*
 * Builds the two scenes that run before the main menu: a logo with a jingle, then a loading screen
 * with a progress bar. Each builder only creates objects, a camera and a canvas among them, and
 * returns; timing and the change of scene are left to the components it adds. The loading
 * component gets what it needs through its fields, the name of the next scene and the bar to fill.
 */
#include "content/scenes/ShellScenes.h"

#include <memory>
#include <string>

#include "content/Ahead.h"
#include "content/EngineAssets.h"
#include "content/procedural/Textures.h"
#include "content/scenes/SceneKit.h"
#include "content/templates/ShellTemplates.h"
#include "core/theLocalizer.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/GameTypes.h"
#include "game/Tags.h"
#include "shell/LoadingGame.h"
#include "shell/VennorLogo.h"

namespace content {

namespace {

constexpr engine::Color kLogoRed{0.78f, 0.12f, 0.2f, 1};
constexpr engine::Color kLogoCrown{1, 0.72f, 0.25f, 1};
constexpr engine::Color kBarBack{0.18f, 0.14f, 0.2f, 1};
constexpr engine::Color kBarFill{0.93f, 0.55f, 0.17f, 1};
constexpr engine::Vector2 kBarSize{560, 22};

void BuildCameraOnly(engine::Scene& scene) {
    auto& camera = scene.CreateObject("Main Camera", std::string(Tags::cameraTag));
    camera.transform().SetPosition({0, 0, -10});
    camera.Add<engine::Camera>().backgroundColor = engine::Color::Black();
}

}  // namespace

// The maker's logo with its jingle; the screen fader moves on to the loading scene after 3 s.
void BuildLogoScene(engine::Scene& scene) {
    AddGameLoader(scene);  // reads the sound switches before the jingle's first frame
    AddUserStorage(scene);
    BuildCameraOnly(scene);

    auto& canvas = scene.CreateObject("LogoCanvas");
    canvas.Add<engine::ui::Canvas>();
    // A fruit in the maker's colours: a red round with a small gold crown on top.
    auto& fruit = kit::Element(canvas, "Emblem", {.offset = {0, 70}, .size = {210, 210}});
    auto& emblem = fruit.Add<engine::ui::Image>();
    emblem.sprite = RoundButtonTexture();
    emblem.color = kLogoRed;
    // The crown's box hangs from the emblem's centre. The emblem is 210 high, so its rim is 105
    // above that centre; the crown, 40 high and centred at 100, spans 80 to 120 and so straddles
    // the rim.
    auto& crown = kit::Element(fruit, "Crown", {.offset = {0, 100}, .size = {70, 40}});
    auto& crownLook = crown.Add<engine::ui::Image>();
    crownLook.sprite = RoundButtonTexture();
    crownLook.color = kLogoCrown;
    kit::AddText(kit::Element(canvas, "Maker", {.offset = {0, -110}, .size = {700, 96}}), "VENNOR", 88);
    kit::AddText(kit::Element(canvas, "Games", {.offset = {0, -172}, .size = {700, 44}}), "G A M E S", 30,
                 {.bold = false, .color = kLogoCrown});

    auto& logo = scene.CreateObject("Logo");
    logo.Add<engine::AudioSource>().clip = CatalogClip("logo_jingle");
    logo.Add<VennorLogo>();
    // The logo holds 3 s: time to make the menu's and the rounds' content.
    scene.CreateObject("MakeAhead").Add<MakeAheadDuringLogo>();
    AddFaderCaller(scene);
}

void BuildLoadingScene(engine::Scene& scene) {
    BuildCameraOnly(scene);

    auto& canvas = scene.CreateObject("LoadingCanvas");
    canvas.Add<engine::ui::Canvas>();
    std::string title = theLocalizer::Text("HOME_TITLE");
    kit::AddText(kit::Element(canvas, "Title", {.offset = {0, 40}, .size = {900, 110}}),
                 title.empty() ? "POMVANDER" : title, 96);
    // The back is 8 pixels larger than the bar each way and shares its centre, so 4 pixels of it
    // show as a frame on every side. It is created before the bar so that the two stay in
    // back-to-front order.
    kit::Element(canvas, "ProgressBack", {.offset = {0, -110}, .size = kBarSize + engine::Vector2(8, 8)})
        .Add<engine::ui::Image>()
        .color = kBarBack;
    auto& fill = kit::Element(canvas, "Progress", {.offset = {0, -110}, .size = kBarSize}).Add<engine::ui::Image>();
    fill.color = kBarFill;
    fill.type = engine::ui::Image::Type::Filled;
    // The bar starts empty; the loader below holds on to this image and has it as its progress
    // bar.
    fill.fill = 0;

    auto& loader = scene.CreateObject("LoadingGame").Add<LoadingGame>();
    loader.m_nextScene = std::string(ToString(Scene::MainMenuScene));
    loader.m_progressBar = fill;
}

}  // namespace content
