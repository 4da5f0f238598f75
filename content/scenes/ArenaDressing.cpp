#include "content/scenes/ArenaDressing.h"

#include <cmath>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "content/EngineAssets.h"
#include "content/Layers.h"
#include "content/procedural/Textures.h"
#include "content/scenes/SceneKit.h"
#include "content/scenes/SceneParts.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/render/Renderers.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/UI.h"
#include "shell/BGAccelerometer.h"
#include "shell/ChromaticAberration.h"
#include "shell/SelectDojoBackground.h"
#include "shell/SimpleCameraShake.h"
#include "shell/UIDojoSelector.h"
#include "game/GameVariables.h"

namespace content {

namespace {

// ---------------------------------------------------------------------------------------
// Backgrounds

// The background's share of the view: 130 x 75 units at 77 units from the camera. It spans
// screens up to 2.3 : 1 with a margin for the tilt.
constexpr float kBackgroundWidthPerDepth = 130.0f / 77.0f;
constexpr float kBackgroundHeightPerDepth = 75.0f / 77.0f;
// Degrees at full tilt; small, or the far edge of the plane swings into view.
constexpr engine::Vector3 kMaxTilt{6, 6, 0};

// One set per process, in BackgroundKind order, shared by every scene. A texture stays empty
// until it is first shown: each takes about 10 ms to paint and a round shows only one.
const std::vector<engine::TexturePtr>& Backgrounds() {
    static const std::vector<engine::TexturePtr> textures = [] {
        const char* names[procedural::kBackgroundCount] = {"bg_wood", "bg_stone", "bg_bamboo"};
        std::vector<engine::TexturePtr> v;
        for (const char* name : names) {
            auto texture = std::make_shared<engine::Texture>();
            texture->name = name;
            v.push_back(std::move(texture));
        }
        return v;
    }();
    return textures;
}

// Painted ahead on another thread (PregenerateStoredBackground), waiting to be taken.
std::mutex g_paintedMutex;
std::array<std::optional<procedural::ImageData>, procedural::kBackgroundCount> g_painted;

procedural::ImageData TakeOrPaint(size_t kind) {
    {
        std::lock_guard lock(g_paintedMutex);
        if (std::optional<procedural::ImageData>& painted = g_painted[kind]) {
            procedural::ImageData image = std::move(*painted);
            painted.reset();
            return image;
        }
    }
    return StoredOrPaintedBackground(static_cast<procedural::BackgroundKind>(kind));
}

void PaintIfEmpty(const engine::TexturePtr& texture) {
    if (!texture || !texture->rgba.empty()) return;
    const auto& all = Backgrounds();
    for (size_t kind = 0; kind < all.size(); ++kind) {
        if (all[kind] != texture) continue;
        procedural::ImageData image = TakeOrPaint(kind);
        texture->width = image.width;
        texture->height = image.height;
        texture->rgba = std::move(image.rgba);
        ++texture->version;
    }
}

// Paints the background the selector has just put on the plane, before the frame is drawn.
class PaintBackgroundOnSight : public engine::Component {
protected:
    void OnLateFrame() override {
        if (const engine::MeshRenderer* renderer = Get<engine::MeshRenderer>())
            if (renderer->material) PaintIfEmpty(renderer->material->MainTex());
    }
};

engine::MeshPtr Quad(float width, float height) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "background";
    const float x = width / 2, y = height / 2;
    mesh->positions = {{-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0}};
    mesh->uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    mesh->indices = {0, 1, 2, 0, 2, 3};  // counter-clockwise seen from the camera at -z
    return mesh;
}

// ---------------------------------------------------------------------------------------
// Selector

constexpr float kSelectorButtonSize = 56;
constexpr float kSelectorMargin = 22;
constexpr float kSelectorGap = 14;
constexpr float kCaptionHeight = 26;
constexpr engine::Color kSelectorButtonColor{0.2f, 0.16f, 0.12f, 0.8f};
constexpr engine::Color kSelectorCaptionColor{1, 0.93f, 0.8f, 0.85f};

// The selector's parts are placed from the bottom-right corner of the screen.
kit::Spot FromBottomRight(engine::Vector2 fromCorner, engine::Vector2 size) {
    return {.anchor = {1, 0}, .offset = {-fromCorner.x, fromCorner.y}, .size = size};
}

}  // namespace

int StoredBackgroundKind() {
    const int count = procedural::kBackgroundCount;
    // The index SelectDojoBackground will show, read the way GameVariables reads it.
    const int stored = engine::Preferences::GetInt(GameVariables::kBackgroundKey, 0);
    return (stored % count + count) % count;
}

void PregenerateBackground(int kind) {
    const auto slot = static_cast<size_t>(kind);
    {
        std::lock_guard lock(g_paintedMutex);
        if (g_painted[slot]) return;
    }
    procedural::ImageData image = StoredOrPaintedBackground(static_cast<procedural::BackgroundKind>(kind));
    std::lock_guard lock(g_paintedMutex);
    g_painted[slot] = std::move(image);
}

