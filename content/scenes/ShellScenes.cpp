#include "content/scenes/ShellScenes.h"

#include <memory>
#include <string>

#include "content/EngineAssets.h"
#include "content/procedural/Textures.h"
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

engine::SceneObject& Element(engine::Scene& scene, engine::SceneObject& parent, const char* name, engine::Vector2 size,
                             engine::Vector2 position) {
    auto& o = scene.CreateObject(name, "", &parent.transform());
    auto& rect = o.Add<engine::ui::UIRect>();
    rect.size = size;
    rect.offset = position;
    return o;
}

engine::ui::Text& AddText(engine::SceneObject& o, std::string words, int size, bool bold) {
    auto& text = o.Add<engine::ui::Text>();
    text.text = std::move(words);
    text.fontSize = size;
    text.bold = bold;
    return text;
}

}  // namespace

// The maker's logo with its jingle; the screen fader moves on to the loading scene after 3 s.
void BuildLogoScene(engine::Scene& scene) {
    AddGameLoader(scene);  // reads the sound switches before the jingle's first frame
    BuildCameraOnly(scene);

    auto& canvas = scene.CreateObject("LogoCanvas");
    canvas.Add<engine::ui::Canvas>();
    // A fruit in the maker's colours: a red round with a small gold crown on top.
    auto& fruit = Element(scene, canvas, "Emblem", {210, 210}, {0, 70});
    auto& emblem = fruit.Add<engine::ui::Image>();
    emblem.sprite = RoundButtonTexture();
    emblem.color = kLogoRed;
    auto& crown = Element(scene, fruit, "Crown", {70, 40}, {0, 100});
    auto& crownLook = crown.Add<engine::ui::Image>();
    crownLook.sprite = RoundButtonTexture();
    crownLook.color = kLogoCrown;
    AddText(Element(scene, canvas, "Maker", {700, 96}, {0, -110}), "VENNOR", 88, true);
    AddText(Element(scene, canvas, "Games", {700, 44}, {0, -172}), "G A M E S", 30, false).color = kLogoCrown;

    auto& logo = scene.CreateObject("Logo");
    logo.Add<engine::AudioSource>().clip = CatalogClip("logo_jingle");
    logo.Add<VennorLogo>();
    AddFaderCaller(scene);
}

void BuildLoadingScene(engine::Scene& scene) {
    BuildCameraOnly(scene);

    auto& canvas = scene.CreateObject("LoadingCanvas");
    canvas.Add<engine::ui::Canvas>();
    std::string title = theLocalizer::Text("HOME_TITLE");
    AddText(Element(scene, canvas, "Title", {900, 110}, {0, 40}), title.empty() ? "POMVANDER" : title, 96, true);
    Element(scene, canvas, "ProgressBack", kBarSize + engine::Vector2(8, 8), {0, -110})
        .Add<engine::ui::Image>()
        .color = kBarBack;
    auto& fill = Element(scene, canvas, "Progress", kBarSize, {0, -110}).Add<engine::ui::Image>();
    fill.color = kBarFill;
    fill.type = engine::ui::Image::Type::Filled;
    fill.fill = 0;

    auto& loader = scene.CreateObject("LoadingGame").Add<LoadingGame>();
    loader.m_nextScene = std::string(ToString(Scene::MainMenuScene));
    loader.m_progressBar = fill;
}

}  // namespace content
