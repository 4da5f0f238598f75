// UI layout and pointer dispatch, through the headless backend: what the desktop draws and
// what a click reaches must agree, and tests click by injecting input.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/UILayout.h"

using namespace engine;
using namespace engine::ui;

namespace {

::testing::AssertionResult RectNear(const Rect& actual, const Rect& expected) {
    const float e = 1e-3f;
    if (std::abs(actual.x - expected.x) < e && std::abs(actual.y - expected.y) < e && std::abs(actual.width - expected.width) < e &&
        std::abs(actual.height - expected.height) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect (" << actual.x << ", " << actual.y << ", " << actual.width << " x "
                                         << actual.height << "), expected (" << expected.x << ", " << expected.y << ", "
                                         << expected.width << " x " << expected.height << ")";
}

TEST(UILayout, RectFollowsAnchorsPivotPositionAndSize) {
    struct Case {
        const char* what;
        Vector2 anchorLow, anchorHigh, pivot, position, size;
        Rect expected;
    };
    const Rect parent{100, 50, 400, 300};
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 180, 100, 40}},
        {"moved from the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 40}, {260, 160, 100, 40}},
        {"top-right corner, pivot there", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {80, 30}, {420, 320, 80, 30}},
        {"bottom-left pivot at the centre anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {50, 50}, {300, 200, 50, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {110, 55, 380, 290}},
        {"stretched across the top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 60}, {100, 285, 400, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        auto& rt = CreateObject("e").Add<UIRect>();
        rt.anchorLow = c.anchorLow, rt.anchorHigh = c.anchorHigh, rt.pivot = c.pivot;
        rt.offset = c.position, rt.size = c.size;
        EXPECT_TRUE(RectNear(ComputeRect(rt, parent), c.expected));
    }
}

// A canvas over the headless screen with some elements; sizes in canvas pixels.
struct UiScene {
    explicit UiScene(int screenW = 1280, int screenH = 720) : engine(Config(screenW, screenH)) {}
    static EngineConfig Config(int w, int h) {
        EngineConfig c;
        c.backend = std::make_unique<HeadlessBackend>(w, h);
        return c;
    }

    SceneObject& MakeCanvas(int sortingOrder = 0, bool hitTestable = true) {
        SceneObject& o = CreateObject("Canvas");
        auto& canvas = o.Add<Canvas>();
        canvas.referenceSize = {1280, 720};
        canvas.sortingOrder = sortingOrder;
        if (hitTestable) o.Add<PointerTargets>();
        return o;
    }

    static SceneObject& Element(SceneObject& parent, const char* name, Vector2 anchor, Vector2 size, Vector2 position = {0, 0}) {
        SceneObject& o = CreateObject(name, &parent.transform());
        auto& rt = o.Add<UIRect>();
        rt.anchorLow = rt.anchorHigh = anchor;
        rt.size = size;
        rt.offset = position;
        return o;
    }

    static Button& MakeButton(SceneObject& parent, const char* name, Vector2 position, int& clicks) {
        SceneObject& o = Element(parent, name, {0.5f, 0.5f}, {200, 80}, position);
        o.Add<Image>();
        auto& b = o.Add<Button>();
        b.AddListener([&clicks] { ++clicks; });
        return b;
    }

    const UILayout& Layout() {
        layout.Build(engine);
        return layout;
    }
    const UIElement* Find(const char* name) {
        Layout();
        for (size_t c = 0; c < layout.CanvasCount(); ++c)
            for (const UIElement& e : layout.Canvases()[c].elements)
                if (e.object->name() == name) return &e;
        return nullptr;
    }

    Engine engine;
    UILayout layout;
};

TEST(UILayout, ScreenSizeScalesTheCanvasWithoutStretchingElements) {
    // Reference 1280x720, matching width and height halfway; corners stay in their corners.
    struct Case {
        int w, h;
        float scale;
    };
    for (const Case c : {Case{1280, 720, 1}, Case{640, 360, 0.5f}, Case{2560, 720, std::sqrt(2.0f)}, Case{1280, 1440, std::sqrt(2.0f)}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        UiScene s(c.w, c.h);
        SceneObject& canvas = s.MakeCanvas();
        SceneObject& corner = UiScene::Element(canvas, "corner", {1, 1}, {100, 50});
        corner.Get<UIRect>()->pivot = {1, 1};
        const UIElement* e = s.Find("corner");
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(e->scale, c.scale, 1e-4);
        EXPECT_TRUE(RectNear(e->screen, {c.w - 100 * c.scale, c.h - 50 * c.scale, 100 * c.scale, 50 * c.scale}));
    }
}

TEST(UILayout, LocalScaleScalesChildrenAboutThePivotAndGroupsMultiplyAlpha) {
    UiScene s;
    SceneObject& canvas = s.MakeCanvas();
    SceneObject& panel = UiScene::Element(canvas, "panel", {0.5f, 0.5f}, {200, 100});
    panel.transform().SetLocalScale({2, 2, 1});
    panel.Add<CanvasGroup>().alpha = 0.5f;
    SceneObject& child = UiScene::Element(panel, "child", {0, 0}, {20, 10});
    child.Get<UIRect>()->pivot = {0, 0};
    child.Add<CanvasGroup>().alpha = 0.5f;
    SceneObject& hidden = UiScene::Element(panel, "hidden", {0, 0}, {20, 10});
    hidden.SetActive(false);

    EXPECT_TRUE(RectNear(s.Find("panel")->screen, {440, 260, 400, 200}));
    // The child sits in the panel's scaled bottom-left corner at twice its size.
    EXPECT_TRUE(RectNear(s.Find("child")->screen, {440, 260, 40, 20}));
    EXPECT_FLOAT_EQ(s.Find("child")->alpha, 0.25f);
    EXPECT_FLOAT_EQ(s.Find("child")->scale, 2.0f);
    EXPECT_EQ(s.Find("hidden"), nullptr);
}

TEST(UILayout, CanvasesComeInSortingOrderAndHitTestingTakesTheTopmost) {
    UiScene s;
    SceneObject& top = s.MakeCanvas(5);
    SceneObject& bottom = s.MakeCanvas(-1);
    SceneObject& off = s.MakeCanvas(9, false);  // hit-testing switched off: never hit
    UiScene::Element(bottom, "under", {0.5f, 0.5f}, {300, 300}).Add<Image>();
    UiScene::Element(top, "over", {0.5f, 0.5f}, {100, 100}).Add<Image>();
    UiScene::Element(off, "ghost", {0.5f, 0.5f}, {1000, 1000}).Add<Image>();
    SceneObject& glass = UiScene::Element(top, "glass", {0.5f, 0.5f}, {1000, 1000});
    glass.Add<Image>();
    glass.Add<CanvasGroup>().blocksPointer = false;  // drawn on top, passes pointers on

    const UILayout& layout = s.Layout();
    ASSERT_EQ(layout.CanvasCount(), 3u);
    EXPECT_EQ(layout.Canvases()[0].canvas->sceneObject().name(), "Canvas");
    EXPECT_EQ(layout.Canvases()[0].canvas->sortingOrder, -1);
    EXPECT_EQ(layout.Canvases()[2].canvas->sortingOrder, 9);

    auto hitName = [&](Vector2 p) -> std::string {
        const UILayout::Hit hit = layout.HitTest(p);
        return hit ? layout.Element(hit).object->name() : "";
    };
    EXPECT_EQ(hitName({640, 360}), "over");
    EXPECT_EQ(hitName({520, 360}), "under");
    EXPECT_EQ(hitName({100, 100}), "");
}

// Clicks through the frame loop, as the game's pages receive them.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        CreateObject("EventSystem").Add<EventSystem>();
        canvas = &s.MakeCanvas();
    }
    void Click(Vector2 down, Vector2 up) {
        InputDevice& in = s.engine.inputDevice();
        in.PressMouse(down);
        s.engine.Frame();
        in.MoveMouse(up);
        s.engine.Frame();
        in.ReleaseMouse(up);
        s.engine.Frame();
        s.engine.Frame();
    }
    UiScene s;
    SceneObject* canvas = nullptr;
    const Vector2 centre{640, 360};
};

TEST_F(Dispatch, ButtonClicksWhenReleasedOverItselfAndShowsPressedMeanwhile) {
    int clicks = 0;
    Button& button = UiScene::MakeButton(*canvas, "ok", {0, 0}, clicks);
    InputDevice& in = s.engine.inputDevice();
    in.PressMouse(centre);
    s.engine.Frame();
    s.engine.Frame();
    EXPECT_TRUE(button.IsPressed());
    in.MoveMouse({0, 0});
    s.engine.Frame();
    EXPECT_FALSE(button.IsPressed()) << "off the button it looks normal";
    in.MoveMouse(centre + Vector2(50, 0));
    in.ReleaseMouse(centre + Vector2(50, 0));
    s.engine.Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.IsPressed());

    Click(centre, {10, 10});
    EXPECT_EQ(clicks, 1) << "released elsewhere: no click";
    Click({10, 10}, centre);
    EXPECT_EQ(clicks, 1) << "pressed elsewhere: no click";
}

TEST_F(Dispatch, GroupsAndSwitchesDecideWhoGetsThePress) {
    int under = 0, over = 0;
    UiScene::MakeButton(*canvas, "under", {0, 0}, under);
    SceneObject& panel = UiScene::Element(*canvas, "panel", {0.5f, 0.5f}, {400, 400});
    auto& group = panel.Add<CanvasGroup>();
    UiScene::MakeButton(panel, "over", {0, 0}, over);

    Click(centre, centre);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);

