/*
 * Builds one scene that shows many of the core and ui helper components at work and publishes
 * their measured state as JSON. BuildFrameworkShowcase registers the templates, creates the
 * objects and stores references to those that need driving in a ShowcaseDirector. On its first
 * frame the director starts effects, draws from a weighted chooser and fills the pools; after that
 * it moves, restarts and counts things frame by frame. The report section calls
 * ShowcaseDirector::Figures, which finds the live director and reads values at that moment. The
 * director uses references such as badge, bolt and sparkle without null checks, so the builder
 * must set them before the first frame.
 */
#include "content/scenes/FrameworkShowcase.h"

// Sections: [look] colours and generated pictures, [director] the component that drives the
// pieces that need an owner and fills the report, [builder] the scene itself.
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/EngineAssets.h"
#include "content/scenes/SceneKit.h"
#include "core/CombineEffect.h"
#include "core/EntityStat.h"
#include "core/MovEffect.h"
#include "core/StatFunc.h"
#include "core/ZvCategoryPool.h"
#include "core/ZvObjectPool.h"
#include "core/ZvScaleOnEnable.h"
#include "core/ZvShake.h"
#include "core/ZvSpriteAnimation.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Report.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/UI.h"
#include "game/Tags.h"
#include "services/ZvNativeShare.h"
#include "ui/OnScreenResize.h"
#include "ui/UICirScrollItem.h"
#include "ui/UIFixedSize.h"
#include "ui/UIListAutoResize.h"
#include "ui/UIResize.h"
#include "ui/UIScalable.h"
#include "ui/UISnapItem.h"
#include "ui/ZvEventSysHandler.h"
#include "ui/ZvScreenMarker.h"

namespace content {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
namespace eui = engine::ui;

// [look] -------------------------------------------------------------------------------------

// The shared panel is one flat colour, so a picture of it is easy to recognise.
const Color kSharePanel{0.10f, 0.55f, 0.50f, 1};
const Color kSlicedRim{0.9f, 0.2f, 0.15f, 1};
const Color kSlicedMiddle{0.15f, 0.75f, 0.25f, 1};
const Color kCoin{1.0f, 0.82f, 0.2f, 1};
const Color kGem{0.45f, 0.35f, 1.0f, 1};
constexpr int kChooserDraws = 1000;
// Compared for equality with the engine's frame number, so the share is requested in that one
// frame or not at all.
constexpr int kShareFrame = 20;

// Paints an opaque checkerboard of 10-pixel squares, off-white and blue. At 200 x 100 that makes
// 20 x 10 squares.
engine::TexturePtr Checker(int w, int h, const char* name) {
    auto t = std::make_shared<engine::Texture>();
    t->name = name;
    t->width = w;
    t->height = h;
    // Four bytes per pixel, so 200 x 100 takes 80,000 bytes. The product is worked out in int
    // before the cast, so w * h * 4 has to fit an int.
    t->rgba.resize(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &t->rgba[static_cast<size_t>((y * w + x) * 4)];
            // Integer division numbers the squares and the parity of the sum alternates them:
            // pixel (25, 10) lies in square (2, 1), the sum is 3, so it is blue.
            const bool light = ((x / 10) + (y / 10)) % 2 == 0;
            p[0] = light ? 250 : 60, p[1] = light ? 250 : 60, p[2] = light ? 250 : 200, p[3] = 255;
        }
    return t;
}

// A square picture frame: a `border`-pixel rim of one colour around a middle of another. Drawn
// sliced, the rim keeps its width however large the panel.
engine::TexturePtr Frame(int size, int border, Color rim, Color middle, const char* name) {
    auto t = std::make_shared<engine::Texture>();
    t->name = name;
    t->width = t->height = size;
    t->smooth = false;
    t->rgba.resize(static_cast<size_t>(size * size * 4));
    // Maps a channel from 0..1 to 0..255 with rounding, so 0.2 becomes 51. Channels must stay
    // within 0..1: 2.0 would give 510, which the cast stores as 254.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(v * 255)); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // With size 64 and border 16, rows and columns 0..15 and 48..63 are rim, which leaves
            // a 32 x 32 middle.
            const bool onRim = x < border || y < border || x >= size - border || y >= size - border;
            const Color& c = onRim ? rim : middle;
            uint8_t* p = &t->rgba[static_cast<size_t>((y * size + x) * 4)];
            p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = 255;
        }
    return t;
}

