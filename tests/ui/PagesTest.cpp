// Pages and the page handler, through the headless frame loop: the page stack, the enabled list
// and which pages take input, fading and sliding, and the smoothing step under them.
// Sections, each opening with a "// [SECTION] " line: Fixture, Page stack, Input, Order, Smoothing, Fading, Sliding, Handlers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/UILayout.h"
#include "shell/ZvMusicSave.h"
#include "tests/support/UITap.h"
#include "ui/SmoothDamp.h"
#include "ui/UIHandler.h"
#include "ui/UIHandlerB.h"
#include "ui/UIMovHelper.h"
#include "ui/UIMovHelper2.h"
#include "ui/UIPage.h"

using engine::SceneObject;
using engine::Vector3;
namespace ui = engine::ui;

namespace {

// [SECTION] Fixture

// Counts the work that runs each time the page's object becomes active, and the clicks it gets.
class TestPage : public UIPage {
public:
    int activations = 0;
    std::vector<std::string> clicks;
    // The base handler runs first and the name is recorded after it, so a test can compare
    // `clicks` with names such as "AButton".
    void OnButtonClicked(ui::Button& button) override {
        UIPage::OnButtonClicked(button);
        clicks.push_back(button.name());
    }

protected:
    void OnActivate() override { ++activations; }
};
class PageA : public TestPage {};
class PageB : public TestPage {};
class PageC : public TestPage {};
class PageASub : public PageA {};  // lookups must not take it for a PageA
class Unused : public TestPage {};

// None builds no DarkPanel at all; Target and NotTarget build the same panel and differ only in
// whether its image receives the pointer, which decides whether the page is modal.
enum class Backdrop { None, Target, NotTarget };

struct PageDef {
    std::string name;
    // Adds the page component itself. Def replaces this default so that the component has the
    // exact type T, which the lookups by type depend on.
    std::function<UIPage&(SceneObject&)> add = [](SceneObject& o) -> UIPage& { return o.Add<TestPage>(); };
    Backdrop backdrop = Backdrop::None;
    bool dontUseRaycaster = false;
    int sortingOrder = 0;
    std::function<void(SceneObject&)> extra;  // more children, built before the page component
};

// T is fixed inside the lambda, so definitions of different page types can sit in one vector and
// still each build their own type.
template <class T>
PageDef Def(std::string name, Backdrop backdrop = Backdrop::None) {
    PageDef d;
    d.name = std::move(name);
    d.add = [](SceneObject& o) -> UIPage& { return o.Add<T>(); };
    d.backdrop = backdrop;
    return d;
}

SceneObject& Element(SceneObject& parent, const char* name, engine::Vector2 size, engine::Vector2 position) {
    SceneObject& o = engine::CreateObject(name, &parent.transform());
    auto& rt = o.Add<ui::UIRect>();
    rt.size = size;
    rt.offset = position;
    return o;
}

// A page as the page template builds one: canvas, group, hit-tester, an optional backdrop and a
// button in the middle of the screen.
UIPage& BuildPage(SceneObject& root, const PageDef& d) {
    // Children come first and the page component last, so whatever the page looks up among its
    // children, such as the sliding elements, is already there.
    SceneObject& o = engine::CreateObject(d.name, &root.transform());
    o.Add<ui::Canvas>().sortingOrder = d.sortingOrder;
    o.Add<ui::CanvasGroup>();
    o.Add<ui::PointerTargets>();
    if (d.backdrop != Backdrop::None) {
        // Small and in a corner: a modal page takes input from the pages below everywhere.
        SceneObject& dark = Element(o, "DarkPanel", {100, 100}, {-500, 250});
        dark.Add<ui::Image>().receivesPointer = d.backdrop == Backdrop::Target;
    }
    // Each page has its button at the same spot, so page order and hit-testers decide who gets a
    // click there, not the layout. World::ButtonOf rebuilds this name and must stay in step with
    // it.
    SceneObject& button = Element(o, (d.name + "Button").c_str(), {200, 80}, {0, 0});
    button.Add<ui::Image>();
    button.Add<ui::Button>();
    if (d.extra) d.extra(o);
    UIPage& page = d.add(o);
    page.m_dontUseRaycaster = d.dontUseRaycaster;
    return page;
}

// The samples are silent, but the clip is not empty, so a source has something to play and
// IsPlaying can tell whether a click sound was started.
engine::AudioClipPtr ClickClip() {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->samples.assign(4410, 0);
    return clip;
}

// The handler template: a handler with a click sound and its pages as direct children.
template <class Handler = UIHandler>
struct World {
    // Declared first, so it is built before the pointers below are filled and destroyed after
    // them. Those pointers own nothing and point at objects living in this engine.
    engine::Engine engine;
    Handler* handler = nullptr;
    std::map<std::string, UIPage*> pages;

