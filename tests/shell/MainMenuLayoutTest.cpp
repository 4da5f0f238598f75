// The main menu at every screen shape: each menu fruit whole on screen and apart from the others,
// each label on screen under its fruit and clear of the other labels, also after live resizes.
#include "shell/MainMenuLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ShellWorld.h"
#include "content/Content.h"
#include "content/ads/KeepClearOfBanner.h"
#include "content/pages/PromotionPages.h"
#include "engine/Backend.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIPlacement.h"
#include "services/ZvCPVideoMarker.h"

using namespace shelltest;

namespace {

struct Size {
    int width, height;
};

// One menu choice as measured at one screen size. The fruit is in viewport units, 0 to 1 across
// the screen, and the label in pixels, so comparing the two needs the screen size.
struct Placed {
    engine::Vector3 centre;  // viewport
    float radiusX, radiusY;  // viewport
    engine::Vector2 label;   // screen pixels
    float labelHalfWidth;    // screen pixels, of the words themselves
};

// The menu in a headless engine, resized live from shape to shape.
struct MenuAtShapes {
    // Declared before the engine, so it is set up first and torn down last.
    ProcessState state;
    engine::Engine engine;
    // Runs the scene for the given time, so that pages which move in at the start are at rest
    // before a test measures them.
    explicit MenuAtShapes(double settleSeconds) {
        content::RegisterContent();
        engine::Scenes::LoadScene("MainMenuScene");
        engine.RunSeconds(settleSeconds);
    }
    MainMenuLayout& Layout() { return *engine::FindFirst<MainMenuLayout>(); }
    // Runs two frames, so that whatever reads a result of the first frame after the resize has
    // caught up before the caller measures.
    void Resize(Size s) {
        static_cast<engine::HeadlessBackend&>(engine.backend()).SetScreenSize(s.width, s.height);
        engine.Frame();
        engine.Frame();
    }
};

// 9:21 portrait to 21:9 landscape, the small and the near-square ones among them.
constexpr Size kShapes[] = {{1280, 720}, {720, 1280}, {540, 1260}, {1680, 720}, {480, 320}, {640, 720}, {1024, 768}};

}  // namespace

