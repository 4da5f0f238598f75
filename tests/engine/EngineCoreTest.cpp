#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

class Recorder : public Component {
public:
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    std::string label;
protected:
    void Awake() override { g_events.push_back(label + ".Awake"); }
    void OnEnable() override { g_events.push_back(label + ".OnEnable"); }
    void Start() override { g_events.push_back(label + ".Start"); }
    void Update() override { g_events.push_back(label + ".Update"); }
    void LateUpdate() override { g_events.push_back(label + ".LateUpdate"); }
    void FixedUpdate() override { g_events.push_back(label + ".FixedUpdate"); }
    void OnDisable() override { g_events.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(label + ".OnDestroy"); }
};

// Creates a Recorder-carrying object from inside its own Update, once.
class Spawner : public Component {
public:
    bool spawned = false;
protected:
    void Update() override {
        if (spawned) return;
        spawned = true;
        auto& o = CreateObject("child");
        o.AddComponent<Recorder>("late");
    }
};

struct EngineTest : ::testing::Test {
    Engine engine;
    void SetUp() override { g_events.clear(); }
    std::vector<std::string> Take() { return std::exchange(g_events, {}); }
};

}  // namespace

TEST_F(EngineTest, HooksRunInLifecycleOrder) {
    SceneObject& o = CreateObject("a");
    o.AddComponent<Recorder>();
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    engine.Frame();  // 1/60 s: no fixed step yet (0.02 s)
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));
    Destroy(o);
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.FixedUpdate", "r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
    engine.Frame();
    EXPECT_TRUE(Take().empty());
}

TEST_F(EngineTest, ObjectCreatedMidFrameStartsNextFrame) {
    CreateObject("spawner").AddComponent<Spawner>();
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    engine.Frame();
    const auto events = Take();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "late.Start");  // before its first Update, and no FixedUpdate before Start
    EXPECT_EQ(events[1], "late.Update");
}

TEST_F(EngineTest, ActivationIsHierarchical) {
    SceneObject& parent = CreateObject("parent");
    SceneObject& child = CreateObject("child", &parent.transform());
    parent.SetActive(false);
    child.AddComponent<Recorder>().label = "c";
    EXPECT_TRUE(Take().empty());  // nothing runs on an inactive object
    engine.Frame();
    EXPECT_TRUE(Take().empty());

    parent.SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    engine.Frame();
    EXPECT_EQ(Take().front(), "c.Start");

    child.SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnDisable"}));
    parent.SetActive(false);
    child.SetActive(true);  // still inactive through the parent
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnEnable"}));  // Awake and Start only once
}

TEST_F(EngineTest, TemplateHooksRunAfterTheWholeHierarchyIsBuilt) {
    const Template& t = Templates::Register("Thing", [](SceneObject& root) {
        root.AddComponent<Recorder>().label = "root";
        auto& child = CreateObject("part", &root.transform());
        child.AddComponent<Recorder>().label = "part";
        g_events.push_back("built");
    });
    SceneObject& o = Instantiate(t, Vector3(1, 2, 3));
    EXPECT_EQ(Take(), (std::vector<std::string>{"built", "root.Awake", "root.OnEnable", "part.Awake", "part.OnEnable"}));
    EXPECT_EQ(o.transform().Find("part")->position(), Vector3(1, 2, 3));
    EXPECT_EQ(Templates::Find("Thing"), &t);
    EXPECT_EQ(Templates::Find("Nothing"), nullptr);
}

TEST_F(EngineTest, FindsByTagAndTypeHonourActivity) {
    SceneObject& a = CreateObject("a");
    a.SetTag("Fruit");
    a.AddComponent<Recorder>();
    SceneObject& b = CreateObject("b");
    b.SetTag("Fruit");
    b.SetActive(false);
    std::vector<SceneObject*> found;
    FindObjectsWithTag("Fruit", found);
    EXPECT_EQ(found, std::vector<SceneObject*>{&a});
    a.SetActive(false);
    EXPECT_EQ(FindWithTag("Fruit"), nullptr);
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(FindObjectOfType<Recorder>(true), nullptr);
}

