// UI layout and pointer dispatch, through the headless backend: what the desktop draws and
// what a click reaches must agree, and tests click by injecting input.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/UILayout.h"

using namespace engine;
using namespace engine::ui;

namespace {

::testing::AssertionResult RectNear(const Rect& actual, const Rect& expected) {
    // Scaled rectangles go through float products and square roots, so each side may be off by
    // less than a thousandth of a pixel.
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
    // Size is added to the span between the anchors, and y grows upwards. With margins, 400 x 300
    // plus (-20, -10) gives 380 x 290, centred on (300, 200), so it starts at 300 - 190 = 110 and
    // 200 - 145 = 55. In the top band the pivot is the upper edge: 350 - 5 - 60 = 285.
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
    // Config is static because it runs before any member exists; the engine takes the headless
    // backend with the wanted screen size from it.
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
        // Without PointerTargets a canvas is still laid out, but the hit test passes it by.
        if (hitTestable) o.Add<PointerTargets>();
        return o;
    }

    static SceneObject& Element(SceneObject& parent, const char* name, Vector2 anchor, Vector2 size, Vector2 position = {0, 0}) {
        SceneObject& o = CreateObject(name, &parent.transform());
        auto& rt = o.Add<UIRect>();
        // Both anchors on one point leave no span to stretch over, so size is the element's whole
        // size in canvas pixels. The pivot keeps its default, the centre, unless a test changes
        // it.
        rt.anchorLow = rt.anchorHigh = anchor;
        rt.size = size;
        rt.offset = position;
        return o;
    }

    static Button& MakeButton(SceneObject& parent, const char* name, Vector2 position, int& clicks) {
        SceneObject& o = Element(parent, name, {0.5f, 0.5f}, {200, 80}, position);
        o.Add<Image>();
        auto& b = o.Add<Button>();
        // The listener keeps a reference to the caller's counter, which must live as long as
        // clicks can still arrive.
        b.AddListener([&clicks] { ++clicks; });
        return b;
    }

