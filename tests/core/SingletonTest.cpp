/*
 * Exercises three singleton base classes, ZvSingleton, Singleton and TSingleton, against a live
 * engine: which object Instance() returns, which scene holds it, what is logged and when null
 * comes back. SetUp routes the log into m_log and then builds a fresh engine; a test acts and
 * compares what TakeLog() hands over, which leaves the log empty for the next step. After a
 * Destroy or a scene change the tests run a Frame() before they look at the outcome. The static
 * flags of the singleton classes outlive an engine, so one test swaps engines within its body.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "core/TSingleton.h"
#include "core/ZvSingleton.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scenes.h"

// Named namespace: the type names appear in the log texts and object names.
namespace singleton_test {

// Adds nothing to its base. kCreated and kQuitting spell out its qualified name, so renaming the
// class or its namespace means changing those texts too.
class Fader : public ZvSingleton<Fader> {};

// Reads its own Instance() while waking up, as set-up code often does.
class SelfReader : public ZvSingleton<SelfReader> {
public:
    SelfReader* seenInAwake = nullptr;

protected:
    void OnCreate() override {
        ZvSingleton::OnCreate();
        seenInAwake = Instance();
    }
};

class Store : public Singleton<Store> {};

class Sounds : public TSingleton<Sounds> {
public:
    int starts = 0;

protected:
    void OnFirstFrame() override { ++starts; }
};

}  // namespace singleton_test

namespace {

using singleton_test::Fader;
using singleton_test::SelfReader;
using singleton_test::Sounds;
using singleton_test::Store;

// Level and text are compared together, so the right text at the wrong level still fails. The text
// is an owned copy because the sink is handed a string_view.
struct LogLine {
    engine::Log::Level level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

// googletest finds this by argument-dependent look-up and uses it to show a mismatch as level
// number and text.
void PrintTo(const LogLine& line, std::ostream* os) { *os << static_cast<int>(line.level) << " " << line.text; }

constexpr const char* kCreated =
    "[Singleton] An instance of singleton_test::Fader is needed in the scene, so "
    "'singleton_test::Fader(Singleton)' was created and is kept across scene loads.";
constexpr const char* kQuitting =
    "[Singleton] Instance 'singleton_test::Fader' already destroyed on application quit. Won't create again - "
    "returning null.";
constexpr const char* kSeveral =
    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
    "scene might fix it.";

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the engine exists, so lines logged while it starts are caught as well. The
        // lambda holds this, hence TearDown has to replace the sink before the fixture goes.
        engine::Log::SetSink([this](engine::Log::Level level, std::string_view line) { m_log.push_back({level, std::string(line)}); });
        m_engine = std::make_unique<engine::Engine>();
    }
    void TearDown() override {
        // The engine goes first, while the sink and m_log still work. Left to the destructor it
        // would outlive m_log, which is declared later and so destroyed earlier, and a line logged
        // on shutdown would reach a dead vector.
        m_engine.reset();
        engine::Log::SetSink({});
    }

    std::vector<LogLine> TakeLog() { return std::exchange(m_log, {}); }

    // A scene to switch to, so that tests can see what survives a scene load.
    void LoadOtherScene() {
        engine::Scenes::AddToBuildList("Other", [](engine::Scene&) {});
        engine::Scenes::LoadScene("Other");
        m_engine->Frame();
    }

    std::unique_ptr<engine::Engine> m_engine;
    std::vector<LogLine> m_log;
};

TEST_F(SingletonTest, ZvSingletonCreatesOneKeptInstanceAndLogsOnlyThen) {
    Fader* fader = Fader::Instance();
    ASSERT_NE(nullptr, fader);
    EXPECT_EQ("singleton_test::Fader(Singleton)", fader->sceneObject().name());
    // The kept scene is not the one LoadOtherScene() replaces, which is why the same pointer comes
    // back after the load below.
    EXPECT_EQ(m_engine->keptScene(), fader->sceneObject().scene());
    EXPECT_TRUE(Fader::bInstalled);
    EXPECT_EQ(TakeLog(), (std::vector<LogLine>{{engine::Log::Level::Info, kCreated}}));

    EXPECT_EQ(fader, Fader::Instance());
    LoadOtherScene();
    EXPECT_EQ(fader, Fader::Instance());
    EXPECT_EQ(1u, engine::FindAll<Fader>().size());
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(SingletonTest, ZvSingletonAwakeThatReadsInstanceGetsTheNewInstance) {
    // Its OnCreate runs once the type's lock is let go; inside the lock it would wait for ever.
    SelfReader* reader = SelfReader::Instance();
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(reader, reader->seenInAwake);
    EXPECT_EQ(1u, engine::FindAll<SelfReader>().size());
}

TEST_F(SingletonTest, ZvSingletonTakesTheInstanceOfTheScene) {
    engine::SceneObject& object = engine::CreateObject("Overlay");
    Fader& placed = object.Add<Fader>();

    EXPECT_EQ(&placed, Fader::Instance());
    EXPECT_EQ(TakeLog(), (std::vector<LogLine>{{engine::Log::Level::Info, "[Singleton] Using instance already created: Overlay"}}));
    EXPECT_EQ(&m_engine->activeScene(), object.scene()) << "a found instance stays in its scene";
}

TEST_F(SingletonTest, ZvSingletonReportsSeveralInstancesAndReturnsTheFirst) {
    Fader& first = engine::CreateObject("First").Add<Fader>();
    engine::CreateObject("Second").Add<Fader>();
    // Drops whatever the set-up logged, so the comparison below sees the lines of Instance()
    // alone.
    TakeLog();

    EXPECT_EQ(&first, Fader::Instance());
    EXPECT_EQ(TakeLog(), (std::vector<LogLine>{{engine::Log::Level::Error, kSeveral}}));
    // The call that reports the surplus returns the first instance without marking the type as
    // installed; the next call does that.
    EXPECT_FALSE(Fader::bInstalled);
    // From then on the first is the instance, without further complaint.
    EXPECT_EQ(&first, Fader::Instance());
    EXPECT_TRUE(Fader::bInstalled);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(SingletonTest, ZvSingletonReturnsNullAfterItsInstanceWasDestroyed) {
    Fader* fader = Fader::Instance();
    ASSERT_NE(nullptr, fader);
    engine::Destroy(fader->sceneObject());
    m_engine->Frame();
    TakeLog();

    EXPECT_TRUE(Fader::applicationIsQuitting);
    EXPECT_EQ(nullptr, Fader::Instance());
    // The warning is repeated per call: two calls, two equal lines.
    EXPECT_EQ(nullptr, Fader::Instance());
    EXPECT_EQ(TakeLog(), (std::vector<LogLine>{{engine::Log::Level::Warning, kQuitting},
                                               {engine::Log::Level::Warning, kQuitting}}));
    EXPECT_TRUE(engine::FindAll<Fader>(true).empty()) << "nothing is created again";
}

TEST_F(SingletonTest, ZvSingletonFoundInASceneGoesWithThatScene) {
    engine::CreateObject("Overlay").Add<Fader>();
    ASSERT_NE(nullptr, Fader::Instance());
    LoadOtherScene();
    // The overlay was in the replaced scene, unlike a created instance, and Instance() gives null
    // afterwards instead of making a new one.
    EXPECT_EQ(nullptr, Fader::Instance());
}

TEST_F(SingletonTest, SingletonIsSilentAndNamesItsObjectTheOtherWay) {
    Store* store = Store::Instance();
    ASSERT_NE(nullptr, store);
    EXPECT_EQ("(singleton) singleton_test::Store", store->sceneObject().name());
    EXPECT_EQ(m_engine->keptScene(), store->sceneObject().scene());
    EXPECT_EQ(store, Store::Instance());

    engine::Destroy(store->sceneObject());
    m_engine->Frame();
    EXPECT_EQ(nullptr, Store::Instance());
    EXPECT_TRUE(TakeLog().empty());
}

// Tests run many engines in one process: the quitting flag set while one engine shut down must not
// keep the next one from getting its instance, even when the new engine sits at the same address.
TEST_F(SingletonTest, ANewEngineStartsTheClassStateAfresh) {
    ASSERT_NE(nullptr, Fader::Instance());
    ASSERT_NE(nullptr, Store::Instance());
    // Set by hand, so that the false expected below has to come from the fresh start under the new
    // engine.
    Fader::bInitializedData = true;
    m_engine.reset();
    // No Destroy() was called: shutting the engine down is enough to set the flags.
    EXPECT_TRUE(Fader::applicationIsQuitting);
    EXPECT_TRUE(Store::applicationIsQuitting);

    m_engine = std::make_unique<engine::Engine>();
    TakeLog();
    Fader* fader = Fader::Instance();
    ASSERT_NE(nullptr, fader);
    EXPECT_FALSE(Fader::applicationIsQuitting);
    EXPECT_FALSE(Fader::bInitializedData);
    EXPECT_EQ(TakeLog(), (std::vector<LogLine>{{engine::Log::Level::Info, kCreated}}));
    EXPECT_NE(nullptr, Store::Instance());
}

TEST_F(SingletonTest, TSingletonKeepsTheFirstAndDestroysLaterOnes) {
    engine::SceneObject& firstObject = engine::CreateObject("SoundManager");
    Sounds& first = firstObject.Add<Sounds>();
    engine::SceneObject& secondObject = engine::CreateObject("SoundManager (2)");
    secondObject.Add<Sounds>();
    // A Ref can still be tested after its object is gone, which a plain reference cannot.
    engine::Ref<engine::SceneObject> second(secondObject);

    EXPECT_EQ(&first, Sounds::Instance());
    EXPECT_EQ(m_engine->keptScene(), firstObject.scene());
    m_engine->Frame();
    EXPECT_FALSE(second) << "the duplicate's object is destroyed";
    EXPECT_EQ(1, first.starts);
    EXPECT_TRUE(TakeLog().empty());

    engine::Destroy(firstObject);
    m_engine->Frame();
    EXPECT_EQ(nullptr, Sounds::Instance()) << "it never creates";
}

TEST_F(SingletonTest, TSingletonThatMayBeDestroyedStaysInItsScene) {
    engine::SceneObject* object = nullptr;
    {
        // The engine holds the hooks back, like a scene builder setting fields before creation.
        engine::Engine::ConstructionScope scope(*m_engine);
        object = &engine::CreateObject("SoundManager");
        // The flag has to be in place before the held-back hooks run, since it decides whether the
        // object stays in its scene or moves to the kept one.
        object->Add<Sounds>().m_IsNeedDestroy = true;
    }
    ASSERT_NE(nullptr, Sounds::Instance());
    EXPECT_EQ(&m_engine->activeScene(), object->scene());
    LoadOtherScene();
    EXPECT_EQ(nullptr, Sounds::Instance());
}

TEST_F(SingletonTest, TSingletonFoundBeforeItWakesKeepsItself) {
    Sounds* found = nullptr;
    engine::Ref<engine::SceneObject> object;
    {
        engine::Engine::ConstructionScope scope(*m_engine);
        object.Reset(&engine::CreateObject("SoundManager"));
        object->Add<Sounds>();
        // Asked for while the hooks are still held back, so the component is known as the instance
        // before its own OnCreate runs.
        found = Sounds::Instance();
    }
    ASSERT_NE(nullptr, found);
    m_engine->Frame();
    EXPECT_TRUE(object) << "its own OnCreate must not take it for a duplicate";
    EXPECT_EQ(found, Sounds::Instance());
    EXPECT_EQ(1, found->starts);
}

}  // namespace