// [director] ---------------------------------------------------------------------------------

// Counts the screen-size changes it sees.
class ResizeWatch : public OnScreenResize {
public:
    // Not reset anywhere, so the report gives the total since the scene was built.
    int resizes = 0;
    void OnResize() override {
        OnScreenResize::OnResize();
        ++resizes;
    }
};

// The public fields are inputs that BuildFrameworkShowcase fills in after adding the component,
// which is why the set-up waits for OnFirstFrame. The private fields hold what the director
// produces while it runs.
class ShowcaseDirector : public engine::Component {
public:
    uint64_t seed = 0;
    engine::Ref<eui::Image> badge;
    engine::TexturePtr wideBadge;
    engine::Ref<eui::UIRect> listPanel, bar;
    std::vector<engine::Ref<UISnapItem>> snapItems;
    engine::Ref<SceneObject> title, jelly, orbiter;
    engine::Ref<Zv::CombineEffect> sparkle;
    engine::Ref<Zv::ZvSpriteAnimation> flipbook;
    engine::Ref<Zv::MovEffect> bolt;
    engine::Ref<Zv::ZvScreenMarker> leftMarker, rightMarker;
    engine::Ref<SceneObject> coinsParent;
    engine::Ref<Zv::ZvCategoryPool> categories;
    engine::Ref<eui::UIRect> shareTL, shareTR, shareBL, shareBR;
    engine::Ref<ResizeWatch> resizeWatch;

    /// The figures of the running showcase; empty once it is gone.
    static nlohmann::json Figures() {
        // The report callback keeps no pointer to the director and can be called after the scene
        // or the engine has gone, so both are looked up afresh on each call.
        if (engine::Engine::TryCurrent())
            if (const ShowcaseDirector* live = engine::FindFirst<ShowcaseDirector>()) return live->Report();
        return nlohmann::json::object();
    }

protected:
    void OnFirstFrame() override {
        // The badge shows a wide picture now: its fixed-size helper rescales when shown again.
        badge->sprite = wideBadge;
        // Off and on again within one call, so no frame is drawn without the badge.
        badge->sceneObject().SetActive(false);
        badge->sceneObject().SetActive(true);
        // The middle entry starts as the current one. Report reads this same entry for
        // snap_current, so after a click on another entry that figure shows the scale of one that
        // lost its place.
        snapItems[1]->m_isCurrItem = true;
        snapItems[1]->m_scaleFactor = 1.25f;
        m_shake.Shake(1);
        bolt->Play(0.2f);
        RunChooser();
        FillPools();
        // Starts at 40 and adds 80, which asks for 120 against the limit of 100 passed to Init.
        // The report gives the value that results and whether the stat says it reached its
        // maximum.
        m_health.Init(0, 100, 40);
        m_health.Add(80);
    }

    void OnFrame() override {
        const float t = engine::Time::GameSeconds();
        // A circle of radius 1.5 around (6, 2.5) at 2 radians per second, so one lap takes about
        // 3.14 seconds of game time.
        orbiter->transform().SetPosition({6 + 1.5f * std::cos(t * 2), 2.5f + 1.5f * std::sin(t * 2), 0});
        if (!sparkle->IsPlaying()) sparkle->Play({0, 0.4f, 0}, orbiter.Get());
        // The shake is a plain member, not a component, so nothing else advances it: OnUpdate must
        // be called here each frame, and the scale it returns applied.
        jelly->transform().SetLocalScale(m_shake.OnUpdate());
        if (t - m_lastShake > 1.5f) {
            m_shake.Shake(1);
            m_lastShake = t;
        }
        // Counts a run when OnUpdate returns false and the bolt says it is finished. This stands
        // before the restart below so that it sees the run that has just ended.
        if (!bolt->OnUpdate() && bolt->IsFinished()) ++m_boltRuns;
        if (bolt->IsFinished()) {
            bolt->Play(0.3f);
        }
        // The 1 is the id the builder gives the halfWay trigger in m_effectID; change both
        // together.
        if (bolt->IsTriggerActivated(1, true)) ++m_boltTriggers;
        // A click on an entry makes it the current one.
        if (auto* handler = Zv::ZvEventSysHandler::I)
            for (const auto& item : snapItems)
                if (handler->IsClickedOn(&item->sceneObject())) Select(*item);
        if (engine::Time::FrameNumber() == kShareFrame && ZvNativeShare::I) {
            ZvNativeShare::I->ShareScreenshotWithText("Framework showcase", "Pomvander", "https://example.org/pomvander",
                                                      shareTL.Get(), shareTR.Get(), shareBL.Get(), shareBR.Get());
            // Records that the share was requested, not that it succeeded.
            m_shared = true;
        }
    }

private:
    // Compares addresses, so the chosen item must be one of snapItems, or no entry ends up
    // current. Entries that are not chosen get their original scale written back here; for the
    // chosen one just the factor is set.
    void Select(UISnapItem& chosen) {
        for (const auto& item : snapItems) {
            item->m_isCurrItem = item.Get() == &chosen;
            item->m_scaleFactor = item->m_isCurrItem ? 1.25f : 1.0f;
            if (!item->m_isCurrItem) item->transform().SetLocalScale(item->m_orgScale);
        }
    }

