#include "shell/MainMenuLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIPlacement.h"
#include "services/ZvCPVideoMarker.h"

namespace {

constexpr float kEdgeMargin = 1.5f;  // world units kept free at the sides of the view
constexpr float kGap = 2.5f;         // between neighbouring fruit, room for their labels
constexpr float kUpperRowY = 4.5f;   // two rows: below the title and the hint
constexpr float kLowerRowY = -10;    // and above the home page's bottom buttons
constexpr float kTwoRowLabelDrop = 0.85f;  // labels closer to their fruit, clear of the row below
constexpr float kMaxPairSpread = 12; // two rows: half the distance between the upper pair
constexpr float kMinRowAspect = 1.2f;  // one row only on views at least this much wider than high

constexpr float kLabelGap = 20;    // canvas pixels between neighbouring words and from the corner buttons

// Bold capitals run about 0.7 of the font size each.
float WordsHalfWidth(const engine::ui::Text& words, float canvasScale) {
    return 0.35f * static_cast<float>(words.fontSize * words.text.size()) * canvasScale;
}

}  // namespace

void MainMenuLayout::OnFirstFrame() { Arrange(); }

void MainMenuLayout::OnFrame() {
    if (engine::Screen::Width() != m_width || engine::Screen::Height() != m_height) Arrange();
    // The home page may open after the first arrangement.
    if (!m_keepClearPlaced) PlaceKeepClear();
    Bob();
}

void MainMenuLayout::Bob() {
    const float t = static_cast<float>(engine::Time::GameSeconds());
    const float omega = 2 * glm::pi<float>() / std::max(0.1f, bobSeconds);
    for (size_t i = 0; i < choices.size() && i < m_places.size(); ++i) {
        engine::SceneObject* fruit = choices[i].fruit.Get();
        if (!fruit) continue;
        // Out of step with each other, so the row does not move as one.
        const float phase = 2.1f * static_cast<float>(i);
        fruit->transform().SetPosition(m_places[i] + engine::Vector3(0, bobHeight * std::sin(omega * t + phase), 0));
        fruit->transform().SetLocalEulerAngles({0, turnDegrees * std::sin(0.37f * omega * t + phase), 0});
    }
}

