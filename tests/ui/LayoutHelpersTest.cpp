// Layout and marker helpers, driven frame by frame through the headless backend.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIPlacement.h"
#include "ui/OnScreenResize.h"
#include "ui/UIFixedSize.h"
#include "ui/UIListAutoResize.h"
#include "ui/UIResize.h"
#include "ui/UIScalable.h"
#include "ui/UISnapItem.h"
#include "ui/ZvEventSysHandler.h"
#include "ui/ZvScreenMarker.h"

using namespace engine;
using engine::ui::Canvas;
using engine::ui::Image;
using engine::ui::UIRect;

namespace {

// Every byte is 255, so the picture is opaque white. A zero side gives a texture that exists but
// has no pixels: Picture(0, 100) has width 0 and an empty rgba, which is a different case from a
// null sprite.
TexturePtr Picture(int w, int h) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->rgba.assign(static_cast<size_t>(std::max(0, w * h * 4)), 255);
    return t;
}

// Gives each test an engine of its own on a headless 1280 x 720 screen and collects the error
// lines logged meanwhile, so a test can also claim that nothing complained. Objects are made
// through the free CreateObject, so the engine must exist before any helper here is called.
class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink goes in before the engine is built, so errors logged during construction are
        // collected too. It captures this fixture, so it must not outlive it.
        Log::SetSink([this](Log::Level level, std::string_view line) {
            if (level == Log::Level::Error) errors.emplace_back(line);
        });
        EngineConfig config;
        auto backend = std::make_unique<HeadlessBackend>(1280, 720);
        // The plain pointer is taken before the unique_ptr moves into the config. Moving hands
        // over ownership but leaves the backend at the same address, so tests can go on resizing
        // the screen through it.
        screen = backend.get();
        config.backend = std::move(backend);
        engine = std::make_unique<Engine>(std::move(config));
    }
    void TearDown() override {
        // The engine goes first, while the sink and the error list still exist for whatever its
        // teardown logs. Only then is the sink replaced, since it points into this fixture.
        engine.reset();
        Log::SetSink({});
    }
    // Also remembers the canvas in the fixture; a second call would overwrite that pointer.
    SceneObject& MakeCanvas() {
        SceneObject& o = CreateObject("Canvas");
        canvas = &o.Add<Canvas>();
        return o;
    }
    Camera& MakeCamera() {
        SceneObject& o = CreateObject("Main Camera");
        o.SetTag("MainCamera");
        o.transform().SetPosition({0, 1, -10});
        return o.Add<Camera>();
    }

    std::unique_ptr<Engine> engine;
    // Owned by the engine's configuration, not by the fixture; use it only between SetUp and
    // TearDown.
    HeadlessBackend* screen = nullptr;
    Canvas* canvas = nullptr;
    std::vector<std::string> errors;
};