    const UILayout& Layout() {
        // The same layout object is built again on each call, so tests also exercise reuse, and
        // element pointers from an earlier call should not be held across it.
        layout.Build(engine);
        return layout;
    }
    // Builds first, so the answer reflects edits made just before the call. With repeated names
    // the first element in canvas order wins, and a name on an inactive object gives null.
    const UIElement* Find(const char* name) {
        Layout();
        // CanvasCount is the bound, not the size of Canvases(), because slots of canvases that are
        // gone may be kept for reuse.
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
    // The scale is the geometric mean of the width and height ratios: 2560x720 has ratios 2 and 1,
    // so sqrt(2 * 1), about 1.414, and 1280x1440 gives the same from 1 and 2.
    for (const Case c : {Case{1280, 720, 1}, Case{640, 360, 0.5f}, Case{2560, 720, std::sqrt(2.0f)}, Case{1280, 1440, std::sqrt(2.0f)}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        UiScene s(c.w, c.h);
        SceneObject& canvas = s.MakeCanvas();
        SceneObject& corner = UiScene::Element(canvas, "corner", {1, 1}, {100, 50});
        // With the pivot in the same corner as the anchor, the element touches both screen edges
        // whatever the scale.
        corner.Get<UIRect>()->pivot = {1, 1};
        const UIElement* e = s.Find("corner");
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(e->scale, c.scale, 1e-4);
        // At 640x360 the scale is 0.5, so the expected rectangle is 640 - 50 = 590, 360 - 25 =
        // 335, sized 50 x 25.
        EXPECT_TRUE(RectNear(e->screen, {c.w - 100 * c.scale, c.h - 50 * c.scale, 100 * c.scale, 50 * c.scale}));
    }
}

TEST(UILayout, LocalScaleScalesChildrenAboutThePivotAndGroupsMultiplyAlpha) {
    UiScene s;
    SceneObject& canvas = s.MakeCanvas();
    SceneObject& panel = UiScene::Element(canvas, "panel", {0.5f, 0.5f}, {200, 100});
    // Unscaled, the panel covers x 540..740 and y 310..410. Doubling about its centre, (640, 360),
    // gives x 440..840 and y 260..460.
    panel.transform().SetLocalScale({2, 2, 1});
    panel.Add<CanvasGroup>().alpha = 0.5f;
    SceneObject& child = UiScene::Element(panel, "child", {0, 0}, {20, 10});
    // A pivot on the anchor keeps the child's corner on the panel's corner; a centred one would
    // push half of it outside.
    child.Get<UIRect>()->pivot = {0, 0};
    child.Add<CanvasGroup>().alpha = 0.5f;
    SceneObject& hidden = UiScene::Element(panel, "hidden", {0, 0}, {20, 10});
    hidden.SetActive(false);

    EXPECT_TRUE(RectNear(s.Find("panel")->screen, {440, 260, 400, 200}));
    // The child sits in the panel's scaled bottom-left corner at twice its size.
    EXPECT_TRUE(RectNear(s.Find("child")->screen, {440, 260, 40, 20}));
    // Alpha is the product along the parents: 0.5 of the panel times 0.5 of the child.
    EXPECT_FLOAT_EQ(s.Find("child")->alpha, 0.25f);
    EXPECT_FLOAT_EQ(s.Find("child")->scale, 2.0f);
    // Inactive objects are left out of the element list altogether, not kept with zero alpha.
    EXPECT_EQ(s.Find("hidden"), nullptr);
}

TEST(UILayout, CanvasesComeInSortingOrderAndHitTestingTakesTheTopmost) {
    UiScene s;
    SceneObject& top = s.MakeCanvas(5);
    SceneObject& bottom = s.MakeCanvas(-1);
    SceneObject& off = s.MakeCanvas(9, false);  // hit-testing switched off: never hit
    // "under" covers x 490..790 and "over" x 590..690, so x = 520 meets only the lower one.
    // "ghost" and "glass" cover both, and neither may take the pointer.
    UiScene::Element(bottom, "under", {0.5f, 0.5f}, {300, 300}).Add<Image>();
    UiScene::Element(top, "over", {0.5f, 0.5f}, {100, 100}).Add<Image>();
    UiScene::Element(off, "ghost", {0.5f, 0.5f}, {1000, 1000}).Add<Image>();
    // Made after "over" in the same canvas, so it comes later in the order and would win if its
    // group did not let pointers through.
    SceneObject& glass = UiScene::Element(top, "glass", {0.5f, 0.5f}, {1000, 1000});
    glass.Add<Image>();
    glass.Add<CanvasGroup>().blocksPointer = false;  // drawn on top, passes pointers on

    const UILayout& layout = s.Layout();
    ASSERT_EQ(layout.CanvasCount(), 3u);
    // The three canvases share one name, so the sorting order is what tells them apart below.
    EXPECT_EQ(layout.Canvases()[0].canvas->sceneObject().name(), "Canvas");
    EXPECT_EQ(layout.Canvases()[0].canvas->sortingOrder, -1);
    EXPECT_EQ(layout.Canvases()[2].canvas->sortingOrder, 9);

    auto hitName = [&](Vector2 p) -> std::string {
        const UILayout::Hit hit = layout.HitTest(p);
        // A miss tests false and must not be used to look up an element; an empty name stands for
        // it.
        return hit ? layout.Element(hit).object->name() : "";
    };
    EXPECT_EQ(hitName({640, 360}), "over");
    EXPECT_EQ(hitName({520, 360}), "under");
    // This point lies within the canvases but on no element, so a bare canvas does not count as a
    // hit.
    EXPECT_EQ(hitName({100, 100}), "");
}

// A layout kept from frame to frame must be the one a fresh layout makes, whatever changed in
// between, and must answer pointers the same; otherwise a moved button is drawn in one place
// and clicked in another.
::testing::AssertionResult SameLayout(const UILayout& kept, const UILayout& fresh) {
    // Counts are compared before contents, here and for the elements, so the loops index both
    // layouts within bounds.
    if (kept.CanvasCount() != fresh.CanvasCount())
        return ::testing::AssertionFailure() << kept.CanvasCount() << " canvases, fresh " << fresh.CanvasCount();
    for (size_t c = 0; c < kept.CanvasCount(); ++c) {
        const CanvasLayout& a = kept.Canvases()[c];
        const CanvasLayout& b = fresh.Canvases()[c];
        // Floats are compared exactly: both layouts come from the same scene, so a kept value that
        // is merely close is already out of date.
        if (a.canvas != b.canvas || a.scaleFactor != b.scaleFactor || !(a.screen == b.screen) || a.hitTestable != b.hitTestable)
            return ::testing::AssertionFailure() << "canvas " << c << " differs";
        if (a.elements.size() != b.elements.size())
            return ::testing::AssertionFailure() << "canvas " << c << ": " << a.elements.size() << " elements, fresh " << b.elements.size();
        for (size_t i = 0; i < a.elements.size(); ++i) {
            const UIElement& x = a.elements[i];
            const UIElement& y = b.elements[i];
            // The object, its parts and the inherited state must all match. A right rectangle with
            // an old button pointer or interactable flag would still send clicks astray.
            if (x.object != y.object || x.graphic != y.graphic || x.button != y.button || x.slider != y.slider || !(x.screen == y.screen) ||
                x.scale != y.scale || x.alpha != y.alpha || x.interactable != y.interactable || x.blocksPointer != y.blocksPointer ||
                x.parent != y.parent)
                return ::testing::AssertionFailure() << "canvas " << c << " element " << i << " (" << y.object->name() << ") differs";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameHits(const UILayout& kept, const UILayout& fresh, int width, int height) {
    // Probes a grid of points 24 pixels apart instead of each pixel; at 1280x720 that is 54
    // columns by 31 rows, 1674 points for each check.
    for (int y = 0; y <= height; y += 24)
        for (int x = 0; x <= width; x += 24) {
            const UILayout::Hit a = kept.HitTest({float(x), float(y)}), b = fresh.HitTest({float(x), float(y)});
            if (a.canvas != b.canvas || a.element != b.element)
                return ::testing::AssertionFailure() << "hit at (" << x << ", " << y << ") differs";
        }
    return ::testing::AssertionSuccess();
}

TEST(UILayout, KeptLayoutEqualsAFreshOneAfterRandomEdits) {
    // kEdits stays last because it serves as the count for the random choice, and kNames must
    // follow the same order since failures index it by edit.
    enum Edit { Move, Shift, Resize, Anchor, Pivot, Scale, Toggle, Reparent, Relabel, ScreenSize, Group, Switch, SliderValue,
                AddPart, RemovePart, DestroyObject, CreateElement, CanvasSettings, Nothing, kEdits };
    static const char* const kNames[] = {"move", "shift", "resize", "anchor", "pivot", "scale", "toggle", "reparent", "relabel",
                                         "screen size", "group", "switch", "slider value", "add part", "remove part", "destroy",
                                         "create", "canvas settings", "nothing"};
    for (unsigned seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        UiScene s;
        auto& backend = static_cast<HeadlessBackend&>(s.engine.backend());
        // A fixed seed replays the same edits with the same build, so a failure can be repeated
        // from the seed and step it reports.
        std::mt19937 rng(seed);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        // n must not be zero, or n - 1 wraps round to the largest size_t; callers check for an
        // empty list first.
        auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
        auto chance = [&](float p) { return uniform(0, 1) < p; };
        auto point = [&](float lo, float hi) { return Vector2(uniform(lo, hi), uniform(lo, hi)); };

        // Refs rather than plain pointers: a destroyed object's Ref tests false, which lets anyOf
        // drop it.
        std::vector<Ref<SceneObject>> canvases, elements, sliderParts;
        // The sorting orders are 0, 1 and -1, so creation order and drawing order differ, and the
        // middle canvas is the one that takes no pointers.
        for (int c = 0; c < 3; ++c) canvases.emplace_back(s.MakeCanvas(c == 2 ? -1 : c, c != 1));
        int made = 0;
        auto create = [&](SceneObject& parent) {
            const std::string name = "e" + std::to_string(made++);
            // The running number gives each element its own name. Anchors fall anywhere in the
            // parent, and offsets reach far enough for elements to overlap and leave it.
            SceneObject& o = UiScene::Element(parent, name.c_str(), point(0, 1), point(10, 300), point(-200, 200));
            if (chance(0.6f)) o.Add<Image>();
            if (chance(0.3f)) o.Add<Button>();
            if (chance(0.3f)) o.Add<CanvasGroup>();
            if (chance(0.2f)) o.Add<Text>().text = "label";
            if (chance(0.1f)) {
                auto& slider = o.Add<Slider>();
                SceneObject& fill = UiScene::Element(o, (name + "fill").c_str(), {0, 0}, {0, 0});
                fill.Add<Image>();
                // Anchored to the full height of the slider's left edge, so only the width is left
                // to follow the value.
                fill.Get<UIRect>()->anchorHigh = {0, 1};
                SceneObject& handle = UiScene::Element(o, (name + "handle").c_str(), {0, 0.5f}, {20, 40});
                handle.Add<Image>();
                slider.fillBar = Ref<UIRect>(fill.Get<UIRect>());
                slider.handle = Ref<UIRect>(handle.Get<UIRect>());
                // Fill and handle stay out of the elements list, so no random edit picks them
                // directly, neither to move nor to act as a parent.
                sliderParts.emplace_back(fill);
                sliderParts.emplace_back(handle);
            }
            elements.emplace_back(o);
        };
        auto anyOf = [&](std::vector<Ref<SceneObject>>& list) -> SceneObject* {
            // Dead entries go before the draw, so the index is chosen among live objects; null
            // means that none is left.
            std::erase_if(list, [](const Ref<SceneObject>& r) { return !r; });
            return list.empty() ? nullptr : list[below(list.size())].Get();
        };
        // The condition groups as (chance or no elements): about three in ten picks are a canvas,
        // the rest an element, which builds nested trees. The result may be null.
        auto anyParent = [&]() -> SceneObject* { return chance(0.3f) || elements.empty() ? anyOf(canvases) : anyOf(elements); };
        for (int i = 0; i < 24; ++i)
            if (SceneObject* parent = anyParent()) create(*parent);

        // Lives through all the steps of a seed, while check makes a new layout each time to
        // compare it with.
        UILayout kept;
        auto check = [&](int step, Edit edit) {
            kept.Build(s.engine);
            UILayout fresh;
            fresh.Build(s.engine);
            // Both comparisons run before either is reported, so one failure shows whether the
            // layout, the hits or both went wrong.
            const ::testing::AssertionResult same = SameLayout(kept, fresh);
            const ::testing::AssertionResult hits = SameHits(kept, fresh, backend.ScreenWidth(), backend.ScreenHeight());
            EXPECT_TRUE(same) << "step " << step << " after " << kNames[edit];
            EXPECT_TRUE(hits) << "step " << step << " after " << kNames[edit];
            return same && hits;
        };
        // Compares the first builds before any edit, so that a later mismatch can be blamed on the
        // step it names.
        check(0, Nothing);
        for (int step = 1; step <= 150; ++step) {
            const auto edit = static_cast<Edit>(below(kEdits));
            SceneObject* o = anyOf(elements);
            // Null when there is no object, and also when its UIRect is gone, since RemovePart
            // picks among the components at random.
            UIRect* rect = o ? o->Get<UIRect>() : nullptr;
            switch (edit) {
                case Move: if (rect) rect->offset = point(-300, 300); break;
                case Shift: if (o) o->transform().SetLocalPosition({uniform(-50, 50), uniform(-50, 50), uniform(-1, 1)}); break;
                // Slightly negative sizes are included; added to a wide anchor span they act as
                // margins, on a single point they turn the rectangle inside out.
                case Resize: if (rect) rect->size = point(-20, 400); break;
                case Anchor:
                    // The low anchor stays within 0..0.5 and the high one within 0.5..1, so the
                    // two never cross.
                    if (rect) rect->anchorLow = point(0, 0.5f), rect->anchorHigh = point(0.5f, 1);
                    break;
                case Pivot: if (rect) rect->pivot = point(0, 1); break;
                case Scale:
                    // One time in five x is mirrored by a scale of -1, which a layout that assumes
                    // positive scales would get wrong.
                    if (o) o->transform().SetLocalScale({chance(0.2f) ? -1.0f : uniform(0.5f, 2), uniform(0.5f, 2), 1});
                    break;
                case Toggle:
                    // Mostly an element, sometimes a whole canvas, which then has to leave the
                    // list of laid-out canvases and come back later.
                    if (SceneObject* t = chance(0.15f) ? anyOf(canvases) : o) t->SetActive(!t->IsActive());
                    break;
                case Reparent:
                    // Slider parts stay under their slider, as the fitting expects.
                    if (SceneObject* t = chance(0.1f) ? anyOf(canvases) : o) {
                        // Null makes the object a root, away from any canvas unless it is one
                        // itself.
                        SceneObject* to = chance(0.1f) ? nullptr : anyParent();
                        // Only the object itself is ruled out here. A target further down its own
                        // tree is left to SetParent, which refuses cycles.
                        if (to != t) t->transform().SetParent(to ? &to->transform() : nullptr, chance(0.5f));
                    }
                    break;
                case Relabel:
                    // A label sized from its text, as a fitting label is.
                    if (o)
                        if (Text* text = o->Get<Text>(); text && rect) {
                            // Zero to eleven letters, so the empty label with width 0 comes up
                            // too.
                            text->SetText(std::string(below(12), 'x'));
                            // The width has to be written by hand, as a changed text alone does
                            // not lay out a canvas again. Ten letters at font size 20 give 10 * 20
                            // * 0.6 = 120.
                            rect->size.x = static_cast<float>(text->text.size()) * static_cast<float>(text->fontSize) * 0.6f;
                        }
                    break;
                case ScreenSize: {
                    static const int kSizes[][2] = {{1280, 720}, {720, 1280}, {480, 320}, {1600, 900}};
                    const auto& size = kSizes[below(4)];
                    // The portrait size flips which side limits the scale. check reads the size
                    // back from the backend, so its grid of points follows the new screen.
                    backend.SetScreenSize(size[0], size[1]);
                    break;
                }
                case Group:
                    if (o)
                        if (auto* g = o->Get<CanvasGroup>()) {
                            g->alpha = uniform(0, 1);
                            g->interactable = chance(0.5f);
                            g->blocksPointer = chance(0.7f);
                        }
                    break;
                case Switch:
                    // The empty test guards below(), which cannot draw from zero components.
                    if (SceneObject* t = chance(0.2f) ? anyOf(canvases) : o; t && !t->components().empty()) {
                        Component& c = *t->components()[below(t->components().size())];
                        // Whatever component comes up is switched: on an element perhaps its image
                        // or group, on a canvas perhaps PointerTargets or the Canvas itself.
                        c.SetEnabled(!c.enabled());
                    }
                    break;
                case SliderValue:
                    // The range runs past 0 and 1 at both ends, so clamped values and full or
                    // empty sliders occur as well.
                    for (const auto& e : elements)
                        if (auto* sl = e ? e->Get<Slider>() : nullptr) sl->SetValue(uniform(-0.2f, 1.2f));
                    break;
                case AddPart:
                    if (o && !o->Get<Image>()) o->Add<Image>();
                    else if (o && !o->Get<CanvasGroup>()) o->Add<CanvasGroup>().alpha = 0.5f;
                    break;
                case RemovePart:
                    // The component is only marked here, so the check right after this edit covers
                    // the time before it is really gone.
                    if (o && !o->components().empty()) Destroy(*o->components()[below(o->components().size())]);
                    break;
                // Destruction stops at four elements, so that later steps still find something to
                // edit.
                case DestroyObject: if (o && elements.size() > 4) Destroy(*o); break;
                case CreateElement:
                    if (SceneObject* parent = anyParent()) create(*parent);
                    break;
                case CanvasSettings:
                    if (SceneObject* c = anyOf(canvases))
                        if (auto* canvas = c->Get<Canvas>()) {
                            // Four values for three canvases make equal orders common, and both
                            // layouts must then settle the tie the same way.
                            canvas->sortingOrder = static_cast<int>(below(4));
                            if (chance(0.5f)) canvas->referenceSize = chance(0.5f) ? Vector2(1280, 720) : Vector2(800, 600);
                            // Moves the scale between following the width and following the
                            // height; the earlier scaling test covers only the halfway setting.
                            if (chance(0.5f)) canvas->heightWeight = uniform(0, 1);
                        }
                    break;
                case Nothing:
                case kEdits: break;
            }
            // Ends this seed only. Once the kept layout has gone wrong, later steps would mostly
            // repeat the same failure.
            if (!check(step, edit)) break;
            // Half of the steps run no frame, so several edits and pending destructions can pile
            // up before the next one.
            if (chance(0.5f)) {
                s.engine.Frame();  // deferred destruction happens here
                if (!check(step, edit)) break;
            }
        }
    }
}

TEST(UILayout, OnlyChangedCanvasesAreLaidOutAgain) {
    UiScene s;
    SceneObject& a = s.MakeCanvas(0);
    SceneObject& b = s.MakeCanvas(1);
    SceneObject& inA = UiScene::Element(a, "inA", {0.5f, 0.5f}, {100, 100});
    UiScene::Element(b, "inB", {0.5f, 0.5f}, {100, 100}).Add<Text>();
    UILayout layout;
    layout.Build(s.engine);
    // A new layout has nothing to reuse, so its first build counts both canvases.
    EXPECT_EQ(layout.RebuiltCount(), 2u);
    struct Case {
        const char* what;
        std::function<void()> edit;
        size_t rebuilt;
    };
    // The cases run in order on the same scene and layout, so each count covers only what changed
    // since the case before. A new child counts even without a UIRect, while a new screen size
    // reaches both canvases.
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"a text", [&] { b.transform().Child(0).sceneObject().Get<Text>()->SetText("changed"); }, 0},
        {"a rectangle in one", [&] { inA.Get<UIRect>()->size.x = 50; }, 1},
        {"a child added to one", [&] { CreateObject("new", &b.transform()); }, 1},
        {"the screen", [&] { static_cast<HeadlessBackend&>(s.engine.backend()).SetScreenSize(640, 360); }, 2},
        {"a world object", [&] { CreateObject("fruit").transform().SetLocalPosition({1, 2, 3}); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The edits are stored as functions so that each takes effect here, between two builds,
        // and not when the table is made.
        c.edit();
        layout.Build(s.engine);
        EXPECT_EQ(layout.RebuiltCount(), c.rebuilt);
    }
}

// Pages that start hidden (the game-over page, popups) appear late in a round: their element
// lists must already have room, and what they show must be laid out afresh, not taken from a
// slot that looked ready.
TEST(UILayout, HiddenCanvasesShownLaterAreLaidOutInRoomMadeAtTheStart) {
    UiScene s;
    SceneObject& hud = s.MakeCanvas(0);
    UiScene::Element(hud, "score", {0, 1}, {100, 40});
    SceneObject& page = s.MakeCanvas(5);
    SceneObject& panel = UiScene::Element(page, "panel", {0.5f, 0.5f}, {400, 300});
    // Panel, 40 rows and the retry button make the 42 elements expected further down.
    for (int i = 0; i < 40; ++i) UiScene::Element(panel, "row", {0.5f, 1}, {380, 20}, {0, -20.0f * static_cast<float>(i)});
    UiScene::Element(panel, "retry", {0.5f, 0}, {120, 50}, {0, 30});
    page.SetActive(false);
    // Hidden separately from the page, so the page can appear first with an empty list and the
    // panel fill it afterwards.
    panel.SetActive(false);
    s.engine.Frame();  // the canvases' creation hooks

    ASSERT_EQ(s.Layout().CanvasCount(), 1u);
    page.SetActive(true);
    ASSERT_EQ(s.Layout().CanvasCount(), 2u);
    const CanvasLayout& shown = s.layout.Canvases()[1];
    EXPECT_EQ(shown.canvas, page.Get<Canvas>());
    // The page's only child is still inactive, so the list has no entries yet, though its storage
    // should exist.
    EXPECT_TRUE(shown.elements.empty());
    // A vector that outgrows its capacity moves to new storage, so an unchanged address after
    // going from 0 to 42 elements shows that the room was there before.
    const UIElement* const roomBefore = shown.elements.data();
    panel.SetActive(true);
    s.Layout();
    EXPECT_EQ(s.layout.Canvases()[1].elements.size(), 42u);
    EXPECT_EQ(s.layout.Canvases()[1].elements.data(), roomBefore) << "the lists grew while the round ran";
    const UIElement* retry = s.Find("retry");
    ASSERT_NE(retry, nullptr);
    // The panel's bottom edge is at 360 - 150 = 210. The button's centre is 30 above it at (640,
    // 240), so its corner is (640 - 60, 240 - 25).
    EXPECT_TRUE(RectNear(retry->screen, {580, 215, 120, 50}));
}

// A slot kept for a destroyed canvas must not be mistaken for the new canvas that takes it.
TEST(UILayout, DestroyedCanvasGivesItsSlotToTheNextWithoutLeavingAnythingBehind) {
    UiScene s;
    s.MakeCanvas(0);
    SceneObject& popup = s.MakeCanvas(1);
    UiScene::Element(popup, "old", {0.5f, 0.5f}, {10, 10});
    ASSERT_EQ(s.Layout().CanvasCount(), 2u);
    Destroy(popup);
    // Destroy takes effect during the frame; a layout built before it could still contain the
    // popup.
    s.engine.Frame();
    ASSERT_EQ(s.Layout().CanvasCount(), 1u);
    // Repeated, because a slot that leaks or keeps old elements may only show after being handed
    // on more than once.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SceneObject& next = s.MakeCanvas(2);
        // Half the size as offset puts the corner exactly on the origin, unlike the old centred
        // element, so a leftover rectangle would be noticed.
        UiScene::Element(next, "new", {0, 0}, {30, 20}, {15, 10});
        s.engine.Frame();
        ASSERT_EQ(s.Layout().CanvasCount(), 2u);
        EXPECT_EQ(s.Find("old"), nullptr);
        const UIElement* e = s.Find("new");
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(RectNear(e->screen, {0, 0, 30, 20}));
        // Without reuse the first round would already need three slots: the first canvas, the
        // destroyed popup and the new one.
        EXPECT_EQ(s.layout.Canvases().size(), 2u) << "each new canvas took a slot of its own";
        Destroy(next);
        s.engine.Frame();
    }
}

// Clicks through the frame loop, as the game's pages receive them.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture's engine is a member, so it already exists when SetUp creates objects. One
        // event system is enough to serve the canvas.
        CreateObject("EventSystem").Add<EventSystem>();
        canvas = &s.MakeCanvas();
    }
    // Each change of input gets a frame of its own, so press, move and release are seen one after
    // the other. The last frame has no new input and gives whatever the release set off time to
    // finish.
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
    // A second frame with the mouse still down shows that the pressed look lasts as long as the
    // hold, not just the frame of the press.
    s.engine.Frame();
    EXPECT_TRUE(button.IsPressed());
    in.MoveMouse({0, 0});
    s.engine.Frame();
    EXPECT_FALSE(button.IsPressed()) << "off the button it looks normal";
    // The button covers x 540..740, so 690 is a different spot but still on it. Having left in
    // between does not cancel the click, as only the button at press and at release counts.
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
    // Made after "under" and in the same place, so it lies on top. Its own state never changes;
    // what follows comes from the panel's group.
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

    // Switches off pointer input for the whole canvas, so even the button that was just reached
    // hears nothing.
    canvas->Get<PointerTargets>()->SetEnabled(false);
    Click(centre, centre);
    EXPECT_EQ(under, 1);

    canvas->Get<PointerTargets>()->SetEnabled(true);
    auto& second = CreateObject("another EventSystem").Add<EventSystem>();
    Click(centre, centre);
    EXPECT_EQ(under, 2) << "a second event system does not click again";
    // With the first one disabled, the second must take over as the current one, so the role is
    // not tied to creation order.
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
    // Finger 3 with no finger 0 down: a tap must work by its own id, whatever number the platform
    // gives it.
    in.BeginTouch(3, centre + Vector2(0, 200));
    s.engine.Frame();
    in.EndTouch(3, centre + Vector2(0, 200));
    s.engine.Frame();
    EXPECT_EQ(clicks, 1);

    // The slider spans x 440..840 at y 160.
    in.BeginTouch(0, {540, 160});
    s.engine.Frame();
    // (540 - 440) / 400 = 0.25, set by the touch itself without any drag.
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    // The finger is far outside the slider by now, yet the slider keeps following the touch that
    // began on it.
    in.MoveTouch(0, {2000, 170});  // dragging past the end clamps
    s.engine.Frame();
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    in.EndTouch(0, {2000, 170});
    s.engine.Frame();
    // Had the slider still been following the finger, this place would set it to 0.
    in.MoveTouch(0, {440, 160});  // after the lift nothing moves it
    s.engine.Frame();
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    // Listeners hear changes only: the lift at the clamped end and the move after it add no
    // entries.
    EXPECT_EQ(heard, (std::vector<float>{0.25f, 1.0f}));

    // The fill reaches the value and the handle stands on it.
    SceneObject& fill = UiScene::Element(sliderObject, "fill", {0, 0}, {0, 0});
    fill.Get<UIRect>()->anchorHigh = {0, 1};
    SceneObject& handle = UiScene::Element(sliderObject, "handle", {0, 0.5f}, {20, 40});
    slider.fillBar = fill.Get<UIRect>();
    slider.handle = handle.Get<UIRect>();
    // Set once both parts are attached, so they are fitted to 0.75, which lies 300 of the 400
    // pixels along.
    slider.SetValue(0.75f);
    EXPECT_TRUE(RectNear(s.Find("fill")->screen, {440, 140, 300, 40}));
    // The handle's centre is at 440 + 300 = 740, so its left edge is 10 less; its height of 40 is
    // centred on y 160.
    EXPECT_TRUE(RectNear(s.Find("handle")->screen, {730, 140, 20, 40}));
}

TEST_F(Dispatch, PointerOverUiIsReportedForTheGameToIgnoreIt) {
    int clicks = 0;
    UiScene::MakeButton(*canvas, "ok", {0, 0}, clicks);
    EventSystem* events = EventSystem::Current();
    ASSERT_NE(events, nullptr);
    // No press is needed: hovering alone makes the pointer count as over the UI, once a frame has
    // processed the move.
    s.engine.inputDevice().MoveMouse(centre);
    s.engine.Frame();
    EXPECT_TRUE(events->IsPointerOverUI());
    // Still within the canvas but on no element, so the game may use the pointer there.
    s.engine.inputDevice().MoveMouse({5, 5});
    s.engine.Frame();
    EXPECT_FALSE(events->IsPointerOverUI());
}

TEST_F(Dispatch, ListenerThatDestroysItsButtonIsSafe) {
    int clicks = 0;
    Button& button = UiScene::MakeButton(*canvas, "close", {0, 0}, clicks);
    // Runs during the same click as the counting listener, so the button is marked for destruction
    // while its listeners are still being called.
    button.AddListener([&] { Destroy(button.sceneObject()); });
    Click(centre, centre);
    EXPECT_EQ(clicks, 1);
    // By now the button is gone, so the same spot reaches nothing and the count stays at 1.
    Click(centre, centre);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