    // Builds the handler, then the pages in the order of `defs`, which gives them their index: A,
    // B, C become 0, 1, 2. Names are map keys and must be unique, or a later page would replace an
    // earlier one in `pages`. One frame runs at the end, so a test starts with the scene already
    // up.
    explicit World(const std::vector<PageDef>& defs) {
        {
            engine::Engine::ConstructionScope scope(engine);
            SceneObject& root = engine::CreateObject("UIHandler");
            root.Add<engine::AudioSource>().clip = ClickClip();
            handler = &root.Add<Handler>();
            for (const PageDef& d : defs) pages[d.name] = &BuildPage(root, d);
        }
        engine::CreateObject("EventSystem").Add<ui::EventSystem>();
        engine.Frame();
    }

    // `at` throws on a misspelt name, where the map's own operator[] would insert a null page.
    UIPage& operator[](const std::string& name) { return *pages.at(name); }
    // Throws std::bad_cast if the page was not built from a TestPage type.
    TestPage& Test(const std::string& name) { return dynamic_cast<TestPage&>(*pages.at(name)); }

    // Joins names with single spaces in list order. For the stack that is bottom to top, so "A B"
    // means B is the current page.
    std::string Names(const std::vector<engine::Ref<UIPage>>& list) const {
        std::string out;
        for (const auto& p : list) out += (out.empty() ? "" : " ") + p->name();
        return out;
    }
    std::string Stack() const { return Names(handler->m_menuStack); }
    // The pages in page order that pass `test`.
    std::string Which(const std::function<bool(UIPage&)>& test) const {
        std::string out;
        for (const auto& p : handler->m_menus)
            if (test(*p)) out += (out.empty() ? "" : " ") + p->name();
        return out;
    }
    // Enabled changes as soon as a page is opened or closed, while Showing follows the object,
    // which stays active until the fade-out is over. The two differ during a fade.
    std::string Enabled() const { return Which([](UIPage& p) { return p.IsEnabled(); }); }
    std::string Showing() const { return Which([](UIPage& p) { return p.sceneObject().IsActive(); }); }
    // Both conditions are needed: the page has to be open and its hit-tester has to be on. The
    // result is in page order, not in the order of opening.
    std::string TakingInput() const {
        return Which([](UIPage& p) { return p.IsEnabled() && p.m_raycaster->enabled(); });
    }

