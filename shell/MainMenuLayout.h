#pragma once
// Lays the menu fruit and their labels out from the screen shape, at the first frame and after
// every resize: one row while the view is wide enough for it, else two fruit over one, made
// smaller on the narrowest views, so that every mode can be seen and cut from a 9:21 portrait to
// a 21:9 landscape. The fruit bob and turn slowly about their places, so that they read as things
// to cut.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/UI.h"
#include "engine/ui/UILayout.h"

namespace engine {
class Camera;
}

class MainMenuLayout : public engine::Component {
public:
    struct Choice {
        engine::Ref<engine::SceneObject> fruit;
        engine::Ref<engine::ui::UIRect> label;  // anchored under its fruit
        float radius = 1;                       // world units at baseScale
    };
    std::vector<Choice> choices;  // scene-set, left to right; the middle one goes below in two rows
    float baseScale = 1;          // scene-set: the fruit's scale when there is room
    float rowSpacing = 24;        // scene-set: between centres of a row, world units
    float rowY = -4;              // scene-set: height of the single row
    float labelDrop = 9;          // scene-set: label below its fruit's centre at baseScale
    float bobHeight = 0.5f;       // scene-set: the fruit bob this far up and down, world units
    float bobSeconds = 2.4f;      // scene-set: one bob
    float turnDegrees = 25;       // scene-set: and turn this far either way, slowly
    /// A page element kept off the fruit and the menu's words (the promotion tile's place, found
    /// when not set): it takes the first clear spot round the edges, smaller when none is.
    engine::Ref<engine::ui::UIRect> keepClear;
    engine::Vector2 keepClearSize{240, 180};  // canvas pixels, at scale 1
    /// Canvas pixels from the bottom-left and bottom-right corners that the page's corner controls
    /// take, and the screen pixels an ad banner may lift them by: the labels and the kept-clear
    /// element stay out of both corners at their highest.
    engine::Vector2 bottomLeftTaken{0, 0};
    engine::Vector2 bottomRightTaken{0, 0};
    float bannerRoom = 0;

    /// Places fruit and labels for the current screen.
    void Arrange();
    /// How the last Arrange() laid them out.
    bool InOneRow() const { return m_oneRow; }
    float FruitScale() const { return m_scale; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

    /// Screen rectangle the kept-clear element takes after the last placement.
    engine::ui::Rect KeptClearOnScreen() const { return m_keptClear; }

private:
    void Bob();
    void PlaceChoices(const std::vector<engine::Vector3>& places, const engine::Camera& camera);
    /// Screen pixels by which the labels of the choices in `which` (a bit per choice) run into the
    /// bottom corners: how far they must move in from the left (x) and from the right (y).
    engine::Vector2 CornerOverlap(std::uint32_t which = ~0u) const;
    static float LabelScale(const Choice& c);      // the label canvas's scale factor
    static engine::Vector2 LabelHalfWidths(const Choice& c);  // screen pixels: the label, its description
    bool LabelsApart(float spacingPixels) const;
    void PlaceKeepClear();
    engine::ui::Rect m_keptClear;
    bool m_keepClearPlaced = false;
    int m_width = 0, m_height = 0;
    std::vector<engine::Vector3> m_places;
    bool m_oneRow = true;
    float m_scale = 1;
};