TEST_F(EngineTest, RefReadsEmptyAfterDestroyAndThrowsOnUse) {
    SceneObject& o = CreateObject("target");
    Recorder& r = o.AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Ref<SceneObject> objRef(o);
    Destroy(o);
    EXPECT_TRUE(ref);  // destruction waits for the end of the frame
    engine.Frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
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
    void Update() override {
        ++updates;
        target->label = "touched";  // throws once the target is gone
        g_events.push_back("after");
    }
};
}  // namespace

TEST_F(EngineTest, HookExceptionIsLoggedAndOnlyThatCallIsLost) {
    std::vector<std::string> logged;
    Log::SetSink([&](Log::Level, std::string_view line) { logged.emplace_back(line); });
    SceneObject& victim = CreateObject("victim");
    Recorder& r = victim.AddComponent<Recorder>();
    auto& thrower = CreateObject("thrower").AddComponent<Thrower>();
    thrower.target = r;
    Destroy(victim);
    engine.Frame();
    Take();
    engine.RunFrames(3);
    Log::SetSink({});
    EXPECT_EQ(thrower.updates, 4);  // still called every frame
    EXPECT_TRUE(Take().empty());    // but never got past the missing reference
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.front().find("thrower.Update"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Routines and delayed calls

namespace {
class Ticker : public Component {
public:
    std::vector<double> wakes;
    Routine EveryHalfSecond(int times) {
        for (int i = 0; i < times; ++i) {
            co_await Wait::Seconds(0.5f);
            wakes.push_back(Time::RealTimeSinceStartup());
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
    auto& t = CreateObject("t").AddComponent<Ticker>();
    Time::SetTimeScale(scale);
    t.StartRoutine(t.EveryHalfSecond(2));
    engine.RunFrames(60 * 3);  // 3 s of real time
    if (scale == 0) {
        EXPECT_TRUE(t.wakes.empty());
    } else {
        ASSERT_EQ(t.wakes.size(), 2u);
        EXPECT_NEAR(t.wakes[0], 0.5 / scale, 1.0 / 60 + 1e-6);
        EXPECT_NEAR(t.wakes[1], 1.0 / scale, 2.0 / 60 + 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineTimeScale, ::testing::Values(0.0f, 0.5f, 1.0f));

TEST_F(EngineTest, RealSecondsIgnoreTimeScale) {
    auto& t = CreateObject("t").AddComponent<Ticker>();
    Time::SetTimeScale(0);
    bool woke = false;
    auto r = [](bool& flag) -> Routine {
        co_await Wait::RealSeconds(0.25f);
        flag = true;
    };
    t.StartRoutine(r(woke));
    engine.RunFrames(14);
    EXPECT_FALSE(woke);
    engine.RunFrames(2);
    EXPECT_TRUE(woke);
}

TEST_F(EngineTest, AwaitedRoutineRunsAsChild) {
    auto& t = CreateObject("t").AddComponent<Ticker>();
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
    auto& t = o.AddComponent<Ticker>();
    t.StartRoutine(t.EveryHalfSecond(10));
    engine.RunFrames(40);
    EXPECT_EQ(t.wakes.size(), 1u);
    o.SetActive(false);
    o.SetActive(true);
    engine.RunFrames(120);
    EXPECT_EQ(t.wakes.size(), 1u);

    int steps = 0;
    bool done = false;
    t.StartRoutine(t.Parent(steps, done));
    t.StopAllRoutines();
    engine.RunFrames(5);
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(done);
}

TEST_F(EngineTest, FailingRoutineIsLoggedAndEnds) {
    std::vector<std::string> logged;
    Log::SetSink([&](Log::Level, std::string_view line) { logged.emplace_back(line); });
    auto& t = CreateObject("t").AddComponent<Ticker>();
    t.StartRoutine(t.Failing());
    engine.RunFrames(3);
    Log::SetSink({});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("boom"), std::string::npos);
}

TEST_F(EngineTest, EndOfFrameWaitsFinishInTheSameFrame) {
    auto& t = CreateObject("t").AddComponent<Ticker>();
    long long frameSeen = -1;
    bool endStage = false;
    auto r = [](long long& f, bool& e) -> Routine {
        co_await Wait::EndOfFrame();
        f = Time::FrameCount();
        e = Time::InEndOfFrameStage();
    };
    engine.Frame();
    t.StartRoutine(r(frameSeen, endStage));
    engine.Frame();
    EXPECT_EQ(frameSeen, 2);  // started between frames: finishes in the next end-of-frame stage
    EXPECT_TRUE(endStage);
}

TEST_F(EngineTest, DelayedAndRepeatingCallsRunOnGameTimeAndCancel) {
    auto& t = CreateObject("t").AddComponent<Ticker>();
    int once = 0, repeated = 0;
    t.Invoke([&] { ++once; }, 0.5f);
    const InvokeId rep = t.InvokeRepeating([&] { ++repeated; }, 0.33f, 0.33f);
    engine.RunFrames(29);  // 0.483 s
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeated, 1);
    engine.RunFrames(2);
    EXPECT_EQ(once, 1);
    Time::SetTimeScale(0);
    engine.RunFrames(120);
    EXPECT_EQ(repeated, 1);
    Time::SetTimeScale(1);
    engine.RunFrames(60);  // up to 1.517 s of game time: calls at 0.66, 0.99, 1.32
    EXPECT_EQ(repeated, 4);
    t.CancelInvoke(rep);
    engine.RunFrames(60);
    EXPECT_EQ(repeated, 4);
    EXPECT_EQ(once, 1);
    t.Invoke([&] { ++once; }, 0.1f);
    t.CancelAllInvokes();
    EXPECT_FALSE(t.IsInvoking());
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
        SceneManager::AddToBuildList("First", [](Scene& s) { s.CreateObject("first-object").AddComponent<Recorder>("first"); });
        SceneManager::AddToBuildList("Second", [](Scene& s) { s.CreateObject("second-object").AddComponent<Recorder>("second"); });
    }
};
}  // namespace

TEST_F(SceneTest, LoadReplacesSceneAndKeepsKeptObjects) {
    SceneManager::LoadScene("First");
    engine.Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    SceneObject& kept = CreateObject("kept");
    DontDestroyOnLoad(kept);
    Ref<SceneObject> keptRef(kept);
    int loadedCalls = 0;
    SceneManager::AddSceneLoadedListener([&](Scene& s, LoadSceneMode) {
        ++loadedCalls;
        EXPECT_EQ(s.name(), "Second");
    });
    Take();
    SceneManager::LoadScene(1);
    engine.Frame();
    const auto events = Take();
    EXPECT_EQ(events[0], "first.OnDisable");
    EXPECT_EQ(events[1], "first.OnDestroy");
    EXPECT_EQ(events[2], "second.Awake");
    EXPECT_EQ(loadedCalls, 1);
    EXPECT_TRUE(keptRef);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
    auto op = SceneManager::LoadSceneAsync("Second");
    ASSERT_TRUE(op);
    op->allowSceneActivation = false;
    float last = 0;
    for (int i = 0; i < 30; ++i) {
        engine.Frame();
        EXPECT_GE(op->progress(), last);
        last = op->progress();
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    op->allowSceneActivation = true;
    engine.Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
}

TEST_F(SceneTest, AdditiveLoadKeepsTheActiveScene) {
    SceneManager::LoadScene("First");
    engine.Frame();
    SceneManager::LoadScene("Second", LoadSceneMode::Additive);
    engine.Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    EXPECT_EQ(engine.loadedScenes().size(), 2u);
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 2u);
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndIgnored) {
    std::vector<std::string> logged;
    Log::SetSink([&](Log::Level, std::string_view line) { logged.emplace_back(line); });
    SceneManager::LoadScene("Nowhere");
    EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
    Log::SetSink({});
    engine.Frame();
    EXPECT_EQ(logged.size(), 2u);
}