void PregenerateStoredBackground() { PregenerateBackground(StoredBackgroundKind()); }

bool TakeBackgroundMadeAhead() {
    for (size_t kind = 0; kind < g_painted.size(); ++kind) {
        std::optional<procedural::ImageData> image;
        {
            std::lock_guard lock(g_paintedMutex);
            image.swap(g_painted[kind]);
        }
        if (!image) continue;
        // Painted on demand meanwhile: this copy is not needed.
        const engine::TexturePtr& texture = Backgrounds()[kind];
        if (!texture->rgba.empty()) return true;
        texture->width = image->width;
        texture->height = image->height;
        texture->rgba = std::move(image->rgba);
        ++texture->version;
        return true;
    }
    return false;
}

engine::SceneObject& AddArenaBackground(engine::Scene& scene, float z) {
    auto& plane = scene.CreateObject("ArenaPlane");
    plane.transform().SetPosition({0, 0, z});
    const float depth = z + kArenaCameraDistance;
    auto& look = plane.Add<engine::MeshRenderer>();
    look.mesh = Quad(kBackgroundWidthPerDepth * depth, kBackgroundHeightPerDepth * depth);
    look.material = std::make_shared<engine::Material>("Unlit");

    auto& choice = plane.Add<SelectDojoBackground>();
    choice.bgToUse = Backgrounds();
    // Shown from the very first frame; the selector puts the same one there at its first frame.
    const engine::TexturePtr& stored = choice.bgToUse[static_cast<size_t>(choice.CurrentIndex())];
    PaintIfEmpty(stored);
    look.material->SetMainTex(stored);
    plane.Add<PaintBackgroundOnSight>();

    plane.Add<BGAccelerometer>().m_maxDeltaRot = kMaxTilt;
    return plane;
}

void AddImpactFeedback(engine::SceneObject& camera) {
    // The camera stands 75 units back: jitter and fringe are sized to read at that distance.
    auto& shake = camera.Add<SimpleCameraShake>();
    shake.shakeMagnitude = 0.5f;
    // The fringe shader shifts red and blue by offset x the distance from the screen centre
    // (in screen widths): 0.025 moves them about 1.2 % of the width at the edges.
    auto& fringe = camera.Add<ChromaticAberration>();
    fringe.chromeAbShader = "ChromaticAberration";
    fringe.minTime = 0;
    fringe.duration = 0.025f;
    fringe.speedMulti = 0.1f;  // up in 0.25 s, down in 0.25 s
}

engine::SceneObject& AddDojoSelector(engine::Scene& scene) {
    auto& canvasObject = scene.CreateObject("DojoSelector");
    canvasObject.SetLayer(Layers::kUI);
    canvasObject.Add<engine::ui::Canvas>();
    canvasObject.Add<engine::ui::PointerTargets>();
    const engine::Ref<UIDojoSelector> selector = canvasObject.Add<UIDojoSelector>();

    auto button = [&](const char* name, const char* glyph, float fromRight, void (UIDojoSelector::*change)()) {
        auto& o = kit::Element(canvasObject, name,
                               FromBottomRight({fromRight, kSelectorMargin}, {kSelectorButtonSize, kSelectorButtonSize}));
        auto& image = o.Add<engine::ui::Image>();
        image.sprite = RoundButtonTexture();
        image.color = kSelectorButtonColor;
        o.Add<engine::ui::Button>().AddListener([selector, change] {
            if (UIDojoSelector* s = selector.Get()) (s->*change)();
        });
        auto& glyphObject = kit::Child(o, "Label");
        glyphObject.Add<engine::ui::UIRect>().Stretch();
        kit::AddText(glyphObject, glyph, 30, {.color = kSelectorCaptionColor}).receivesPointer = false;
    };
    button("PreviousBackground", "<", kSelectorMargin + kSelectorButtonSize + kSelectorGap,
           &UIDojoSelector::RunChangePrevious);
    button("NextBackground", ">", kSelectorMargin, &UIDojoSelector::RunChangeNext);

    auto& caption = kit::Element(canvasObject, "Caption",
                                 FromBottomRight({kSelectorMargin, kSelectorMargin + kSelectorButtonSize + 4},
                                                 {2 * kSelectorButtonSize + kSelectorGap, kCaptionHeight}));
    kit::AddText(caption, "ARENA", 20, {.color = kSelectorCaptionColor});

    if (!engine::FindFirst<engine::ui::EventSystem>(true))
        scene.CreateObject("EventSystem").Add<engine::ui::EventSystem>();
    return canvasObject;
}

engine::Vector2 DojoSelectorCorner() {
    return {kSelectorMargin + 2 * kSelectorButtonSize + kSelectorGap, kSelectorMargin + kSelectorButtonSize + 4 + kCaptionHeight};
}

}  // namespace content