void MainMenuLayout::Arrange() {
    m_width = engine::Screen::Width();
    m_height = engine::Screen::Height();
    const engine::Camera* camera = engine::Camera::Primary();
    if (!camera || m_width <= 0 || m_height <= 0 || choices.empty()) return;

    // The arena plane z = 0 as the camera sees it.
    const float depth = -camera->transform().Position().z;
    const float halfHeight = depth * std::tan(glm::radians(camera->fieldOfView) * 0.5f);
    const float halfWidth = halfHeight * static_cast<float>(m_width) / static_cast<float>(m_height);
    float radius = 0;
    for (const Choice& c : choices) radius = std::max(radius, c.radius);

    const float rowRoom = (halfWidth - radius - kEdgeMargin) / std::max(1.0f, 0.5f * static_cast<float>(choices.size() - 1));
    float spacing = std::min(rowSpacing, rowRoom);
    // Near square, the outer labels and their descriptions would run off the sides.
    m_oneRow = choices.size() < 2 || (spacing >= 2 * radius + kGap && halfWidth >= kMinRowAspect * halfHeight);
    m_scale = 1;
    const float pixelsPerUnit = static_cast<float>(m_width) / (2 * halfWidth);
    std::vector<engine::Vector3> places(choices.size());
    float rowCentre = 0;
    auto placeRow = [&] {
        const float first = rowCentre - 0.5f * spacing * static_cast<float>(choices.size() - 1);
        for (size_t i = 0; i < choices.size(); ++i) places[i] = {first + spacing * static_cast<float>(i), rowY, 0};
        PlaceChoices(places, *camera);
    };
    if (m_oneRow) {
        placeRow();
        // The row's labels sit low: to keep them off the corner buttons the row moves aside into
        // the room the other corner leaves (at most half the way, so it stays near the middle)
        // and draws in for the rest, and makes two rows when that would crowd fruit or words.
        const engine::Vector2 overlap = CornerOverlap();
        float shift = 0;  // screen pixels to the right
        if (overlap.x > 0 && overlap.y < 0) shift = std::min(0.5f * overlap.x, -overlap.y);
        if (overlap.y > 0 && overlap.x < 0) shift = -std::min(0.5f * overlap.y, -overlap.x);
        const float drawIn = std::max(overlap.x - shift, overlap.y + shift);
        if ((drawIn > 0 || shift != 0) && choices.size() > 1) {
            rowCentre = shift / pixelsPerUnit;
            spacing -= std::max(0.0f, drawIn) / pixelsPerUnit / (0.5f * static_cast<float>(choices.size() - 1));
            m_oneRow = spacing >= 2 * radius + kGap && LabelsApart(spacing * pixelsPerUnit);
            if (m_oneRow) placeRow();
        }
    }
    if (!m_oneRow) {
        // The outer fruit side by side above, the middle one below them.
        m_scale = std::clamp((halfWidth - kEdgeMargin - 0.5f * kGap) / (2 * radius), 0.4f, 1.0f);
        float spread = std::min(kMaxPairSpread, halfWidth - radius * m_scale - kEdgeMargin);
        const size_t middle = choices.size() / 2;
        auto placeRows = [&] {
            size_t upper = 0;
            for (size_t i = 0; i < choices.size(); ++i)
                places[i] = i == middle ? engine::Vector3{places[i].x, kLowerRowY, 0}
                                        : engine::Vector3{upper++ % 2 == 0 ? -spread : spread, kUpperRowY, 0};
            PlaceChoices(places, *camera);
        };
        places[middle].x = 0;
        placeRows();
        const std::uint32_t lowerOnly = 1u << middle;
        // On low views the upper pair's labels reach the corner buttons too: the pair draws in,
        // as far as its fruit and words stay apart.
        const engine::Vector2 upperOverlap = CornerOverlap(~lowerOnly);
        if (const float drawIn = std::max(upperOverlap.x, upperOverlap.y); drawIn > 0 && choices.size() > 2) {
            const float wordsApart = 0.5f * (std::max(LabelHalfWidths(choices.front()).x, LabelHalfWidths(choices.front()).y) +
                                             std::max(LabelHalfWidths(choices.back()).x, LabelHalfWidths(choices.back()).y) +
                                             kLabelGap * LabelScale(choices.front())) / pixelsPerUnit;
            spread = std::max({spread - drawIn / pixelsPerUnit, radius * m_scale + 0.5f * kGap, wordsApart});
            placeRows();
        }
        // The lower fruit's label steps aside from the corner it runs into.
        const engine::Vector2 lowerOverlap = CornerOverlap(lowerOnly);
        if (const float shift = std::max(0.0f, lowerOverlap.x) - std::max(0.0f, lowerOverlap.y); shift != 0) {
            places[middle].x += shift / pixelsPerUnit;
            PlaceChoices(places, *camera);
        }
    }
    PlaceKeepClear();
}

void MainMenuLayout::PlaceChoices(const std::vector<engine::Vector3>& places, const engine::Camera& camera) {
    m_places = places;
    for (size_t i = 0; i < choices.size(); ++i) {
        const Choice& c = choices[i];
        if (engine::SceneObject* fruit = c.fruit.Get()) {
            fruit->transform().SetPosition(places[i]);
            fruit->transform().SetLocalScale(engine::Vector3(baseScale * m_scale));
        }
        if (engine::ui::UIRect* label = c.label.Get()) {
            const float drop = labelDrop * m_scale * (m_oneRow ? 1 : kTwoRowLabelDrop);
            const engine::Vector3 below = camera.WorldToViewport(places[i] - engine::Vector3(0, drop, 0));
            label->anchorLow = label->anchorHigh = {below.x, below.y};
        }
    }
}