TEST(MainMenuLayout, EveryModeIsOnScreenAndApartAtEveryShape) {
    ProcessState state;
    engine::Engine engine;
    content::RegisterContent();
    engine::Scenes::LoadScene("MainMenuScene");
    engine.Frame();
    auto& screen = static_cast<engine::HeadlessBackend&>(engine.backend());
    MainMenuLayout& layout = *engine::FindFirst<MainMenuLayout>();
    ASSERT_EQ(layout.choices.size(), 3u);

    // 9:21 portrait to 21:9 landscape, and back, as live resizes of one window.
    const Size sizes[] = {{1280, 720}, {720, 1280}, {540, 1260}, {1680, 720}, {480, 320}, {640, 720}, {1280, 720}};
    for (const Size s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        screen.SetScreenSize(s.width, s.height);
        engine.Frame();
        const engine::Camera& camera = *engine::Camera::Primary();
        std::vector<Placed> placed;
        for (const MainMenuLayout::Choice& c : layout.choices) {
            const engine::Vector3 at = c.fruit->transform().Position();
            // The choice's own radius times the scale the layout picked for this screen shape, so
            // it must be read after the frame that follows the resize.
            const float r = c.radius * layout.FruitScale();
            const engine::Vector3 centre = camera.WorldToViewport(at);
            // One point moved by the radius both right and up gives both viewport radii at once.
            // They differ on any screen that is not square: at 1280x720 the same radius takes a
            // larger share of the height than of the width.
            const engine::Vector3 side = camera.WorldToViewport(at + engine::Vector3(r, r, 0));
            const auto& text = *c.label->sceneObject().Get<engine::ui::Text>();
            // The label has to sit directly under its canvas, whose scale turns font units into
            // pixels.
            const float canvasScale = c.label->sceneObject().transform().parent()->sceneObject().Get<engine::ui::Canvas>()->ScaleFactor();
            // Bold capitals run at most about 0.7 of the font size each.
            const float halfWords = 0.5f * 0.7f * static_cast<float>(text.fontSize * text.text.size()) * canvasScale;
            // The one-line description under the label must fit on the screen as well.
            if (engine::Transform* about = c.label->transform().FindChild("Description")) {
                const auto& words = *about->sceneObject().Get<engine::ui::Text>();
                const float half = 0.5f * 0.7f * static_cast<float>(words.fontSize * words.text.size()) * canvasScale;
                // The label's low anchor is a fraction of the screen, and the description is taken
                // as centred on the same x.
                const float x = c.label->anchorLow.x * static_cast<float>(s.width);
                EXPECT_GE(x - half, 0) << words.text;
                EXPECT_LE(x + half, static_cast<float>(s.width)) << words.text;
            } else {
                // Records the failure and goes on, so the remaining choices and sizes are still
                // measured.
                ADD_FAILURE() << text.text << " has no description";
            }
            placed.push_back({centre, side.x - centre.x, side.y - centre.y,
                              {c.label->anchorLow.x * static_cast<float>(s.width), c.label->anchorLow.y * static_cast<float>(s.height)},
                              halfWords});
        }
        for (size_t i = 0; i < placed.size(); ++i) {
            const Placed& p = placed[i];
            EXPECT_GE(p.centre.x - p.radiusX, 0) << i;
            EXPECT_LE(p.centre.x + p.radiusX, 1) << i;
            EXPECT_GE(p.centre.y - p.radiusY, 0) << i;
            EXPECT_LE(p.centre.y + p.radiusY, 0.75f) << i << " runs into the title and hint";
            EXPECT_GE(p.label.x - p.labelHalfWidth, 0) << i;
            EXPECT_LE(p.label.x + p.labelHalfWidth, static_cast<float>(s.width)) << i;
            EXPECT_GT(p.label.y, 0) << i;
            // Screen y grows upwards, so a label under its fruit has the smaller y.
            EXPECT_LT(p.label.y, p.centre.y * static_cast<float>(s.height)) << i << " label not under its fruit";
            for (size_t j = i + 1; j < placed.size(); ++j) {
                const Placed& q = placed[j];
                // Dividing by the radii turns the fruit's ellipse in the viewport into a circle of
                // radius 1, so two fruit of equal size touch at distance 2. With a radius of 0.1,
                // centres 0.3 apart sideways give 3 and pass.
                const float dx = (p.centre.x - q.centre.x) / p.radiusX, dy = (p.centre.y - q.centre.y) / p.radiusY;
                EXPECT_GT(std::hypot(dx, dy), 2.0f) << i << " and " << j << " overlap";
                const bool apartSideways = std::abs(p.label.x - q.label.x) > p.labelHalfWidth + q.labelHalfWidth;
                // Labels that overlap sideways may still stand in different rows, which must then
                // be more than 40 pixels apart at fruit scale 1. One of the two separations is
                // enough.
                const bool apartUpDown = std::abs(p.label.y - q.label.y) > 40 * layout.FruitScale();
                EXPECT_TRUE(apartSideways || apartUpDown) << "labels " << i << " and " << j << " run together";
            }
        }
    }
}

