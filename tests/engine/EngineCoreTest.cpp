/*
 * Steps an Engine one frame at a time and checks the order of component hooks, the timing of
 * routines and delayed calls, and scene loading. Recorder components append hook names to the
 * shared g_events vector, which a test drains with Take, so an expectation covers only what
 * happened since the previous drain. CreateObject, Destroy and similar free functions take no
 * engine argument, so an Engine has to exist before they are called; the fixture holds one as a
 * member. Frames last 1/60 s, and the timing tests check shortly before and shortly after a
 * deadline instead of exactly on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

using namespace engine;

namespace {

// Outlives the fixtures, so SetUp has to empty it, or events from one test would show up in the
// next one's first Take.
std::vector<std::string> g_events;

// Hooks read the label at the moment they run. On an active object OnCreate and OnActivate run
// inside Add, so they report the constructor's label, and one assigned after Add comes too late
// for them.
class Recorder : public Component {
public:
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    std::string label;
protected:
    void OnCreate() override { g_events.push_back(label + ".OnCreate"); }
    void OnActivate() override { g_events.push_back(label + ".OnActivate"); }
    void OnFirstFrame() override { g_events.push_back(label + ".OnFirstFrame"); }
    void OnFrame() override { g_events.push_back(label + ".OnFrame"); }
    void OnLateFrame() override { g_events.push_back(label + ".OnLateFrame"); }
    void OnPhysicsStep() override { g_events.push_back(label + ".OnPhysicsStep"); }
    void OnDeactivate() override { g_events.push_back(label + ".OnDeactivate"); }
    void OnDestroyed() override { g_events.push_back(label + ".OnDestroyed"); }
};

// Creates a Recorder-carrying object from inside its own Update, once.
class Spawner : public Component {
public:
    bool spawned = false;
protected:
    void OnFrame() override {
        if (spawned) return;
        spawned = true;
        auto& o = CreateObject("child");
        o.Add<Recorder>("late");
    }
};

struct EngineTest : ::testing::Test {
    // Destroyed after the test body's locals, so routines and calls that refer to those locals
    // must not run once the body has returned.
    Engine engine;
    void SetUp() override { g_events.clear(); }
    std::vector<std::string> Take() { return std::exchange(g_events, {}); }
};

}  // namespace

TEST_F(EngineTest, HooksRunInLifecycleOrder) {
    SceneObject& o = CreateObject("a");
    o.Add<Recorder>();
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnCreate", "r.OnActivate"}));
    engine.Frame();  // 1/60 s: no fixed step yet (0.02 s)
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnFirstFrame", "r.OnFrame", "r.OnLateFrame"}));
    // The total is now 0.033 s, past the first 0.02 s step, so one physics step runs ahead of
    // OnFrame.
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnPhysicsStep", "r.OnFrame", "r.OnLateFrame"}));
    // Takes effect at the end of the next frame: that frame (0.05 s, second step at 0.04 s) still
    // runs the ordinary hooks, and the two removal hooks come last.
    Destroy(o);
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnPhysicsStep", "r.OnFrame", "r.OnLateFrame", "r.OnDeactivate", "r.OnDestroyed"}));
    engine.Frame();
    EXPECT_TRUE(Take().empty());
}

// Components with only some of the per-frame hooks, and one that switches another off and on
// again from its own OnFrame: each hook still runs once a frame, in start order.
class LateOnly : public Component {
protected:
    void OnLateFrame() override { g_events.push_back("late.OnLateFrame"); }
};
class Toggler : public Component {
public:
    // Has to be set before the first frame, as OnFrame uses it without checking for null.
    Component* target = nullptr;
protected:
    void OnFrame() override {
        g_events.push_back("toggler.OnFrame");
        target->SetEnabled(false);
        target->SetEnabled(true);
    }
};

TEST_F(EngineTest, EachHookRunsOnceAFrameInStartOrderWhateverHooksAComponentHas) {
    CreateObject("a").Add<LateOnly>();
    auto& toggler = CreateObject("b").Add<Toggler>();
    Recorder& r = CreateObject("c").Add<Recorder>();
    toggler.target = &r;
    engine.Frame();
    // Drops the first frame, which has creation and first-frame events and no physics step, so
    // that the loop can expect the same list every time.
    Take();
    // Frames 2 to 4 each take one fixed step at 60 Hz. Switched off and on in the toggler's
    // OnFrame, the recorder rejoins behind the others: its OnFrame waits for a later pass (where
    // the toggler moves it again), and its fixed and late hooks keep their turn, once each.
    for (int frame = 2; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        engine.Frame();
        std::vector<std::string> hooks;
        // The search text leaves out the letter whose case differs, so it matches both events that
        // the toggling itself produces.
        for (const std::string& e : Take())
            if (e.find("ctivate") == std::string::npos) hooks.push_back(e);  // OnActivate, OnDeactivate
        EXPECT_EQ(hooks, (std::vector<std::string>{"r.OnPhysicsStep", "toggler.OnFrame", "late.OnLateFrame", "r.OnLateFrame"}));
    }
}

TEST_F(EngineTest, ObjectCreatedMidFrameStartsNextFrame) {
    CreateObject("spawner").Add<Spawner>();
    engine.Frame();
    // The child's creation hooks run at once inside Add, but it gets neither OnFrame nor
    // OnLateFrame this frame; an extra event would fail the exact comparison.
    EXPECT_EQ(Take(), (std::vector<std::string>{"late.OnCreate", "late.OnActivate"}));
    engine.Frame();
    const auto events = Take();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "late.OnFirstFrame");  // before its first Update, and no OnPhysicsStep before Start
    EXPECT_EQ(events[1], "late.OnFrame");
}

TEST_F(EngineTest, ActivationIsHierarchical) {
    SceneObject& parent = CreateObject("parent");
    SceneObject& child = CreateObject("child", &parent.transform());
    parent.SetActive(false);
    // The inactive parent holds back OnCreate, so the label is already in place when the hook
    // reports it. On an active object the event would read "r.OnCreate".
    child.Add<Recorder>().label = "c";
    EXPECT_TRUE(Take().empty());  // nothing runs on an inactive object
    engine.Frame();
    EXPECT_TRUE(Take().empty());

    parent.SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnCreate", "c.OnActivate"}));
    engine.Frame();
    EXPECT_EQ(Take().front(), "c.OnFirstFrame");

    // The child runs only while its own flag and its parent's are both set. After child off,
    // parent off, child on, the parent's flag still blocks it, so OnActivate waits for the parent.
    child.SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnDeactivate"}));
    parent.SetActive(false);
    child.SetActive(true);  // still inactive through the parent
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child.IsActiveInTree());
    parent.SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnActivate"}));  // OnCreate and Start only once
}

TEST_F(EngineTest, TemplateHooksRunAfterTheWholeHierarchyIsBuilt) {
    // Runs inside Instantiate, and hooks wait until it returns. That is why labels assigned after
    // Add already appear in OnCreate. Hooks then go object by object, root before part.
    const Template& t = Templates::Register("Thing", [](SceneObject& root) {
        root.Add<Recorder>().label = "root";
        auto& child = CreateObject("part", &root.transform());
        child.Add<Recorder>().label = "part";
        g_events.push_back("built");
    });
    SceneObject& o = Instantiate(t, Vector3(1, 2, 3));
    EXPECT_EQ(Take(), (std::vector<std::string>{"built", "root.OnCreate", "root.OnActivate", "part.OnCreate", "part.OnActivate"}));
    EXPECT_EQ(o.transform().FindChild("part")->Position(), Vector3(1, 2, 3));
    EXPECT_EQ(Templates::Find("Thing"), &t);
    EXPECT_EQ(Templates::Find("Nothing"), nullptr);
}

TEST_F(EngineTest, FindsByTagAndTypeHonourActivity) {
    SceneObject& a = CreateObject("a");
    a.SetTag("Fruit");
    a.Add<Recorder>();
    SceneObject& b = CreateObject("b");
    b.SetTag("Fruit");
    b.SetActive(false);
    std::vector<SceneObject*> found;
    FindAllByTag("Fruit", found);
    EXPECT_EQ(found, std::vector<SceneObject*>{&a});
    a.SetActive(false);
    EXPECT_EQ(FindByTag("Fruit"), nullptr);
    EXPECT_EQ(FindFirst<Recorder>(), nullptr);
    EXPECT_NE(FindFirst<Recorder>(true), nullptr);
}

TEST_F(EngineTest, RefReadsEmptyAfterDestroyAndThrowsOnUse) {
    SceneObject& o = CreateObject("target");
    Recorder& r = o.Add<Recorder>();
    Ref<Recorder> ref(r);
    Ref<SceneObject> objRef(o);
    Destroy(o);
    EXPECT_TRUE(ref);  // destruction waits for the end of the frame
    engine.Frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    // Get reports a missing target as null, while -> and * throw. A Ref that was never set acts
    // like one whose target is gone.
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_THROW(ref->label = "x", MissingReferenceException);
    Ref<Recorder> never;
    EXPECT_THROW(*never, MissingReferenceException);
}

namespace {
class Thrower : public Component {
public:
    Ref<Recorder> target;
    int updates = 0;
protected:
    void OnFrame() override {
        // Counted before the access that can throw, so updates counts calls and "after" events
        // count the calls that got through.
        ++updates;
        target->label = "touched";  // throws once the target is gone
        g_events.push_back("after");
    }
};
}  // namespace

TEST_F(EngineTest, HookExceptionIsLoggedAndOnlyThatCallIsLost) {
    std::vector<std::string> logged;
    // The sink refers to a local vector and has to be removed before that vector goes out of
    // scope. ASSERT lines come after the removal, since their early return would leave the sink
    // installed.
    Log::SetSink([&](Log::Level, std::string_view line) { logged.emplace_back(line); });
    SceneObject& victim = CreateObject("victim");
    Recorder& r = victim.Add<Recorder>();
    auto& thrower = CreateObject("thrower").Add<Thrower>();
    thrower.target = r;
    // The victim lives until the end of the first frame, so the first OnFrame still reaches it and
    // Take drops the resulting "after". The next three frames throw, which gives 1 + 3 = 4
    // updates.
    Destroy(victim);
    engine.Frame();
    Take();
    engine.RunFrames(3);
    Log::SetSink({});
    EXPECT_EQ(thrower.updates, 4);  // still called every frame
    EXPECT_TRUE(Take().empty());    // but never got past the missing reference
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.front().find("thrower.OnFrame"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Routines and delayed calls

namespace {
// Its coroutines keep the component pointer and their reference arguments while suspended, so the
// component and those variables must outlive them.
class Ticker : public Component {
public:
    std::vector<double> wakes;
    Routine EveryHalfSecond(int times) {
        for (int i = 0; i < times; ++i) {
            co_await Wait::Seconds(0.5f);
            wakes.push_back(Time::RealSeconds());
        }
    }
    Routine Child(int& steps) {
        co_await Wait::NextFrame();
        ++steps;
        co_await Wait::NextFrame();
        ++steps;
    }
    Routine Parent(int& steps, bool& done) {
        co_await Child(steps);
        done = true;
    }
    Routine Failing() {
        co_await Wait::NextFrame();
        throw std::runtime_error("boom");
    }
};
}  // namespace

class RoutineTimeScale : public ::testing::TestWithParam<float> {};

TEST_P(RoutineTimeScale, GameTimeWaitsFollowTheScale) {
    Engine engine;
    const float scale = GetParam();
    auto& t = CreateObject("t").Add<Ticker>();
    Time::SetScale(scale);
    t.StartRoutine(t.EveryHalfSecond(2));
    // Long enough for the slowest moving case: at scale 0.5 the two waits end at 1 s and 2 s of
    // real time. At scale 0 game time stands still and neither ends.
    engine.RunFrames(60 * 3);  // 3 s of real time
    if (scale == 0) {
        EXPECT_TRUE(t.wakes.empty());
    } else {
        ASSERT_EQ(t.wakes.size(), 2u);
        // A wait ends on a frame boundary, so it can be up to one frame late. The second wait
        // starts at the first wake-up and adds its own delay, hence two frames of tolerance.
        EXPECT_NEAR(t.wakes[0], 0.5 / scale, 1.0 / 60 + 1e-6);
        EXPECT_NEAR(t.wakes[1], 1.0 / scale, 2.0 / 60 + 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineTimeScale, ::testing::Values(0.0f, 0.5f, 1.0f));

TEST_F(EngineTest, RealSecondsIgnoreTimeScale) {
    auto& t = CreateObject("t").Add<Ticker>();
    Time::SetScale(0);
    bool woke = false;
    // The flag is a parameter because parameters are kept in the coroutine's own frame; a capture
    // would live in the lambda object, which would then have to outlive the routine.
    auto r = [](bool& flag) -> Routine {
        co_await Wait::RealSeconds(0.25f);
        flag = true;
    };
    t.StartRoutine(r(woke));
    // 0.25 s is 15 frames: 14 (0.233 s) fall short and 16 (0.267 s) are past it. Frame 15 is not
    // checked, as rounding could decide it.
    engine.RunFrames(14);
    EXPECT_FALSE(woke);
    engine.RunFrames(2);
    EXPECT_TRUE(woke);
}

TEST_F(EngineTest, AwaitedRoutineRunsAsChild) {
    auto& t = CreateObject("t").Add<Ticker>();
    int steps = 0;
    bool done = false;
    t.StartRoutine(t.Parent(steps, done));
    EXPECT_EQ(steps, 0);
    engine.Frame();
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(done);
    engine.Frame();
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(done);  // the parent goes on in the frame its child ended
}

TEST_F(EngineTest, RoutinesStopOnDeactivationAndStopAll) {
    SceneObject& o = CreateObject("t");
    auto& t = o.Add<Ticker>();
    t.StartRoutine(t.EveryHalfSecond(10));
    engine.RunFrames(40);
    EXPECT_EQ(t.wakes.size(), 1u);
    // At 40 frames (0.667 s) only the 0.5 s wake-up has happened. Deactivation ends the routine
    // instead of pausing it; had it gone on, the 120 frames below would add about four wake-ups.
    o.SetActive(false);
    o.SetActive(true);
    engine.RunFrames(120);
    EXPECT_EQ(t.wakes.size(), 1u);

    int steps = 0;
    bool done = false;
    t.StartRoutine(t.Parent(steps, done));
    // The parent is waiting on its child here, and the child has to stop with it or steps would
    // grow.
    t.StopAllRoutines();
    engine.RunFrames(5);
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(done);
}

TEST_F(EngineTest, FailingRoutineIsLoggedAndEnds) {
    std::vector<std::string> logged;
    Log::SetSink([&](Log::Level, std::string_view line) { logged.emplace_back(line); });
    auto& t = CreateObject("t").Add<Ticker>();
    t.StartRoutine(t.Failing());
    // The first frame makes the routine throw; the other two show that it is not resumed, as
    // another log line would fail the size check.
    engine.RunFrames(3);
    Log::SetSink({});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("boom"), std::string::npos);
}

TEST_F(EngineTest, EndOfFrameWaitsFinishInTheSameFrame) {
    auto& t = CreateObject("t").Add<Ticker>();
    long long frameSeen = -1;
    bool endStage = false;
    auto r = [](long long& f, bool& e) -> Routine {
        co_await Wait::EndOfFrame();
        f = Time::FrameNumber();
        e = Time::InEndOfFrame();
    };
    // Brings the frame number to 1, so the 2 expected below shows that the wait ended in the
    // following frame and not at once.
    engine.Frame();
    t.StartRoutine(r(frameSeen, endStage));
    engine.Frame();
    EXPECT_EQ(frameSeen, 2);  // started between frames: finishes in the next end-of-frame stage
    EXPECT_TRUE(endStage);
}

TEST_F(EngineTest, DelayedAndRepeatingCallsRunOnGameTimeAndCancel) {
    auto& t = CreateObject("t").Add<Ticker>();
    int once = 0, repeated = 0;
    t.CallLater([&] { ++once; }, 0.5f);
    const CallId rep = t.CallRepeating([&] { ++repeated; }, 0.33f, 0.33f);
    engine.RunFrames(29);  // 0.483 s
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeated, 1);
    // 31 frames are 0.517 s: past the single call at 0.5 s, but short of the second repeat at 0.66
    // s.
    engine.RunFrames(2);
    EXPECT_EQ(once, 1);
    Time::SetScale(0);
    // Two real seconds pass without moving game time, so the repeat keeps its remaining wait and
    // goes on from there at scale 1.
    engine.RunFrames(120);
    EXPECT_EQ(repeated, 1);
    Time::SetScale(1);
    engine.RunFrames(60);  // up to 1.517 s of game time: calls at 0.66, 0.99, 1.32
    EXPECT_EQ(repeated, 4);
    t.CancelCall(rep);
    engine.RunFrames(60);
    EXPECT_EQ(repeated, 4);
    EXPECT_EQ(once, 1);
    t.CallLater([&] { ++once; }, 0.1f);
    t.CancelAllCalls();
    EXPECT_FALSE(t.HasPendingCalls());
    engine.RunFrames(30);
    EXPECT_EQ(once, 1);
}

TEST_F(EngineTest, DestroyAfterDelay) {
    SceneObject& o = CreateObject("o");
    Ref<SceneObject> ref(o);
    Destroy(o, 0.5f);
    engine.RunFrames(29);
    EXPECT_TRUE(ref);
    engine.RunFrames(2);
    EXPECT_FALSE(ref);
}

// ---------------------------------------------------------------------------------------
// Scenes

namespace {
struct SceneTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        // The order of these calls gives the build indices, 0 for First and 1 for Second, which
        // LoadScene(1) relies on. The label goes through Add to the constructor, so OnCreate
        // already reports it.
        Scenes::AddToBuildList("First", [](Scene& s) { s.CreateObject("first-object").Add<Recorder>("first"); });
        Scenes::AddToBuildList("Second", [](Scene& s) { s.CreateObject("second-object").Add<Recorder>("second"); });
    }
};
}  // namespace

TEST_F(SceneTest, LoadReplacesSceneAndKeepsKeptObjects) {
    Scenes::LoadScene("First");
    engine.Frame();
    EXPECT_EQ(Scenes::Active().name(), "First");
    SceneObject& kept = CreateObject("kept");
    KeepAcrossScenes(kept);
    Ref<SceneObject> keptRef(kept);
    int loadedCalls = 0;
    Scenes::OnLoaded([&](Scene& s, LoadMode) {
        ++loadedCalls;
        EXPECT_EQ(s.name(), "Second");
    });
    Take();
    Scenes::LoadScene(1);
    engine.Frame();
    const auto events = Take();
    // The old scene is torn down before the new one is built, and before it gets another frame
    // hook, which would otherwise take index 0.
    EXPECT_EQ(events[0], "first.OnDeactivate");
    EXPECT_EQ(events[1], "first.OnDestroyed");
    EXPECT_EQ(events[2], "second.OnCreate");
    EXPECT_EQ(loadedCalls, 1);
    EXPECT_TRUE(keptRef);
    EXPECT_EQ(Scenes::Active().buildIndex(), 1);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
    auto op = Scenes::LoadInBackground("Second");
    ASSERT_TRUE(op);
    op->holdActivation = true;
    float last = 0;
    for (int i = 0; i < 30; ++i) {
        engine.Frame();
        EXPECT_GE(op->progress(), last);
        last = op->progress();
    }
    // While held, loading stops at 0.9 and the scene's objects do not exist yet. Clearing the flag
    // lets a single frame complete it.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(FindFirst<Recorder>(), nullptr);
    op->holdActivation = false;
    engine.Frame();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(Scenes::Active().name(), "Second");
}

TEST_F(SceneTest, AdditiveLoadKeepsTheActiveScene) {
    Scenes::LoadScene("First");
    engine.Frame();
    Scenes::LoadScene("Second", LoadMode::Additive);
    engine.Frame();
    EXPECT_EQ(Scenes::Active().name(), "First");
    EXPECT_EQ(engine.loadedScenes().size(), 2u);
    EXPECT_EQ(FindAll<Recorder>().size(), 2u);
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndIgnored) {
    std::vector<std::string> logged;
    Log::SetSink([&](Log::Level, std::string_view line) { logged.emplace_back(line); });
    Scenes::LoadScene("Nowhere");
    EXPECT_EQ(Scenes::LoadInBackground(7), nullptr);
    // Removed before the frame runs, so both lines have to come from the requests themselves.
    Log::SetSink({});
    engine.Frame();
    EXPECT_EQ(logged.size(), 2u);
}