float MainMenuLayout::LabelScale(const Choice& c) {
    const engine::ui::UIRect* label = c.label.Get();
    for (engine::Transform* t = label ? label->transform().parent() : nullptr; t; t = t->parent())
        if (const auto* canvas = t->sceneObject().Get<engine::ui::Canvas>()) return canvas->ScaleFactor();
    return 1;
}

engine::Vector2 MainMenuLayout::LabelHalfWidths(const Choice& c) {
    const engine::ui::UIRect* label = c.label.Get();
    const engine::ui::Text* words = label ? label->Get<engine::ui::Text>() : nullptr;
    if (!words) return {0, 0};
    const float k = LabelScale(c);
    engine::Vector2 halves{WordsHalfWidth(*words, k), 0};
    if (engine::Transform* about = label->transform().FindChild("Description"))
        if (const auto* line = about->sceneObject().Get<engine::ui::Text>()) halves.y = WordsHalfWidth(*line, k);
    return halves;
}

bool MainMenuLayout::LabelsApart(float spacingPixels) const {
    // Line by line: the labels side by side, and their descriptions under them.
    for (size_t i = 0; i + 1 < choices.size(); ++i) {
        const engine::Vector2 reach = LabelHalfWidths(choices[i]) + LabelHalfWidths(choices[i + 1]);
        if (std::max(reach.x, reach.y) + kLabelGap * LabelScale(choices[i]) > spacingPixels) return false;
    }
    return true;
}

engine::Vector2 MainMenuLayout::CornerOverlap(std::uint32_t which) const {
    engine::Vector2 overlap{0, 0};
    for (size_t i = 0; i < choices.size(); ++i) {
        if (i < 32 && !(which >> i & 1u)) continue;
        const Choice& c = choices[i];
        const engine::ui::UIRect* label = c.label.Get();
        const engine::ui::Text* words = label ? label->Get<engine::ui::Text>() : nullptr;
        engine::ui::Rect box;
        engine::Vector2 centre;
        if (!words || !engine::ui::PlaceOnScreen(label->sceneObject(), box, centre)) continue;
        const float k = LabelScale(c);
        const engine::Vector2 halves = LabelHalfWidths(c);
        const float half = std::max(halves.x, halves.y);
        float bottom = centre.y - 0.6f * static_cast<float>(words->fontSize) * k;
        if (engine::Transform* about = label->transform().FindChild("Description")) {
            engine::ui::Rect under;
            engine::Vector2 underCentre;
            if (engine::ui::PlaceOnScreen(about->sceneObject(), under, underCentre)) bottom = std::min(bottom, under.y);
        }
        const float margin = kLabelGap * k;
        if (bottom < bottomLeftTaken.y * k + bannerRoom)
            overlap.x = std::max(overlap.x, bottomLeftTaken.x * k + margin - (centre.x - half));
        if (bottom < bottomRightTaken.y * k + bannerRoom)
            overlap.y = std::max(overlap.y, centre.x + half - (static_cast<float>(m_width) - bottomRightTaken.x * k - margin));
    }
    return overlap;
}