// The labels and their descriptions stay off the home page's corner buttons and the background
// selector, as the tallest ad banner lifts them, at every shape.
TEST(MainMenuLayout, LabelsKeepClearOfTheLiftedCornerButtons) {
    MenuAtShapes menu(1.5);  // the corner buttons have slid in
    MainMenuLayout& layout = menu.Layout();
    // With no room kept for a banner the lift below would add nothing, and the test would no
    // longer cover raised buttons.
    ASSERT_GT(layout.bannerRoom, 0);
    for (const Size s : kShapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        menu.Resize(s);
        // Every control in the bottom corners, raised by the banner.
        std::vector<engine::ui::Rect> corners;
        for (const char* name : {"RateButton", "MoreGamesButton", "PreviousBackground", "NextBackground", "Caption"}) {
            bool found = false;
            for (const engine::ui::UIRect* rect : engine::FindAll<engine::ui::UIRect>()) {
                engine::ui::Rect box;
                engine::Vector2 pivot;
                // Objects with another name are passed over, and so are those that have no place
                // on the screen.
                if (rect->sceneObject().name() != name || !engine::ui::PlaceOnScreen(rect->sceneObject(), box, pivot)) continue;
                // From where the page put it, whatever banner shows now.
                const auto* lifted = rect->sceneObject().Get<content::ads::KeepClearOfBanner>();
                // Pixels per unit of the control's own size, taken from its height before and
                // after placing.
                const float k = box.height / rect->size.y;
                // Takes off the lift the control has now and adds the full banner room, which is
                // already in pixels. With k 1.5, a lift of 40 and room of 100, the box rises by
                // 100 - 60 = 40. A control without the lifting component rises by the whole room.
                box.y += layout.bannerRoom - (lifted ? lifted->Lift() * k : 0);
                corners.push_back(box);
                found = true;
            }
            // Without this a renamed control would drop out of the list and the test would pass
            // without checking it.
            EXPECT_TRUE(found) << name;
        }
        for (const MainMenuLayout::Choice& c : layout.choices) {
            for (const engine::Transform* line : {&c.label->transform(), c.label->transform().FindChild("Description")}) {
                // The description is looked up by name and may be null, so this must stand before
                // the line is used.
                ASSERT_NE(line, nullptr);
                const auto& words = *line->sceneObject().Get<engine::ui::Text>();
                engine::ui::Rect box;
                engine::Vector2 centre;
                ASSERT_TRUE(engine::ui::PlaceOnScreen(line->sceneObject(), box, centre));
                const float k = box.height / line->sceneObject().Get<engine::ui::UIRect>()->size.y;
                // The same width estimate as in the first test, but with the scale taken from the
                // placed box, which also works for a description nested under its label.
                const float half = 0.5f * 0.7f * static_cast<float>(words.fontSize * words.text.size()) * k;
                const float halfHigh = 0.5f * static_cast<float>(words.fontSize) * k;
                for (const engine::ui::Rect& r : corners) {
                    // Two boxes are apart as soon as one lies wholly to the left, right, below or
                    // above the other. Edges that just touch count as apart.
                    const bool apart = centre.x + half <= r.x || centre.x - half >= r.x + r.width || centre.y + halfHigh <= r.y ||
                                       centre.y - halfHigh >= r.y + r.height;
                    EXPECT_TRUE(apart) << words.text << " runs into a corner control at x " << r.x << " y " << r.y;
                }
            }
        }
    }
}

// The menu fruit bob and turn about their places, each out of step with the others, and never
// wander off them.
TEST(MainMenuLayout, FruitBobAndTurnAboutTheirPlaces) {
    ProcessState state;
    engine::Engine engine;
    content::RegisterContent();
    engine::Scenes::LoadScene("MainMenuScene");
    engine.Frame();
    MainMenuLayout& layout = *engine::FindFirst<MainMenuLayout>();
    const size_t n = layout.choices.size();
    // The extremes start far outside any real height, so the first frame replaces both.
    std::vector<float> low(n, 1e9f), high(n, -1e9f), xs(n);
    std::vector<bool> turned(n, false);
    // The fruit may move only up and down, so the x of the first frame has to hold for the whole
    // run.
    for (size_t i = 0; i < n; ++i) xs[i] = layout.choices[i].fruit->transform().Position().x;
    bool together = true;
    for (int f = 0; f < 60 * 3; ++f) {
        engine.Frame();
        for (size_t i = 0; i < n; ++i) {
            const engine::Transform& t = layout.choices[i].fruit->transform();
            low[i] = std::min(low[i], t.Position().y);
            high[i] = std::max(high[i], t.Position().y);
            EXPECT_FLOAT_EQ(t.Position().x, xs[i]);
            // The w of a rotation is the cosine of half its angle, so below 0.999 means a turn of
            // more than about 5 degrees. The absolute value is needed because a quaternion and its
            // negative are the same rotation. Once set, the flag stays set.
            turned[i] = turned[i] || std::abs(t.LocalRotation().w) < 0.999f;
        }
        // Each height is taken from that fruit's lowest point so far, which removes the difference
        // between their places. The first two fruit count as moving together until these heights
        // once differ by 0.05 or more.
        const float y0 = layout.choices[0].fruit->transform().Position().y - low[0];
        const float y1 = layout.choices[1].fruit->transform().Position().y - low[1];
        together = together && std::abs(y0 - y1) < 0.05f;
    }
    for (size_t i = 0; i < n; ++i) {
        EXPECT_GT(high[i] - low[i], layout.bobHeight) << i << " does not bob";
        // A swing of one bob height to each side of the place gives at most twice that from lowest
        // to highest, plus a little for rounding.
        EXPECT_LE(high[i] - low[i], 2 * layout.bobHeight + 1e-3f) << i;
        EXPECT_TRUE(turned[i]) << i << " does not turn";
    }
    EXPECT_FALSE(together) << "the fruit move as one";
}

