#include "shell/MainMenuLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/Screen.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"

namespace {

constexpr float kEdgeMargin = 1.5f;  // world units kept free at the sides of the view
constexpr float kGap = 2.5f;         // between neighbouring fruit, room for their labels
constexpr float kUpperRowY = 4.5f;   // two rows: below the title and the hint
constexpr float kLowerRowY = -10;    // and above the home page's bottom buttons
constexpr float kTwoRowLabelDrop = 0.85f;  // labels closer to their fruit, clear of the row below
constexpr float kMaxPairSpread = 12; // two rows: half the distance between the upper pair
constexpr float kMinRowAspect = 1.2f;  // one row only on views at least this much wider than high

}  // namespace

void MainMenuLayout::OnFirstFrame() { Arrange(); }

void MainMenuLayout::OnFrame() {
    if (engine::Screen::Width() != m_width || engine::Screen::Height() != m_height) Arrange();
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
    const float spacing = std::min(rowSpacing, rowRoom);
    // Near square, the outer labels and their descriptions would run off the sides.
    m_oneRow = choices.size() < 2 || (spacing >= 2 * radius + kGap && halfWidth >= kMinRowAspect * halfHeight);
    m_scale = 1;
    std::vector<engine::Vector3> places(choices.size());
    if (m_oneRow) {
        const float first = -0.5f * spacing * static_cast<float>(choices.size() - 1);
        for (size_t i = 0; i < choices.size(); ++i) places[i] = {first + spacing * static_cast<float>(i), rowY, 0};
    } else {
        // The outer fruit side by side above, the middle one below them.
        m_scale = std::clamp((halfWidth - kEdgeMargin - 0.5f * kGap) / (2 * radius), 0.4f, 1.0f);
        const float spread = std::min(kMaxPairSpread, halfWidth - radius * m_scale - kEdgeMargin);
        const size_t middle = choices.size() / 2;
        size_t upper = 0;
        for (size_t i = 0; i < choices.size(); ++i) {
            if (i == middle) {
                places[i] = {0, kLowerRowY, 0};
            } else {
                places[i] = {upper++ % 2 == 0 ? -spread : spread, kUpperRowY, 0};
            }
        }
    }

    m_places = places;
    for (size_t i = 0; i < choices.size(); ++i) {
        const Choice& c = choices[i];
        if (engine::SceneObject* fruit = c.fruit.Get()) {
            fruit->transform().SetPosition(places[i]);
            fruit->transform().SetLocalScale(engine::Vector3(baseScale * m_scale));
        }
        if (engine::ui::UIRect* label = c.label.Get()) {
            const float drop = labelDrop * m_scale * (m_oneRow ? 1 : kTwoRowLabelDrop);
            const engine::Vector3 below = camera->WorldToViewport(places[i] - engine::Vector3(0, drop, 0));
            label->anchorLow = label->anchorHigh = {below.x, below.y};
        }
    }
}