    // Presses and releases the mouse on the centre of an object's rectangle.
    void Click(const SceneObject& target) { testsupport::Tap(engine, target); }
    SceneObject& ButtonOf(const std::string& page) { return (*this)[page].transform().FindChild(page + "Button")->sceneObject(); }
};

std::vector<PageDef> ThreePages() { return {Def<PageA>("A"), Def<PageB>("B"), Def<PageC>("C")}; }

// [SECTION] Page stack

TEST(PageStack, OpeningPoppingAndReplacing) {
    using Op = std::function<void(UIHandler&, World<>&)>;
    // These helpers only describe a step; it runs later against the world of its row. They capture
    // by copy because their arguments are gone by then.
    auto go = [](std::type_index t, bool replaceStack = false, bool replaceLast = false) -> Op {
        return [=](UIHandler& h, World<>&) { h.GotoMenu(t, replaceStack, replaceLast); };
    };
    // Takes a name, not a page, because the pages do not exist until the row's World is built.
    auto goPage = [](const char* name, bool replaceStack) -> Op {
        return [=](UIHandler& h, World<>& w) { h.GotoMenu(w[name], replaceStack); };
    };
    const Op pop = [](UIHandler& h, World<>&) { h.PopMenu(); };
    const Op hideAll = [](UIHandler& h, World<>&) { h.HideAllMenus(); };
    auto index = [](int n) -> Op { return [=](UIHandler& h, World<>&) { h.GotoMenu(n); }; };
    const std::type_index A = typeid(PageA), B = typeid(PageB), C = typeid(PageC);

    struct Case {
        const char* what;
        std::vector<Op> ops;
        const char* stack;
        const char* enabled;  // and, once the fades are over, shown
    };
    // In the index row, 4 modulo 3 pages is 1, so B opens; A is closed and the stack ends empty
    // although a page is on. In the replace-last row B takes A's place, so the stack is "B" and
    // one more pop leaves nothing to return to.
    const Case cases[] = {
        {"B over A: A closes and stays on the stack", {go(A), go(B)}, "A B", "B"},
        {"pop brings A back", {go(A), go(B), pop}, "A", "A"},
        {"replace last drops A", {go(A), go(B, false, true)}, "B", "B"},
        {"and a pop from B then leaves no page", {go(A), go(B, false, true), pop}, "", ""},
        {"replace stack", {go(A), go(B), go(C, true)}, "C", "C"},
        {"a page on the stack moves to the top, once", {go(A), go(B), go(C), go(A)}, "B C A", "A"},
        {"the current page opened again", {go(A), go(A)}, "A", "A"},
        {"a type without a page changes nothing", {go(A), go(typeid(Unused))}, "A", "A"},
        {"a derived type is not the page", {go(typeid(PageASub))}, "", ""},
        {"pop on an empty stack", {pop}, "", ""},
        {"pop the last page", {go(A), pop}, "", ""},
        {"hide all", {go(A), go(B), hideAll}, "", ""},
        {"by index, modulo the page count, without a stack", {go(A), index(4)}, "", "B"},
        {"a given page", {go(A), goPage("B", false)}, "A B", "B"},
        {"a given page replacing the stack", {go(A), go(B), goPage("C", true)}, "C", "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each row, so no stack, fade or sorting order carries over from the row
        // before.
        World<> w(ThreePages());
        for (const Op& op : c.ops) op(*w.handler, w);
        // Checked before any frame runs: the stack and the enabled flags must change within the
        // call, without waiting for the fade.
        EXPECT_EQ(w.Stack(), c.stack);
        EXPECT_EQ(w.Enabled(), c.enabled);
        w.engine.RunSeconds(1);
        EXPECT_EQ(w.Showing(), c.enabled) << "closed pages switch off once faded";
        // A threshold and not exactly 1, because the smoothing closes in on its target gradually.
        EXPECT_EQ(w.Which([](UIPage& p) { return p.m_canvasGroup->alpha > 0.99f; }), c.enabled);
        const UIPage* top = w.handler->GetCurrMenu().Get();
        // The expected current page is the last word of the stack. In "B C A" the last space is at
        // 3, so the text from 4 on is "A". Without a space find_last_of gives npos, and npos + 1
        // wraps to 0, which keeps the whole string, also when it is empty.
        EXPECT_EQ(top ? top->name() : "", std::string(c.stack).substr(std::string(c.stack).find_last_of(' ') + 1));
    }
}

TEST(PageStack, EveryOpeningRunsTheActivationWorkAgain) {
    World<> w(ThreePages());
    TestPage& a = w.Test("A");
    w.handler->GotoMenu(typeid(PageA), false, false);
    EXPECT_EQ(a.activations, 1);
    // Lets A fade in well, so that one frame of closing cannot finish its fade-out and A's object
    // is still active when it is reopened.
    w.engine.RunSeconds(0.5);
    w.handler->GotoMenu(typeid(PageB), false, false);
    w.engine.Frame();
    ASSERT_TRUE(a.sceneObject().IsActive()) << "A is still fading out";
    w.handler->PopMenu();
    EXPECT_EQ(a.activations, 2) << "reopened although its object never went off";
    EXPECT_TRUE(w.handler->IsCurrMenu(typeid(PageA)));
    EXPECT_FALSE(w.handler->IsCurrMenu(typeid(PageASub)));
}

TEST(PageStack, LookupsMatchTheExactType) {
    // Sub stands before A on purpose: a lookup that accepted derived types would meet it first and
    // return it for PageA.
    World<> w({Def<PageASub>("Sub"), Def<PageA>("A"), Def<PageB>("B")});
    EXPECT_EQ(w.handler->GetMenu(typeid(PageA)).Get(), &w["A"]);
    EXPECT_EQ(w.handler->GetMenu<PageASub>().Get(), &w["Sub"]);
    EXPECT_EQ(w.handler->GetMenuObj(typeid(PageB)).Get(), &w["B"].sceneObject());
    // A type without a page gives an empty reference.
    EXPECT_FALSE(w.handler->GetMenu(typeid(PageC)));

    w.handler->GotoMenu(typeid(PageASub), false, false);
    w.handler->GotoMenu(typeid(PageA), false, false);
    EXPECT_EQ(w.handler->GetUIPage<PageA>().Get(), &w["A"]) << "not the PageASub below it";
    EXPECT_FALSE(w.handler->GetUIPage<PageB>());
    EXPECT_TRUE(w.handler->IsMenuShowing(typeid(PageA)));
    EXPECT_TRUE(w.handler->IsMenuEnabled(typeid(PageA)));
    EXPECT_FALSE(w.handler->IsMenuEnabled(typeid(PageASub)));
    EXPECT_TRUE(w.handler->IsMenuNotShowing(typeid(PageB)));
    EXPECT_EQ(w["A"].GetIndex(), 1);
}

// [SECTION] Input

TEST(PageInput, PagesDownToTheTopmostModalOneTakeInput) {
    struct Case {
        const char* what;
        std::vector<PageDef> pages;
        // Order matters, since each page enabled goes above those already open. Enabling M and
        // then A leaves A on top, so both take input although M is modal; enabling A, M, C cuts
        // off only A.
        std::vector<const char*> enable;   // in this order
        std::vector<const char*> disable;  // afterwards
        const char* input;
        bool modal;
    };
    const Case cases[] = {
        {"a modal page over another", {Def<PageA>("A"), Def<PageB>("M", Backdrop::Target)}, {"A", "M"}, {}, "M", true},
        {"the modal page closed again", {Def<PageA>("A"), Def<PageB>("M", Backdrop::Target)}, {"A", "M"}, {"M"}, "A", false},
        {"two plain pages", {Def<PageA>("A"), Def<PageB>("B")}, {"A", "B"}, {}, "A B", false},
        {"a backdrop that takes no input",
         {Def<PageA>("A"), Def<PageB>("M", Backdrop::NotTarget)}, {"A", "M"}, {}, "A M", false},
        {"a plain page over the modal one",
         {Def<PageA>("A"), Def<PageB>("M", Backdrop::Target), Def<PageC>("C")}, {"A", "M", "C"}, {}, "M C", true},
        {"the modal page opened first stays below",
         {Def<PageA>("A"), Def<PageB>("M", Backdrop::Target)}, {"M", "A"}, {}, "A M", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World<> w(c.pages);
        // Enable is called on the page directly because GotoMenu would close the page below, and
        // these cases need several pages open at once.
        for (const char* p : c.enable) w[p].Enable(true);
        for (const char* p : c.disable) w[p].Enable(false);
        EXPECT_EQ(w.TakingInput(), c.input);
        EXPECT_EQ(w.handler->HaveModalNode(), c.modal);
        const auto& list = w.handler->ActivedMenus();
        // The active list runs from the topmost page down, with no two pages sharing a sorting
        // order. That makes its front the page `m_lasMenu` has to refer to.
        for (size_t i = 1; i < list.size(); ++i) EXPECT_GT(list[i - 1]->GetSortingOrder(), list[i]->GetSortingOrder());
        if (!list.empty()) {
            EXPECT_EQ(w.handler->m_lasMenu.Get(), list.front().Get());
        }
    }
}

// N has a backdrop that receives the pointer, which would make another page modal. With its
// hit-tester unused it must not cut off A, or neither page would take input.
TEST(PageInput, APageThatNeverUsesItsHitTesterIsNeverModal) {
    PageDef never = Def<PageB>("N", Backdrop::Target);
    never.dontUseRaycaster = true;
    World<> w({Def<PageA>("A"), never});
    EXPECT_FALSE(w["N"].m_raycaster->enabled()) << "switched off at creation";
    w["A"].Enable(true);
    w["N"].Enable(true);
    EXPECT_EQ(w.TakingInput(), "A");
    EXPECT_FALSE(w["N"].IsModalUI());
}

TEST(PageInput, ClicksReachALowerPageOnlyWhileNoModalPageIsAboveIt) {
    World<> w({Def<PageA>("A"), Def<PageB>("M", Backdrop::Target)});
    TestPage& a = w.Test("A");
    w["A"].Enable(true);
    w["M"].Enable(true);
    w.engine.RunSeconds(0.5);
    // M's backdrop sits in a corner; A's button is not covered, only cut off.
    w.Click(w.ButtonOf("A"));
    EXPECT_TRUE(a.clicks.empty());

    // No time is run between closing M and clicking, so this shows that a closing page gives input
    // back at once and not only when its fade is over.
    w["M"].Enable(false);
    w.Click(w.ButtonOf("A"));
    EXPECT_EQ(a.clicks, std::vector<std::string>{"AButton"});
}

// [SECTION] Order

TEST(PageOrder, OpeningRaisesThePageUnlessItsOrderIsFixed) {
    PageDef fixed = Def<PageC>("F");
    // This value on the page's canvas is what exempts it from being raised on opening.
    fixed.sortingOrder = UIPage::kFixedSortingOrder;
    World<> w({Def<PageA>("A"), Def<PageB>("B"), fixed});
    UIHandler& h = *w.handler;
    h.GotoMenu(typeid(PageA), false, false);
    const int a = w["A"].GetSortingOrder();
    h.GotoMenu(typeid(PageB), false, false);
    EXPECT_GT(w["B"].GetSortingOrder(), a);
    // Read after B has opened, so any advance seen below can only come from opening F.
    const int counter = h.SortingOrder();
    h.GotoMenu(typeid(PageC), false, false);
    EXPECT_EQ(w["F"].GetSortingOrder(), UIPage::kFixedSortingOrder);
    EXPECT_EQ(h.SortingOrder(), counter) << "the counter does not advance for a fixed page";
    // The raise advances the counter by one and gives the page the new value, here overwriting the
    // fixed order.
    h.UpdateSortingOrder(typeid(PageC));
    EXPECT_EQ(w["F"].GetSortingOrder(), counter + 1) << "the handler's own raise knows no exemption";

    struct Case {
        int m1, m2, expected;
    };
    // The comparison puts the higher order first: 5 against 3 gives -1, so the first page comes
    // before the second. This is the same direction as the active list.
    for (const Case c : {Case{5, 3, -1}, Case{3, 5, 1}, Case{4, 4, 0}}) {
        w["A"].SetSortingOrder(c.m1);
        w["B"].SetSortingOrder(c.m2);
        EXPECT_EQ(UIPage::SortingOrderSort(&w["A"], &w["B"]), c.expected) << c.m1 << " vs " << c.m2;
    }
    EXPECT_EQ(UIPage::SortingOrderSort(&w["A"], &w["A"]), 0);
}

// [SECTION] Smoothing

TEST(SmoothDamp, Step) {
    const float dt = 1.0f / 60;
    struct Case {
        const char* what;
        // Row one traced: temp is -13.3333 / 60 = -0.2222 and e is about 0.80096, so the result is
        // 1 - 1.2222 * 0.80096 = 0.02105 and the velocity 13.3333 * 0.2222 * 0.80096 = 2.3732. In
        // the overshoot row the raw result would be about 1.124, past the target, so it becomes 1
        // with velocity 0.
        float current, target, velocity, smoothTime, deltaTime;
        float result, velocityAfter;
    };
    // The first two rows are the closed form worked out by hand: omega 40/3, x 2/9.
    const Case cases[] = {
        {"one frame up from rest", 0, 1, 0, 0.15f, dt, 0.0210512f, 2.373209f},
        {"the same frame down", 1, 0, 0, 0.15f, dt, 0.9789488f, -2.373209f},
        {"an overshoot stops at the target", 0.99f, 1, 10, 0.15f, dt, 1, 0},
        {"no smoothing time is 0.0001 s", 0, 1, 0, 0, dt, 0.9999618f, 0.7612634f},
        {"time scale 0 holds the value and the velocity", 0.25f, 1, 2, 0.15f, 0, 0.25f, 2},
        {"time scale 0 at the target stays finite", 1, 1, 0, 0, 0, 1, 0},
        {"at rest on the target", 0, 0, 0, 0.15f, dt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because the step writes the new velocity back through its reference and the row
        // is const.
        float v = c.velocity;
        const float r = UISmooth::SmoothDamp(c.current, c.target, v, c.smoothTime, c.deltaTime);
        EXPECT_NEAR(r, c.result, 1e-5f);
        EXPECT_NEAR(v, c.velocityAfter, 1e-4f);
        EXPECT_TRUE(std::isfinite(v));
    }

    // Critically damped: it never passes the target on the way.
    float value = 0, v = 0;
    // 120 steps are two seconds, over 13 smoothing times. The bound is exact, without tolerance,
    // because a step that would pass the target returns the target itself.
    for (int i = 0; i < 120; ++i) {
        value = UISmooth::SmoothDamp(value, 1, v, 0.15f, dt);
        ASSERT_LE(value, 1.0f);
    }
    EXPECT_NEAR(value, 1, 1e-4f);
}

// [SECTION] Fading

TEST(PageFade, FadesInAndSwitchesOffOnceFadedOut) {
    World<> w(ThreePages());
    UIPage& a = w["A"];
    w.handler->GotoMenu(typeid(PageA), false, false);
    w.engine.Frame();
    // After one frame the factor must have moved but not jumped; the bounds leave room for a
    // change of the smoothing time.
    EXPECT_GT(a.TransitionFactor(), 0);
    EXPECT_LT(a.TransitionFactor(), 0.5f);
    w.engine.RunSeconds(0.6);
    EXPECT_GT(a.m_canvasGroup->alpha, 0.99f);

    a.Enable(false);
    w.engine.Frame();
    EXPECT_TRUE(a.sceneObject().IsActive()) << "closing";
    EXPECT_LT(a.m_canvasGroup->alpha, 1);
    w.engine.RunSeconds(1);
    EXPECT_FALSE(a.sceneObject().IsActive());
    EXPECT_LT(a.TransitionFactor(), 0.01f);
}

TEST(PageFade, AtTimeScaleZeroAnOpenedPageStaysInvisible) {
    World<> w(ThreePages());
    UIPage& a = w["A"];
    // The scale is shared state and not part of the page, so it stays at 0 until it is set back to
    // 1 further down.
    engine::Time::SetScale(0);
    w.handler->GotoMenu(typeid(PageA), false, false);
    w.engine.RunFrames(60);
    EXPECT_TRUE(a.IsEnabled());
    EXPECT_TRUE(a.sceneObject().IsActive());
    // Exact comparison works here: with no time passing the step computes 1 + (0 - 1) = 0 and
    // returns the starting value unchanged.
    EXPECT_EQ(a.TransitionFactor(), 0);
    EXPECT_EQ(a.m_canvasGroup->alpha, 0);
    EXPECT_TRUE(std::isfinite(a.m_fVelocity));

    // A page closed at once sits on its target with no time passing; it must open normally later.
    UIPage& b = w["B"];
    b.Enable(true);
    b.Enable(false);
    // Value and target are both 0 here, so the step takes its arrival branch and sets the velocity
    // to 0. A velocity that was not finite would be carried into the next opening.
    w.engine.RunFrames(2);

    engine::Time::SetScale(1);
    w.engine.RunSeconds(0.6);
    EXPECT_GT(a.m_canvasGroup->alpha, 0.99f);
    w.handler->GotoMenu(typeid(PageB), false, false);
    // The lower bound catches a factor that is stuck or not a number, as NaN fails every
    // comparison; the upper one catches a jump straight to the end.
    for (int frame = 0; frame < 3; ++frame) {
        w.engine.Frame();
        EXPECT_GT(b.TransitionFactor(), 0) << "frame " << frame;
        EXPECT_LT(b.TransitionFactor(), 0.6f) << "frame " << frame << ": fades in, does not jump";
    }
    w.engine.RunSeconds(0.6);
    EXPECT_GT(b.m_canvasGroup->alpha, 0.99f);
}

TEST(PageFade, APageWithoutHandlerStillOpensAndCloses) {
    engine::Engine engine;
    SceneObject& root = engine::CreateObject("Pages");
    // The cast holds because Def<PageA> adds exactly a PageA.
    PageA& a = static_cast<PageA&>(BuildPage(root, Def<PageA>("A")));
    engine.Frame();
    a.Enable(true);
    EXPECT_EQ(a.GetSortingOrder(), 0) << "no handler to raise it";
    engine.RunSeconds(0.6);
    EXPECT_GT(a.m_canvasGroup->alpha, 0.99f);
    a.Enable(false);
    engine.RunSeconds(1);
    EXPECT_FALSE(a.sceneObject().IsActive());
}

// [SECTION] Sliding

TEST(Sliding, AnElementRisesFromItsMarkerAndSettles) {
    PageDef def = Def<PageA>("A");
    def.extra = [](SceneObject& page) {
        SceneObject& element = Element(page, "Panel", {300, 200}, {0, 0});
        element.transform().SetLocalPosition({100, 50, 0});
        // The marker is a child, so its position is an offset from the element: 50 - 300 puts the
        // hidden place at y -250. It is created before the helper is added, so the helper can find
        // it.
        engine::CreateObject("markerOut", &element.transform()).transform().SetLocalPosition({0, -300, 0});
        element.Add<UIMovHelper>();
    };
    World<> w({def});
    // The page collects its sliding elements by itself. The assertion stops the test before the
    // list is indexed.
    ASSERT_EQ(w["A"].m_moveUIs.size(), 1u);
    UIMovHelper* mov = w["A"].m_moveUIs[0].Get();
    w.handler->GotoMenu(typeid(PageA), false, false);
    // No frame has run since GotoMenu, so opening itself must put the element at the hidden place,
    // or it would flash at its resting place first.
    EXPECT_EQ(mov->transform().LocalPosition(), Vector3(100, -250, 0)) << "starts at the hidden place";
    float lastY = -250;
    for (double t = 0; t < 1.0; t += 1.0 / 60) {
        w.engine.Frame();
        const float y = mov->transform().LocalPosition().y;
        // The element may only rise and never pass its resting height of 50, in any frame.
        ASSERT_GE(y, lastY);
        ASSERT_LE(y, 50.0f);
        lastY = y;
        // `t` is a running sum and may miss 0.5 by a rounding error. The tolerance is far below
        // the step of about 0.0167, so at most one frame matches.
        if (std::abs(t - 0.5) < 1e-3) {
            EXPECT_LT(y, 40.0f) << "still on the way at 0.5 s";
        }
    }
    EXPECT_NEAR(lastY, 50, 1.5f) << "settled after about a second";
    EXPECT_TRUE(mov->IsShowing());

    w.handler->PopMenu();
    EXPECT_FALSE(mov->IsShowing());
    w.engine.RunSeconds(0.3);
    EXPECT_LT(mov->transform().LocalPosition().y, 0) << "slides back out while the page fades";
}

TEST(Sliding, DirMirrorsTheHiddenPlaceAndTheSecondHelperDrivesItself) {
    engine::Engine engine;
    SceneObject& element = engine::CreateObject("Panel");
    element.transform().SetLocalPosition({100, 50, 0});
    engine::CreateObject("markerOut", &element.transform()).transform().SetLocalPosition({200, -300, 0});
    UIMovHelper& mov = element.Add<UIMovHelper>();
    // The direction multiplies the whole hidden position and not just the marker's offset: (100 +
    // 200, 50 - 300) is (300, -250), and times -1 in x it becomes (-300, -250).
    mov.SetDir({-1, 1, 1});
    mov.Reset();
    EXPECT_EQ(mov.GetOrgHidePosition(), Vector3(-300, -250, 0));
    EXPECT_EQ(element.transform().LocalPosition(), Vector3(-300, -250, 0));

    SceneObject& other = engine::CreateObject("Other");
    other.transform().SetLocalPosition({0, 80, 0});
    engine::CreateObject("markerOut", &other.transform()).transform().SetLocalPosition({0, 100, 0});
    // No page and no Show call here: this helper starts its slide in by itself, from 80 + 100 =
    // 180 down to 80, and Show(false) sends it back to 180.
    UIMovHelper2& self = other.Add<UIMovHelper2>();
    engine.Frame();
    EXPECT_GT(other.transform().LocalPosition().y, 170) << "from the hidden place at 180";
    engine.RunSeconds(1.2);
    EXPECT_NEAR(other.transform().LocalPosition().y, 80, 0.5f);
    self.Show(false);
    engine.RunSeconds(1.2);
    EXPECT_NEAR(other.transform().LocalPosition().y, 180, 0.5f);
}

// [SECTION] Handlers

TEST(Handler, ASecondHandlerDestroysItselfAndLeavesTheFirstAlone) {
    engine::Engine engine;
    engine::Templates::Register("Pages", [](SceneObject& root) {
        root.Add<UIHandler>();
        for (const PageDef& d : ThreePages()) BuildPage(root, d);
    });
    SceneObject& first = engine::Instantiate(*engine::Templates::Find("Pages"));
    engine.Frame();
    UIHandler* handler = first.Get<UIHandler>();
    handler->GotoMenu(typeid(PageA), false, false);
    handler->GotoMenu(typeid(PageB), false, false);

    // Held as a Ref because it turns empty when the object is destroyed, where a plain pointer
    // would dangle.
    const engine::Ref<SceneObject> second = &engine::Instantiate(*engine::Templates::Find("Pages"));
    engine.Frame();
    EXPECT_FALSE(second);
    EXPECT_EQ(UIHandler::I().Get(), handler);
    ASSERT_EQ(handler->m_menuStack.size(), 2u);
    EXPECT_TRUE(handler->IsCurrMenu(typeid(PageB)));
    // Popping shows that the first handler still has working pages and not just an intact list.
    handler->PopMenu();
    EXPECT_TRUE(handler->IsCurrMenu(typeid(PageA)));
    EXPECT_TRUE(handler->GetMenu(typeid(PageA))->IsEnabled());
}

TEST(Handler, ClickSoundOnlyWithSoundOnAndASource) {
    struct Case {
        bool soundOn, withSource, plays;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        SCOPED_TRACE(std::to_string(c.soundOn) + std::to_string(c.withSource));
        World<> w(ThreePages());
        // Fetched before the handler's reference is dropped, so the source can still be asked
        // whether it played.
        engine::AudioSource* source = w.handler->m_audio.Get();
        if (!c.withSource) w.handler->m_audio.Reset();
        ZvMusicSave::SoundIsOn = c.soundOn;
        UIHandler::ButtonClicked();
        EXPECT_EQ(source->IsPlaying(), c.plays);
        // The setting is static and outlives this world, so leaving it off would silence later
        // tests.
        ZvMusicSave::SoundIsOn = true;
    }
    engine::Engine none;
    UIHandler::ButtonClicked();  // no handler: nothing to play, nothing to fail
}

TEST(HandlerB, HidesWithoutForgettingAndPopsByEnablingOnly) {
    World<UIHandlerB> w(ThreePages());
    UIHandlerB& h = *w.handler;
    EXPECT_EQ(UIHandlerB::I().Get(), &h);
    TestPage& a = w.Test("A");
    h.GotoMenu(typeid(PageA), false, false);
    w.engine.RunSeconds(0.5);
    h.GotoMenu(typeid(PageB), false, false);
    w.engine.Frame();
    ASSERT_TRUE(a.sceneObject().IsActive());
    // Same situation as in EveryOpeningRunsTheActivationWorkAgain, but this handler leaves the
    // count at 1 where UIHandler reaches 2.
    h.PopMenu();
    EXPECT_EQ(a.activations, 1) << "no deactivate and reactivate around the enable";
    EXPECT_TRUE(a.IsEnabled());

    h.GotoMenu(typeid(PageC), false, false);
    h.HideAllMenus();
    // No frame has run since HideAllMenus, so the objects must go off at once, without a fade.
    EXPECT_EQ(w.Showing(), "");
    EXPECT_EQ(w.Names(h.m_menuStack), "A C") << "the stack is kept";

    const int counter = UIHandlerB::SortingOrder();
    h.UpdateSortingOrder(typeid(PageB));
    EXPECT_EQ(w["B"].GetSortingOrder(), counter + 1);

    // The frame after it lets the destruction take effect; the static accessor must then be empty
    // and not refer to the dead handler.
    engine::Destroy(h.sceneObject());
    w.engine.Frame();
    EXPECT_FALSE(UIHandlerB::I());
}

}  // namespace