// The home page's promotion tile sits clear of every menu fruit and of the menu's words at every
// shape, so it neither hides a mode nor takes the strokes meant for one.
TEST(MainMenuLayout, PromotionTileKeepsClearOfTheFruitAtEveryShape) {
    MenuAtShapes menu(0.5);
    MainMenuLayout& layout = menu.Layout();
    auto* marker = engine::FindFirst<Zv::ZvCPVideoMarker>();
    ASSERT_NE(marker, nullptr);
    // The tile has to be a direct child of its canvas, whose scale is needed to work out its size
    // in pixels.
    const auto* canvas = marker->transform().parent()->sceneObject().Get<engine::ui::Canvas>();
    ASSERT_NE(canvas, nullptr);

    for (const Size s : kShapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        menu.Resize(s);
        engine::ui::Rect at;
        engine::Vector2 centre;
        ASSERT_TRUE(engine::ui::PlaceOnScreen(marker->sceneObject(), at, centre));
        // Read again after each resize, because the tile's scale may differ from shape to shape.
        const float scale = marker->transform().LocalScale().x;
        EXPECT_GE(scale, 0.5f) << "too small to read";
        // Half the tile's design size, brought to pixels by its own scale and then the canvas's.
        const engine::Vector2 half = 0.5f * content::pages::kPromotionTileSize * scale * canvas->ScaleFactor();
        EXPECT_GE(centre.x - half.x, 0);
        EXPECT_LE(centre.x + half.x, static_cast<float>(s.width));
        EXPECT_GE(centre.y - half.y, 0);
        EXPECT_LE(centre.y + half.y, static_cast<float>(s.height));
        const engine::Camera& camera = *engine::Camera::Primary();
        for (const MainMenuLayout::Choice& c : layout.choices) {
            const engine::Vector3 at3 = c.fruit->transform().Position();
            const engine::Vector3 mid = camera.WorldToScreen(at3);
            // The fruit's radius in pixels, found by projecting a point one radius to the right
            // and taking the distance from the centre.
            const float r = camera.WorldToScreen(at3 + engine::Vector3(c.radius * layout.FruitScale(), 0, 0)).x - mid.x;
            // Clamping the fruit's centre to the tile gives the tile's nearest point. If the tile
            // spans x 100 to 300 and the fruit is at 360 on the same height, that point is 300, so
            // the radius must be under 60. A centre inside the tile gives distance 0 and fails.
            const float nx = std::clamp(mid.x, centre.x - half.x, centre.x + half.x);
            const float ny = std::clamp(mid.y, centre.y - half.y, centre.y + half.y);
            EXPECT_GT(std::hypot(nx - mid.x, ny - mid.y), r) << c.fruit->name() << " under the tile";
            const engine::Vector2 label{c.label->anchorLow.x * static_cast<float>(s.width), c.label->anchorLow.y * static_cast<float>(s.height)};
            // The label's anchor point is covered only when it lies within the tile on both axes.
            const bool labelCovered = std::abs(label.x - centre.x) < half.x && std::abs(label.y - centre.y) < half.y;
            EXPECT_FALSE(labelCovered) << c.fruit->name() << "'s label under the tile";
        }
    }
}