    group.interactable = false;  // the panel swallows the press and does nothing
    Click(centre, centre);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);

    group.blocksPointer = false;  // now the pointer passes through to the button below
    Click(centre, centre);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 1);

    canvas->Get<PointerTargets>()->SetEnabled(false);
    Click(centre, centre);
    EXPECT_EQ(under, 1);

    canvas->Get<PointerTargets>()->SetEnabled(true);
    auto& second = CreateObject("another EventSystem").Add<EventSystem>();
    Click(centre, centre);
    EXPECT_EQ(under, 2) << "a second event system does not click again";
    FindFirst<EventSystem>()->SetEnabled(false);
    EXPECT_EQ(EventSystem::Current(), &second);
    second.SetEnabled(false);
    Click(centre, centre);
    EXPECT_EQ(under, 2) << "no event system, no UI input";
}

TEST_F(Dispatch, TouchTapsClickAndDragsMoveASlider) {
    int clicks = 0;
    UiScene::MakeButton(*canvas, "ok", {0, 200}, clicks);
    SceneObject& sliderObject = UiScene::Element(*canvas, "volume", {0.5f, 0.5f}, {400, 40}, {0, -200});
    sliderObject.Add<Image>();
    auto& slider = sliderObject.Add<Slider>();
    std::vector<float> heard;
    slider.AddListener([&](float v) { heard.push_back(v); });

    InputDevice& in = s.engine.inputDevice();
    in.BeginTouch(3, centre + Vector2(0, 200));
    s.engine.Frame();
    in.EndTouch(3, centre + Vector2(0, 200));
    s.engine.Frame();
    EXPECT_EQ(clicks, 1);

    // The slider spans x 440..840 at y 160.
    in.BeginTouch(0, {540, 160});
    s.engine.Frame();
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    in.MoveTouch(0, {2000, 170});  // dragging past the end clamps
    s.engine.Frame();
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    in.EndTouch(0, {2000, 170});
    s.engine.Frame();
    in.MoveTouch(0, {440, 160});  // after the lift nothing moves it
    s.engine.Frame();
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    EXPECT_EQ(heard, (std::vector<float>{0.25f, 1.0f}));

    // The fill reaches the value and the handle stands on it.
    SceneObject& fill = UiScene::Element(sliderObject, "fill", {0, 0}, {0, 0});
    fill.Get<UIRect>()->anchorHigh = {0, 1};
    SceneObject& handle = UiScene::Element(sliderObject, "handle", {0, 0.5f}, {20, 40});
    slider.fillBar = fill.Get<UIRect>();
    slider.handle = handle.Get<UIRect>();
    slider.SetValue(0.75f);
    EXPECT_TRUE(RectNear(s.Find("fill")->screen, {440, 140, 300, 40}));
    EXPECT_TRUE(RectNear(s.Find("handle")->screen, {730, 140, 20, 40}));
}

TEST_F(Dispatch, PointerOverUiIsReportedForTheGameToIgnoreIt) {
    int clicks = 0;
    UiScene::MakeButton(*canvas, "ok", {0, 0}, clicks);
    EventSystem* events = EventSystem::Current();
    ASSERT_NE(events, nullptr);
    s.engine.inputDevice().MoveMouse(centre);
    s.engine.Frame();
    EXPECT_TRUE(events->IsPointerOverUI());
    s.engine.inputDevice().MoveMouse({5, 5});
    s.engine.Frame();
    EXPECT_FALSE(events->IsPointerOverUI());
}

TEST_F(Dispatch, ListenerThatDestroysItsButtonIsSafe) {
    int clicks = 0;
    Button& button = UiScene::MakeButton(*canvas, "close", {0, 0}, clicks);
    button.AddListener([&] { Destroy(button.sceneObject()); });
    Click(centre, centre);
    EXPECT_EQ(clicks, 1);
    Click(centre, centre);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
