// Pointer input while a fade overlay hides the scene: neither the blade nor the pages act on
// what the player cannot see yet.
#include "shell/PointerGate.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Assets.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/UI.h"
#include "shell/FadeOutScreen.h"
#include "tests/support/SliceWorld.h"

namespace {

// Drives the mouse frame by frame through a classic round while the fade overlay is held at a
// chosen alpha, and checks that the blade and a UI button respond or stay idle together. The
// parameterised fixture registers a texture for the overlay, builds a canvas with one button that
// counts its clicks, and fixes the alpha before the test body runs. The last test sets up its own
// world, because it changes the alpha in the middle of a stroke.
struct CoverCase {
    float alpha;
    bool acts;
};

class UnderTheOverlay : public ::testing::TestWithParam<CoverCase> {
protected:
    slicetest::SliceWorld world;
    engine::ui::Button* button = nullptr;
    int clicks = 0;

    UnderTheOverlay() {
        auto black = std::make_shared<engine::Texture>();
        black->width = black->height = 1;
        black->rgba.assign(4, 0);
        // Registered before the first call to FadeOutScreen::Instance, under the path the fader
        // itself names; one RGBA pixel takes the four bytes assigned above.
        engine::Assets::RegisterTexture(std::string(FadeOutScreen::kTexturePath), black);
        slicetest::StandInRound(GameModes::Classic);
        engine::CreateObject("EventSystem").Add<engine::ui::EventSystem>();
        engine::SceneObject& canvas = engine::CreateObject("Canvas");
        canvas.Add<engine::ui::Canvas>();
        canvas.Add<engine::ui::PointerTargets>();
        engine::SceneObject& b = engine::CreateObject("Button", &canvas.transform());
        auto& rect = b.Add<engine::ui::UIRect>();
        rect.size = {200, 80};
        rect.offset = {0, 200};
        b.Add<engine::ui::Image>();
        button = &b.Add<engine::ui::Button>();
        button->AddListener([this] { ++clicks; });
        FadeOutScreen* fader = FadeOutScreen::Instance();
        fader->Reset(GetParam().alpha);
        fader->BeginFade(0, 1);  // holds the alpha
        world.engine.RunFrames(2);
    }
};

TEST_P(UnderTheOverlay, BladeAndPagesActOnlyOnceTheSceneShows) {
    EXPECT_NEAR(PointerGate::CoverAlpha(), GetParam().alpha, 1e-6f);
    engine::SceneObject& fruit = world.Fruit({-15, 0, 0}, 1.5f);
    world.engine.Frame();
    world.Stroke({{-20, 0, 0}, {-15, 0, 0}, {-10, 0, 0}});
    EXPECT_EQ(!fruit.IsActive(), GetParam().acts);

    const engine::Backend& screen = world.engine.backend();
    // The 200 added to the screen's centre matches the button's offset, so the press lands on its
    // middle; change both together.
    const engine::Vector2 at{screen.ScreenWidth() / 2.0f, screen.ScreenHeight() / 2.0f + 200};
    world.engine.inputDevice().PressMouse(at);
    world.engine.Frame();
    world.engine.inputDevice().ReleaseMouse(at);
    world.engine.Frame();
    EXPECT_EQ(clicks, GetParam().acts ? 1 : 0);
}

// The pair 0.6 and 0.5 pins the limit: a half-covered scene still takes input, a slightly darker
// one does not.
INSTANTIATE_TEST_SUITE_P(Alphas, UnderTheOverlay,
                         ::testing::Values(CoverCase{1.0f, false}, CoverCase{0.6f, false}, CoverCase{0.5f, true},
                                           CoverCase{0.0f, true}));

// A stroke under way when the screen darkens ends there: it does not go on cutting under black.
TEST(PointerGate, StrokeEndsWhenTheSceneGoesDark) {
    slicetest::SliceWorld world;
    auto black = std::make_shared<engine::Texture>();
    black->width = black->height = 1;
    black->rgba.assign(4, 0);
    engine::Assets::RegisterTexture(std::string(FadeOutScreen::kTexturePath), black);
    slicetest::StandInRound(GameModes::Classic);
    FadeOutScreen* fader = FadeOutScreen::Instance();
    fader->Reset(0);
    fader->BeginFade(0, 1);
    engine::SceneObject& fruit = world.Fruit({0, 0, 0}, 1.5f);
    world.engine.Frame();
    // Ends at x = -8, short of the fruit at 0. No new press follows, so the later moves could cut
    // only as a continuation of this stroke.
    world.Stroke({{-12, 0, 0}, {-8, 0, 0}}, false);
    fader->Reset(1);
    world.engine.Frame();
    // Clear again before the mouse reaches the fruit, so the cover cannot be what spares it; only
    // the stroke having ended during the single dark frame can.
    fader->Reset(0);
    for (float x : {-4.0f, 0.0f, 4.0f}) {
        world.engine.inputDevice().MoveMouse(world.Screen({x, 0, 0}));
        world.engine.Frame();
    }
    EXPECT_TRUE(fruit.IsActive());
}

}  // namespace