    // Counts how often each name comes up in kChooserDraws draws. The random stream starts from
    // the director's seed, which the report repeats beside the counts so that a run can be matched
    // to its input.
    void RunChooser() {
        engine::RandomStream stream(seed);
        // The first callback holds a reference to the local stream, so the stream must be declared
        // before the chooser and outlive it. The second returns a constant, so no clock enters the
        // draws through it.
        Zv::StatFunc<std::string> chooser([&stream] { return stream.Unit(); }, [] { return int64_t{0}; });
        auto add = [&](const char* name, float weight, bool excluded) {
            auto r = std::make_shared<Zv::StatResult<std::string>>();
            r->Set(name, weight, weight, 0, 0, 0, 0);
            r->m_bInvalidResult = excluded;
            chooser.AddResult(r);
        };
        // The ordinary weights add up to 10. If the chooser passes over the excluded and the
        // weightless entry, 1000 draws should land near 500 apples, 300 bananas and 200 bombs.
        add("apple", 5, false);
        add("banana", 3, false);
        add("bomb", 2, false);
        add("excluded", 4, true);
        add("weightless", 0, false);
        m_choices.clear();
        // A null result is not counted, so the counts can add up to less than kChooserDraws. A
        // name that is not drawn has no entry at all, rather than a zero.
        for (int i = 0; i < kChooserDraws; ++i)
            if (auto r = chooser.TestStat()) ++m_choices[r->m_value];
    }

    // Takes six coins from a pool created with 4, so the last two requests go past the starting
    // number. The results of Get are used unchecked, so the pool has to supply all six.
    void FillPools() {
        m_coins = Zv::ZvObjectPool::CreatePool(engine::Templates::Find("ShowcaseCoin"), 4, &coinsParent->transform(), false);
        for (int i = 0; i < 6; ++i) {
            SceneObject* coin = m_coins->Get();
            coin->transform().SetPosition({-9.0f + 0.9f * static_cast<float>(i), -4.7f, 0});
            coin->SetActive(true);
            m_handedOut.emplace_back(*coin);
        }
        m_handedOut.back()->SetActive(false);  // auto-return: free again
        // Creates the category pools before the first Get below asks them for an object.
        categories->CreatePools();
        // One coin and two gems. The builder sets m_count to 2, so the gems use up that number
        // while the coins do not.
        for (const char* category : {"ShowcaseCoin", "ShowcaseGem", "ShowcaseGem"}) {
            SceneObject* o = categories->Get(category);
            // The running number places the objects side by side, at x = -9, -8.1 and -7.2, in a
            // row above the plain pool's coins.
            o->transform().SetPosition({-9.0f + 0.9f * static_cast<float>(m_categoryTaken++), -3.8f, 0});
            o->SetActive(true);
        }
    }