// The longer side of the sprite keeps its scale and the shorter one shrinks by the ratio. From (2,
// 4, 3), a 200 x 100 picture gives y = 4 * 100 / 200 = 2, and a 100 x 200 one gives x = 2 * 100 /
// 200 = 1. The z scale is not touched.
TEST_F(Layout, FixedSizeKeepsTheAspectOfASwappedSpriteAndIgnoresSpritesWithoutArea) {
    struct Case {
        const char* what;
        TexturePtr sprite;
        Vector3 expected;  // times the scale at creation (2, 4, 3)
    };
    const Case cases[] = {
        {"wide", Picture(200, 100), {2, 2, 3}},
        {"tall", Picture(100, 200), {1, 4, 3}},
        {"square", Picture(64, 64), {2, 4, 3}},
        {"no width: scale left alone", Picture(0, 100), {2, 4, 3}},
        {"no height: scale left alone", Picture(100, 0), {2, 4, 3}},
        {"no sprite: scale left alone", nullptr, {2, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& o = CreateObject("Icon");
        o.transform().SetLocalScale({2, 4, 3});
        auto& image = o.Add<Image>();
        // A square picture is in place when the component is added, so each case's sprite counts
        // as a swap against it.
        image.sprite = Picture(10, 10);
        o.Add<UIRect>();
        auto& fixed = o.Add<UIFixedSize>();
        image.sprite = c.sprite;
        // No frame runs in this test, so the new scale has to come out of switching the object off
        // and on again.
        o.SetActive(false);
        o.SetActive(true);
        const Vector3 s = o.transform().LocalScale();
        EXPECT_FALSE(std::isnan(s.x) || std::isnan(s.y));
        EXPECT_NEAR(s.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(s.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(s.z, c.expected.z, 1e-5f);
        // The sprite is remembered even where the scale was left alone, including the null one.
        EXPECT_EQ(fixed.m_overrideSprite, c.sprite);
    }
}

// Fitting the 200 x 100 picture again would turn (3, 3, 1) into (3, 1.5, 1). The untouched scale
// shows that enabling reacts to a changed sprite, not to every switch.
TEST_F(Layout, FixedSizeReEnabledWithoutASwapLeavesTheScaleAlone) {
    SceneObject& o = CreateObject("Icon");
    auto& image = o.Add<Image>();
    image.sprite = Picture(200, 100);
    o.Add<UIFixedSize>();
    o.transform().SetLocalScale({3, 3, 1});  // a layout changed it meanwhile
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(o.transform().LocalScale(), Vector3(3, 3, 1));
}

TEST_F(Layout, ScalableSlicesTheImageOnItsFirstFrameOnly) {
    SceneObject& o = CreateObject("Panel");
    auto& image = o.Add<Image>();
    image.sprite = Picture(32, 32);
    auto& scalable = o.Add<UIScalable>();
    scalable.m_border = {4, 5, 6, 7};
    // This object has no Image to slice; the empty error list at the end covers it as well.
    CreateObject("No image").Add<UIScalable>();
    engine->Frame();
    EXPECT_EQ(image.type, Image::Type::Sliced);
    EXPECT_EQ(image.border, Vector4(4, 5, 6, 7));
    EXPECT_EQ(image.sprite->width, 32);
    // Setting the type back by hand exposes a component that works every frame: it would return to
    // Sliced on the next one.
    image.type = Image::Type::Simple;
    engine->Frame();
    EXPECT_EQ(image.type, Image::Type::Simple) << "set up once";
    EXPECT_TRUE(errors.empty());
}

// The width is the list's width less one item plus the extra, with a floor of 450. 900 - 100 + 20
// gives 820, while 520 - 100 + 20 gives 440 and is raised to 450.
TEST_F(Layout, ListAutoResizeFollowsTheListButNeverBelowTheMinimum) {
    struct Case {
        float listWidth, itemSize, extra, expected;
    };
    const Case cases[] = {{300, 0, 0, 450}, {900, 100, 20, 820}, {520, 100, 20, 450}};
    SceneObject& root = MakeCanvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listWidth);
        SceneObject& panel = CreateObject("Panel", &root.transform());
        auto& own = panel.Add<UIRect>();
        // A width of 10 is none of the expected results, so a pass means it was really set; 77 is
        // only there to be found unchanged.
        own.size = {10, 77};
        SceneObject& list = CreateObject("List", &panel.transform());
        auto& listRect = list.Add<UIRect>();
        listRect.size = {c.listWidth, 50};
        auto& resize = panel.Add<UIListAutoResize>();
        resize.m_holderList = listRect;
        resize.m_fItemSize = c.itemSize;
        resize.m_fExtra = c.extra;
        engine->Frame();
        EXPECT_FLOAT_EQ(own.RectSize().x, c.expected);
        EXPECT_FLOAT_EQ(own.RectSize().y, 77) << "the height stays";
    }
}

// The markers lie 300 apart on both axes in canvas units: -200 to 100 across and -50 to 250 up. At
// canvas scale 2 that is 600 screen pixels, so a size of 300 proves that the scale was divided
// out.
TEST_F(Layout, ResizeSpansTheMarkersInCanvasPixelsAndKeepsItsSizeWhenTheScreenVanishes) {
    screen->SetScreenSize(2560, 1440);  // canvas scale 2
    SceneObject& root = MakeCanvas();
    auto marker = [&](const char* name, Vector2 at) -> UIRect& {
        auto& r = CreateObject(name, &root.transform()).Add<UIRect>();
        r.offset = at;
        return r;
    };
    UIRect& begin = marker("Begin", {-200, -50});
    UIRect& end = marker("End", {100, 250});
    SceneObject& panel = CreateObject("Panel", &root.transform());
    auto& own = panel.Add<UIRect>();
    own.size = {40, 30};
    auto& resize = panel.Add<UIResize>();
    resize.m_beginMarker = begin;
    resize.m_endMarker = end;
    engine->Frame();
    EXPECT_EQ(own.size, Vector2(40, 30)) << "no canvas, nothing happens";

    resize.m_canvas = *canvas;
    engine->Frame();
    EXPECT_FLOAT_EQ(own.size.x, 300);
    EXPECT_FLOAT_EQ(own.size.y, 30);
    // Until this flag is set only the width follows the markers, which is why the height was still
    // 30 above.
    resize.m_bYAxis = true;
    engine->Frame();
    EXPECT_FLOAT_EQ(own.size.x, 300);
    EXPECT_FLOAT_EQ(own.size.y, 300);

    // A screen without area leaves no usable canvas scale to divide by. The last good size must
    // stay, with no error logged.
    screen->SetScreenSize(0, 0);
    engine->Frame();
    EXPECT_FLOAT_EQ(own.size.x, 300);
    EXPECT_FLOAT_EQ(own.size.y, 300);
    EXPECT_TRUE(errors.empty());
}

// The factor applies to the scale the object started with, on all three axes: (2, 2, 1) * 1.5 =
// (3, 3, 1.5). After 30 frames it is still that, so it is not multiplied in again each frame.
TEST_F(Layout, SnapItemScalesWhileSetAndTimesItsTurnAsTheCurrentEntry) {
    SceneObject& o = CreateObject("Entry");
    o.transform().SetLocalScale({2, 2, 1});
    o.Add<UIRect>();
    auto& item = o.Add<UISnapItem>();
    // Both references are filled as soon as the component is added, before any frame. UIRect
    // therefore has to be on the object first.
    EXPECT_EQ(item.m_rectTM.Get(), o.Get<UIRect>());
    EXPECT_EQ(item.m_TM, &o.transform());
    engine->Frame();
    EXPECT_EQ(o.transform().LocalScale(), Vector3(2, 2, 1));
    item.m_scaleFactor = 1.5f;
    item.m_isCurrItem = true;
    engine->RunFrames(30);
    EXPECT_EQ(o.transform().LocalScale(), Vector3(3, 3, 1.5f));
    // Thirty frames of 1/60 s make the half second.
    EXPECT_NEAR(item.GetTimeSinceSelected(), 0.5f, 1e-4f);
    item.m_isCurrItem = false;
    engine->Frame();
    // One frame without the flag is enough to put the timer back to exactly zero.
    EXPECT_EQ(item.GetTimeSinceSelected(), 0);
}

TEST_F(Layout, MarkersHideWhatTheyDraw) {
    SceneObject& o = CreateObject("Marker");
    auto& sprite = o.Add<Sprite>();
    auto& mesh = o.Add<MeshRenderer>();
    o.Add<Zv::ZvMarker>();
    // Adding the marker hides nothing yet; the sprite and the mesh are switched off by the first
    // frame.
    EXPECT_TRUE(sprite.enabled());
    engine->Frame();
    EXPECT_FALSE(sprite.enabled());
    EXPECT_FALSE(mesh.enabled());
}

TEST_F(Layout, ScreenMarkerSitsOnItsEdgeInFrontOfTheCameraAndFollowsAResize) {
    Camera& camera = MakeCamera();
    struct Case {
        Zv::ZvScreenMarker::Marker marker;
        Vector2 at1280, at800;  // expected screen points before and after the resize
    };
    // Screen points count from the bottom left, so Top is at y = 720 and Bottom at 0. Each marker
    // sits at the middle of its edge: half of 1280 is 640, and after the resize half of 800 is
    // 400.
    const Case cases[] = {
        {Zv::ZvScreenMarker::Left, {0, 360}, {0, 300}},
        {Zv::ZvScreenMarker::Top, {640, 720}, {400, 600}},
        {Zv::ZvScreenMarker::Bottom, {640, 0}, {400, 0}},
        {Zv::ZvScreenMarker::Right, {1280, 360}, {800, 300}},
    };
    std::vector<Zv::ZvScreenMarker*> markers;
    for (const Case& c : cases) {
        auto& m = CreateObject("Edge").Add<Zv::ZvScreenMarker>();
        // The edge is chosen after Add but before the first frame, which is when the marker is
        // placed.
        m.marker = c.marker;
        markers.push_back(&m);
    }
    engine->Frame();
    for (size_t i = 0; i < markers.size(); ++i) {
        SCOPED_TRACE(i);
        // The world position is projected back through the camera, so the test checks where the
        // marker appears and needs no formula for the world point. The z is the depth in front of
        // the camera.
        const Vector3 s = camera.WorldToScreen(markers[i]->GetPos());
        EXPECT_NEAR(s.x, cases[i].at1280.x, 0.01f);
        EXPECT_NEAR(s.y, cases[i].at1280.y, 0.01f);
        EXPECT_NEAR(s.z, 10, 1e-3f);
        EXPECT_NEAR(glm::distance(markers[i]->GetPos(), markers[i]->transform().Position()), 0, 1e-5f);
    }
    screen->SetScreenSize(800, 600);
    // Nothing tells the markers about the new size; one ordinary frame has to be enough.
    engine->Frame();
    for (size_t i = 0; i < markers.size(); ++i) {
        SCOPED_TRACE(i);
        const Vector3 s = camera.WorldToScreen(markers[i]->GetPos());
        EXPECT_NEAR(s.x, cases[i].at800.x, 0.01f);
        EXPECT_NEAR(s.y, cases[i].at800.y, 0.01f);
    }
}

TEST_F(Layout, ScreenMarkerWithoutACameraWaitsQuietlyUntilOneComes) {
    auto& m = CreateObject("Edge").Add<Zv::ZvScreenMarker>();
    m.marker = Zv::ZvScreenMarker::Left;
    m.transform().SetPosition({5, 5, 5});
    engine->RunFrames(3);
    // front() on an empty list would be undefined, but the text after << is evaluated only when
    // the check fails, and then the list has at least one entry.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // With no camera to measure against, the position set by hand must survive.
    EXPECT_EQ(m.GetPos(), Vector3(5, 5, 5));
    Camera& camera = MakeCamera();
    engine->Frame();
    const Vector3 s = camera.WorldToScreen(m.GetPos());
    EXPECT_NEAR(s.x, 0, 0.01f);
    EXPECT_NEAR(s.y, 360, 0.01f);
    // The camera goes again: the marker stays where it was, without an error per frame.
    Destroy(camera.sceneObject());
    engine->RunFrames(3);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The handler keeps no answer of its own: each question goes to the selected object of the current
// event system. With no system or no selection, "nothing clicked" is true and the other questions
// give false or null.
TEST_F(Layout, EventSysHandlerAnswersFromTheSelectedObjectAndFindsANewEventSystem) {
    auto& handler = CreateObject("Handler").Add<Zv::ZvEventSysHandler>();
    EXPECT_EQ(Zv::ZvEventSysHandler::I, &handler);
    SceneObject& button = CreateObject("PlayButton");
    button.Add<engine::ui::Button>();
    EXPECT_EQ(handler.GetCurrentEventSys(), nullptr);
    EXPECT_TRUE(handler.IsDoNotClickedAnyObject()) << "no event system";
    EXPECT_FALSE(handler.IsClickedOn(&button));
    EXPECT_EQ(handler.GetClickedObj(), nullptr);

    auto* first = &CreateObject("EventSystem").Add<engine::ui::EventSystem>();
    // The system was created after the handler and no frame has run since, so the lookup happens
    // when asked.
    EXPECT_EQ(handler.GetCurrentEventSys(), first);
    EXPECT_TRUE(handler.IsDoNotClickedAnyObject()) << "nothing selected";
    first->SetSelectedObject(&button);
    EXPECT_TRUE(handler.IsClickedOn(&button));
    EXPECT_TRUE(handler.IsClickedOnObjectName("PlayButton"));
    EXPECT_FALSE(handler.IsClickedOnObjectName("Other"));
    // The type can be given at run time as a type_info or at compile time as a template argument;
    // both forms must agree.
    EXPECT_TRUE(handler.IsClickedOnObjectType(typeid(engine::ui::Button)));
    EXPECT_TRUE(handler.IsClickedOnObjectType<engine::ui::Button>());
    EXPECT_FALSE(handler.IsClickedOnObjectType<engine::ui::Slider>());
    EXPECT_EQ(handler.GetClickedObj(), &button);
    EXPECT_FALSE(handler.IsDoNotClickedAnyObject());

    // The scene's event system goes and another one comes: the handler follows it.
    Destroy(first->sceneObject());
    engine->Frame();
    EXPECT_TRUE(handler.IsDoNotClickedAnyObject());
    auto& second = CreateObject("EventSystem 2").Add<engine::ui::EventSystem>();
    SceneObject& other = CreateObject("Other");
    second.SetSelectedObject(&other);
    EXPECT_EQ(handler.GetCurrentEventSys(), &second);
    EXPECT_TRUE(handler.IsClickedOnObjectName("Other"));

    Destroy(handler.sceneObject());
    engine->Frame();
    // The static pointer is cleared when its handler is destroyed, so callers must expect null and
    // not keep a copy.
    EXPECT_EQ(Zv::ZvEventSysHandler::I, nullptr);
}

TEST_F(Layout, EventSysHandlerPrefersTheEventSystemOnItsOwnObject) {
    // Created first, so a plain search through the scene could come across this one; the handler
    // must still choose the one beside it.
    CreateObject("Elsewhere").Add<engine::ui::EventSystem>();
    SceneObject& o = CreateObject("Handler");
    auto& own = o.Add<engine::ui::EventSystem>();
    auto& handler = o.Add<Zv::ZvEventSysHandler>();
    EXPECT_EQ(handler.GetCurrentEventSys(), &own);
}

// Runs the base class first and then notes the size it holds, so seen has one entry per call, in
// order.
struct ResizeCounter : OnScreenResize {
    std::vector<std::pair<int, int>> seen;
    void OnResize() override {
        OnScreenResize::OnResize();
        seen.emplace_back(m_nLastScreenWith, m_nLastScreenHeight);
    }
};

TEST_F(Layout, OnScreenResizeRunsOnceForEachChangeAndAgainAfterReset) {
    auto& r = CreateObject("Resizer").Add<ResizeCounter>();
    engine->RunFrames(3);
    // ASSERT rather than EXPECT, because the next line indexes the entry.
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0], std::make_pair(1280, 720));

    screen->SetScreenSize(1024, 768);
    EXPECT_EQ(r.seen.size(), 1u) << "not from inside the backend";
    engine->RunFrames(2);
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.seen[1], std::make_pair(1024, 768));

    // Turned and turned back between two passes: the notification still tells of it.
    screen->SetScreenSize(768, 1024);
    screen->SetScreenSize(1024, 768);
    engine->Frame();
    // The size ends where it began, so comparing sizes would find no change. The two notifications
    // still lead to exactly one more call, not two.
    EXPECT_EQ(r.seen.size(), 3u);

    r.Reset();
    // No real screen is -1 wide, so the next pass sees a change although the size is the same.
    EXPECT_EQ(r.m_nLastScreenWith, -1);
    engine->Frame();
    EXPECT_EQ(r.seen.size(), 4u);

    // Switched off it hears nothing; on again it compares with what it saw last.
    r.sceneObject().SetActive(false);
    screen->SetScreenSize(640, 480);
    engine->Frame();
    r.sceneObject().SetActive(true);
    engine->Frame();
    // The change made while it was off is caught up by comparing 1024 x 768 with 640 x 480, and
    // gives a single call.
    ASSERT_EQ(r.seen.size(), 5u);
    EXPECT_EQ(r.seen[4], std::make_pair(640, 480));
}

}  // namespace