void MainMenuLayout::PlaceKeepClear() {
    using engine::ui::Rect;
    if (!keepClear)
        if (auto* marker = engine::FindFirst<Zv::ZvCPVideoMarker>()) keepClear = marker->Get<engine::ui::UIRect>();
    engine::ui::UIRect* rect = keepClear.Get();
    const engine::Camera* camera = engine::Camera::Primary();
    if (!rect || !camera || m_width <= 0 || m_height <= 0) return;
    const engine::ui::Canvas* canvas = nullptr;
    for (engine::Transform* t = rect->transform().parent(); t && !canvas; t = t->parent()) canvas = t->sceneObject().Get<engine::ui::Canvas>();
    if (!canvas) return;
    m_keepClearPlaced = true;

    // What the player must see: each fruit's disc and every word of the menu's canvas.
    struct Disc {
        engine::Vector2 centre;
        float radius;
    };
    std::vector<Disc> fruit;
    std::vector<Rect> words;
    const engine::SceneObject* menuCanvas = nullptr;
    for (size_t i = 0; i < choices.size() && i < m_places.size(); ++i) {
        const engine::Vector3 c = camera->WorldToScreen(m_places[i]);
        const engine::Vector3 side = camera->WorldToScreen(m_places[i] + engine::Vector3(choices[i].radius * m_scale, 0, 0));
        fruit.push_back({{c.x, c.y}, side.x - c.x + bobHeight});
        if (const engine::ui::UIRect* label = choices[i].label.Get(); label && label->transform().parent())
            menuCanvas = &label->transform().parent()->sceneObject();
    }
    if (menuCanvas) {
        const auto* menuScale = menuCanvas->Get<engine::ui::Canvas>();
        const float k = menuScale ? menuScale->ScaleFactor() : 1;
        std::vector<engine::ui::Text*> texts;
        menuCanvas->GetAllInChildren(texts, false);
        for (const engine::ui::Text* text : texts) {
            Rect box;
            engine::Vector2 pivot;
            if (!engine::ui::PlaceOnScreen(text->sceneObject(), box, pivot)) continue;
            const float halfWidth = WordsHalfWidth(*text, k);
            const float halfHeight = 0.6f * static_cast<float>(text->fontSize) * k;
            const engine::Vector2 mid = box.Min() + 0.5f * box.Size();
            words.push_back({mid.x - halfWidth, mid.y - halfHeight, 2 * halfWidth, 2 * halfHeight});
        }
    }
    auto clear = [&](const Rect& r) {
        if (r.x < 0 || r.y < 0 || r.x + r.width > static_cast<float>(m_width) || r.y + r.height > static_cast<float>(m_height)) return false;
        for (const Disc& d : fruit) {
            const engine::Vector2 nearest = glm::clamp(d.centre, r.Min(), r.Max());
            if (glm::length(nearest - d.centre) < d.radius) return false;
        }
        for (const Rect& w : words)
            if (r.x < w.x + w.width && w.x < r.x + r.width && r.y < w.y + w.height && w.y < r.y + r.height) return false;
        return true;
    };

    // Spots by the corner buttons (canvas pixels from an anchor to the tile's centre), best first;
    // none over the arena arrows, which the ad banner lifts.
    struct Spot {
        engine::Vector2 anchor, centre;
    };
    const engine::Vector2 half = 0.5f * keepClearSize;
    Spot spots[] = {
        {{0, 1}, {150, -96 - half.y}},   // under the sound switch
        {{0, 0.5f}, {150, 165}},         // left of the middle
        {{1, 1}, {-150, -96 - half.y}},  // under quit
        {{0, 0}, {150, std::max(170.0f, bottomLeftTaken.y + 10) + half.y}},  // above the rate and more-games buttons
    };
    const float k = canvas->ScaleFactor();
    const float width = static_cast<float>(m_width), height = static_cast<float>(m_height);
    const float lift = k > 0 ? bannerRoom / k : 0;  // canvas pixels
    spots[3].centre.y += lift;
    words.push_back({0, 0, bottomLeftTaken.x * k, bottomLeftTaken.y * k + bannerRoom});
    words.push_back({width - bottomRightTaken.x * k, 0, bottomRightTaken.x * k, bottomRightTaken.y * k + bannerRoom});
    for (const float scale : {1.0f, 0.75f, 0.55f}) {
        for (const Spot& spot : spots) {
            const engine::Vector2 centre{spot.anchor.x * width + spot.centre.x * k, spot.anchor.y * height + spot.centre.y * k};
            const engine::Vector2 extent = half * scale * k;
            const Rect r{centre.x - extent.x, centre.y - extent.y, 2 * extent.x, 2 * extent.y};
            if (!clear(r) && !(scale == 0.55f && &spot == &spots[std::size(spots) - 1])) continue;
            rect->anchorLow = rect->anchorHigh = spot.anchor;
            rect->offset = spot.centre;
            rect->transform().SetLocalScale({scale, scale, 1});
            m_keptClear = r;
            return;
        }
    }
}