    // Gathers the figures without changing anything, mostly from the live components rather than
    // from the values the builder gave them, so they show what the helpers really did.
    nlohmann::json Report() const {
        using nlohmann::json;
        auto xy = [](const Vector3& v) { return json::array({v.x, v.y}); };
        auto xyz = [](const Vector3& v) { return json::array({v.x, v.y, v.z}); };
        json pools = json::object();
        // The coin pool exists once FillPools has run; before that the "coins" key is left out.
        // Busy is derived: 6 copies with 1 free would give 5.
        if (m_coins) pools["coins"] = {{"copies", m_coins->CopyCount()}, {"free", m_coins->FreeCount()}, {"busy", m_coins->CopyCount() - m_coins->FreeCount()}};
        json byCategory = json::object();
        for (const auto& [name, pool] : categories->m_pools)
            if (pool) byCategory[name] = {{"copies", pool->CopyCount()}, {"free", pool->FreeCount()}};
        pools["categories"] = byCategory;
        json counts = json::object();
        for (const auto& [name, n] : m_choices) counts[name] = n;
        std::string selected;
        // Stays an empty string when there is no handler or it has no clicked object.
        if (auto* handler = Zv::ZvEventSysHandler::I)
            if (SceneObject* o = handler->GetClickedObj()) selected = o->name();
        return {
            {"scales",
             {{"fixed_size", xy(badge->transform().LocalScale())},
              {"pop_title", title->transform().LocalScale().x},
              {"snap_current", snapItems[1]->transform().LocalScale().x},
              {"shake", xy(jelly->transform().LocalScale())}}},
            {"list_width", listPanel->RectSize().x},
            {"resize_width", bar->size.x},
            {"marker_position", {{"left", xyz(leftMarker->GetPos())}, {"right", xyz(rightMarker->GetPos())}}},
            {"pools", pools},
            {"chooser", {{"seed", seed}, {"draws", kChooserDraws}, {"counts", counts}}},
            {"stat", {{"current", m_health.m_fCurrValue}, {"reach_max", m_health.IsReachMax()}}},
            {"effects",
             {{"sparkle_playing", sparkle->IsPlaying()},
              {"flipbook_frame", flipbook->m_currentFrame},
              {"bolt_runs", m_boltRuns},
              {"bolt_triggers", m_boltTriggers}}},
            {"selected", selected},
            {"resizes", resizeWatch->resizes},
            {"share_requested", m_shared},
        };
    }

    Zv::ZvShake m_shake;
    float m_lastShake = 0;
    int m_boltRuns = 0, m_boltTriggers = 0;
    std::map<std::string, int> m_choices;
    engine::Ref<Zv::ZvObjectPool> m_coins;
    std::vector<engine::Ref<SceneObject>> m_handedOut;
    int m_categoryTaken = 0;
    EntityStat m_health;
    bool m_shared = false;
};

// [builder] ----------------------------------------------------------------------------------

void RegisterShowcaseTemplates() {
    // Each template is a function that dresses an empty root object. Both must be registered
    // before Templates::Find asks for them, in the builder and in FillPools.
    engine::Templates::Register("ShowcaseCoin", [](SceneObject& root) { kit::AddSprite(root, {0.7f, 0.7f}, kCoin, 5).sprite = RoundButtonTexture(); });
    engine::Templates::Register("ShowcaseGem", [](SceneObject& root) {
        kit::AddSprite(root, {0.6f, 0.6f}, kGem, 5);
        // Turns the square sprite by 45 degrees so that the gem stands on a corner as a diamond.
        root.transform().SetLocalEulerAngles({0, 0, 45});
    });
}

// A corner marker: an empty rectangle whose pivot sits on the corner of its parent.
eui::UIRect& Corner(SceneObject& parent, const char* name, Vector2 corner) {
    return kit::Place(kit::Child(parent, name), {.anchor = corner, .size = {0, 0}});
}

// Makes one stage of the bolt: a child with its own particles and an EffectHelper. Unlike
// kit::Element it lays out no UI. The name goes both to the child and to m_name, and triggers
// refer to a stage by that name.
Zv::EffectHelper& Element(SceneObject& parent, const char* name, Color color) {
    SceneObject& o = kit::Child(parent, name);
    auto& ps = o.Add<engine::ParticleSystem>();
    // The stage must not emit as soon as it is created; the effect that owns it decides when it
    // starts.
    ps.playOnCreate = false;
    ps.looping = true;
    // At 60 particles per second, each living at most 0.35 seconds, about 21 are alive at once,
    // plus the burst of 4.
    ps.emissionRate = 60;
    ps.burstCount = 4;
    ps.startLifetimeMin = 0.2f, ps.startLifetimeMax = 0.35f;
    ps.startSpeedMin = 0.2f, ps.startSpeedMax = 0.8f;
    ps.startSizeMin = 0.25f, ps.startSizeMax = 0.4f;
    ps.startColor = color;
    // Same colour with zero alpha, so particles fade out instead of changing hue.
    ps.endColor = {color.r, color.g, color.b, 0};
    ps.shapeRadius = 0.1f;
    ps.material = engine::MakeMaterial("Additive", RoundButtonTexture());
    auto& e = o.Add<Zv::EffectHelper>();
    e.m_name = name;
    return e;
}

}  // namespace

// The order matters at the start: the templates are registered first because the category pool
// looks them up further down. The seed is passed on to the director and affects just the chooser's
// draws.
void BuildFrameworkShowcase(engine::Scene& scene, uint64_t seed) {
    RegisterShowcaseTemplates();
    ZvNativeShare::Initialize();

    auto& cameraObject = scene.CreateObject("Main Camera", std::string(Tags::cameraTag));
    cameraObject.transform().SetPosition({0, 0, -10});
    cameraObject.Add<engine::Camera>().backgroundColor = {0.08f, 0.08f, 0.1f, 1};
    auto& events = scene.CreateObject("EventSystem");
    events.Add<eui::EventSystem>();
    // Without this handler OnFrame skips the click check and the report's "selected" stays empty.
    events.Add<Zv::ZvEventSysHandler>();

    auto& canvas = scene.CreateObject("ShowcaseCanvas");
    canvas.Add<eui::Canvas>();
    canvas.Add<eui::PointerTargets>();
    auto& director = scene.CreateObject("Showcase").Add<ShowcaseDirector>();
    director.seed = seed;
    director.resizeWatch = canvas.Add<ResizeWatch>();

    // Layout helpers.
    auto& titleObject = kit::Element(canvas, "Title", {.anchor = {0.5f, 1}, .offset = {0, -50}, .size = {900, 70}});
    kit::AddText(titleObject, "FRAMEWORK SHOWCASE", 56);
    titleObject.Add<Zv::ZvScaleOnEnableIgnoreTimeScale>().m_delayTimer = 0.2f;
    director.title = titleObject;

    auto& share = kit::Element(canvas, "SharePanel", {.offset = {-400, 70}, .size = {360, 240}});
    share.Add<eui::Image>().color = kSharePanel;
    // Corners are fractions of the panel with y pointing up, so {0, 1} is the top left. OnFrame
    // hands these four rectangles to the share call to mark out the area.
    director.shareTL = Corner(share, "TL", {0, 1});
    director.shareTR = Corner(share, "TR", {1, 1});
    director.shareBL = Corner(share, "BL", {0, 0});
    director.shareBR = Corner(share, "BR", {1, 0});

    auto& badgeObject = kit::Element(canvas, "Badge", {.offset = {-380, -150}, .size = {160, 160}});
    auto& badge = badgeObject.Add<eui::Image>();
    badge.sprite = RoundButtonTexture();
    badgeObject.Add<UIFixedSize>();
    director.badge = badge;
    // Kept aside until OnFirstFrame puts it on the badge. It is twice as wide as high while the
    // badge is a square of 160, so the swap gives UIFixedSize a different shape to deal with.
    director.wideBadge = Checker(200, 100, "showcase_wide");

    auto& sliced = kit::Element(canvas, "SlicedPanel", {.offset = {40, 110}, .size = {460, 150}});
    sliced.Add<eui::Image>().sprite = Frame(64, 16, kSlicedRim, kSlicedMiddle, "showcase_frame");
    // Must match the border of 16 passed to Frame above. A smaller value would let part of the rim
    // stretch with the panel; a larger one would take some of the middle into the fixed edge.
    sliced.Add<UIScalable>().m_border = {16, 16, 16, 16};

    auto& listPanel = kit::Element(canvas, "ListPanel", {.offset = {40, -40}, .size = {200, 90}});
    listPanel.Add<eui::Image>().color = {0.2f, 0.2f, 0.28f, 1};
    // The list is 560 wide and its panel starts at 200, so list_width in the report shows whether
    // UIListAutoResize has changed the panel.
    auto& list = kit::Element(listPanel, "List", {.size = {560, 60}});
    auto& listResize = listPanel.Add<UIListAutoResize>();
    listResize.m_holderList = list.Get<eui::UIRect>();
    listResize.m_fItemSize = 100;
    listResize.m_fExtra = 40;
    director.listPanel = listPanel.Get<eui::UIRect>();

    // The markers lie 500 apart, at x = -210 and 290, with the bar at their midpoint, 40. The bar
    // starts just 10 wide, so resize_width shows whether UIResize has stretched it.
    auto& barBegin = kit::Element(canvas, "BarBegin", {.offset = {-210, -140}, .size = {0, 0}});
    auto& barEnd = kit::Element(canvas, "BarEnd", {.offset = {290, -140}, .size = {0, 0}});
    auto& barObject = kit::Element(canvas, "Bar", {.offset = {40, -140}, .size = {10, 16}});
    barObject.Add<eui::Image>().color = {0.9f, 0.9f, 0.9f, 1};
    auto& barResize = barObject.Add<UIResize>();
    barResize.m_canvas = canvas.Get<eui::Canvas>();
    barResize.m_beginMarker = barBegin.Get<eui::UIRect>();
    barResize.m_endMarker = barEnd.Get<eui::UIRect>();
    director.bar = barObject.Get<eui::UIRect>();

    for (int i = 0; i < 3; ++i) {
        // The entries are centred at x = -120, 40 and 200; at 110 wide, that leaves gaps of 50.
        auto& entry = kit::Element(canvas, "Entry" + std::to_string(i), {.offset = {-120.0f + 160.0f * static_cast<float>(i), -250}, .size = {110, 110}});
        auto& image = entry.Add<eui::Image>();
        image.sprite = RoundButtonTexture();
        // Gold marks the entry that starts as current. The colour is fixed here and does not
        // follow later selections.
        image.color = i == 1 ? kCoin : Color{0.6f, 0.7f, 0.9f, 1};
        entry.Add<eui::Button>();
        entry.Add<UICirScrollItem>();
        auto& item = entry.Add<UISnapItem>();
        item.m_nID = i;
        director.snapItems.emplace_back(item);
    }

    for (auto [side, name] : {std::pair{Zv::ZvScreenMarker::Left, "LeftEdge"}, std::pair{Zv::ZvScreenMarker::Right, "RightEdge"}}) {
        auto& edge = scene.CreateObject(name);
        kit::AddSprite(edge, {1, 1}, Color{1, 0, 1, 1}, 50);  // hidden by the marker on its first frame
        auto& marker = edge.Add<Zv::ZvScreenMarker>();
        marker.marker = side;
        (side == Zv::ZvScreenMarker::Left ? director.leftMarker : director.rightMarker) = marker;
    }

    // Effect helpers, in the world to the right.
    auto& jelly = scene.CreateObject("Jelly");
    jelly.transform().SetPosition({6, -0.8f, 0});
    kit::AddSprite(jelly, {1.6f, 1.6f}, {0.3f, 0.9f, 0.4f, 1}, 10).sprite = RoundButtonTexture();
    director.jelly = jelly;

    auto& orbiter = scene.CreateObject("Orbiter");
    kit::AddSprite(orbiter, {0.5f, 0.5f}, Color::White(), 11).sprite = RoundButtonTexture();
    director.orbiter = orbiter;
    auto& sparkle = scene.CreateObject("Sparkle");
    auto& sparkleParticles = kit::Child(sparkle, "Sparks").Add<engine::ParticleSystem>();
    // Left idle on creation because the director starts the sparkle itself, and again whenever it
    // stops.
    sparkleParticles.playOnCreate = false;
    sparkleParticles.duration = 0.8f;
    sparkleParticles.emissionRate = 40;
    sparkleParticles.burstCount = 6;
    sparkleParticles.startLifetimeMin = 0.3f, sparkleParticles.startLifetimeMax = 0.6f;
    sparkleParticles.startSpeedMin = 0.5f, sparkleParticles.startSpeedMax = 1.5f;
    sparkleParticles.startSizeMin = 0.15f, sparkleParticles.startSizeMax = 0.3f;
    sparkleParticles.startColor = kCoin;
    sparkleParticles.shapeRadius = 0.1f;
    sparkleParticles.material = engine::MakeMaterial("Additive", RoundButtonTexture());
    director.sparkle = sparkle.Add<Zv::CombineEffect>();

    auto& flip = scene.CreateObject("Flipbook");
    flip.transform().SetPosition({8.2f, -0.8f, 0});
    kit::AddSprite(flip, {1.4f, 1.4f}, Color::White(), 10);
    auto& anim = flip.Add<Zv::ZvSpriteAnimation>();
    anim.m_list = {ToTexture(procedural::MakeSparkSprite(), "showcase_spark"), ToTexture(procedural::MakeParticleSprite(), "showcase_dot"),
                   RoundButtonTexture()};
    anim.m_timer = 0.25f;
    anim.m_loop = true;
    director.flipbook = anim;

    auto& pop = scene.CreateObject("PopIn");
    pop.transform().SetPosition({9.0f, 3.0f, 0});
    kit::AddSprite(pop, {1.2f, 1.2f}, kGem, 10).sprite = RoundButtonTexture();
    auto& popIn = pop.Add<Zv::ZvScaleOnEnable>();
    popIn.m_delayTimer = 0.5f;
    // The same effect that the director keeps playing around the orbiter, not a copy, so both
    // users act on one object.
    popIn.m_effect = director.sparkle;

    auto& bolt = scene.CreateObject("Bolt");
    // The flight runs six units to the right at y = -4. No reference to these two children is
    // passed to the MovEffect below, so treat their names as fixed.
    kit::Child(bolt, "StartPos").transform().SetPosition({3, -4, 0});
    kit::Child(bolt, "EndPos").transform().SetPosition({9, -4, 0});
    auto& fly = Element(bolt, "Fly", {0.4f, 0.8f, 1, 1});
    fly.m_endType = Zv::EffectHelper::END::Move;
    fly.m_vMovementFactor = {0.8f, 0.6f};
    // This trigger names no effect to start. It carries an id, which the director polls in OnFrame
    // to count the halfway passes.
    Zv::EffectTrigger halfWay;
    halfWay.m_nTriggerType = Zv::EffectHelper::TRIGGER::Move;
    halfWay.m_val = 0.5f;
    halfWay.m_effectID = 1;
    Zv::EffectTrigger atEnd;
    atEnd.m_nTriggerType = Zv::EffectHelper::TRIGGER::End;
    // Must be the same text as the name given to the second stage below, because the link is made
    // by name.
    atEnd.m_effectName = "Burst";
    atEnd.m_inheritMovement = true;
    fly.m_triggers = {halfWay, atEnd};
    auto& burst = Element(bolt, "Burst", {1, 0.5f, 0.2f, 1});
    // Waits for the trigger at the end of Fly instead of starting along with the bolt.
    burst.m_startType = Zv::EffectHelper::START::Trigger;
    // Element makes its particles loop, so this stage is given an end time, whereas Fly ends by
    // its movement.
    burst.m_endTime = 0.5f;
    burst.m_from = Zv::loc::ToPos;
    // Added last, when both position children and both stages are already in place under the bolt.
    director.bolt = bolt.Add<Zv::MovEffect>();

    // Pools: a plain pool made by the director, and one per category.
    director.coinsParent = scene.CreateObject("Pools");
    auto& categoryObject = scene.CreateObject("CategoryPool");
    auto& categories = categoryObject.Add<Zv::ZvCategoryPool>();
    // Just the templates and the count are set here; the copies are made when the director calls
    // CreatePools on its first frame.
    categories.m_templates = {engine::Templates::Find("ShowcaseCoin"), engine::Templates::Find("ShowcaseGem")};
    categories.m_poolSettings.m_count = 2;
    director.categories = categories;

    // The callback captures nothing from this scene, so it can stay registered after the scene has
    // gone; Figures then returns an empty object.
    engine::Report::SetSection("framework", [] { return ShowcaseDirector::Figures(); });
}

}  // namespace content
