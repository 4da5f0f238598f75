/*
 * Drives the remote-configuration path inside one process, with a scripted cloud in place of the
 * network. A test puts values into the cloud's remote map, runs frames until the manager has
 * fetched, and ends that fetch with a chosen status; one more frame lets the result reach the
 * facade's static settings and the stored preferences. The statics, the preferences, the log sink
 * and the installed cloud are shared by the process, so the fixture resets them around each test.
 * Log lines serve as evidence where no state changes. The last test checks the text cleaning used
 * for logging by itself.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "engine/platform/CloudServices.h"
#include "services/GCirrManager.h"
#include "services/HMessaging.h"
#include "services/HRemoteCfg.h"
#include "services/ZvAdsHandler.h"

namespace {

using engine::cloud::FailureReason;
using engine::cloud::FetchStatus;
using engine::cloud::Value;

// A cloud whose fetch ends when the test says so, with the values the test gives.
class ScriptedCloud final : public engine::cloud::CloudService {
public:
    // Handed back by CheckDependencies; the tests leave it at 0.
    int dependencies = 0;
    // Values move from remote to active only through Activate, as in a real fetch-then-activate
    // service, so a test can fill remote early without any effect.
    std::map<std::string, Value> defaults, remote, active;
    engine::cloud::FetchInfo info;
    // Set by Fetch and consumed by Finish; empty until the manager has asked for a fetch.
    std::function<void(const engine::cloud::FetchTask&)> pending;
    std::function<void(const engine::cloud::Message&)> messageListener;
    int fetches = 0;
    std::vector<std::string> subscribed;

    // Needs a fetch in progress, as calling an empty std::function throws. The info is written
    // before the callback runs so that the callback can read it. Every status other than Success
    // marks the task as faulted, Pending included.
    void Finish(FetchStatus status, FailureReason reason = FailureReason::Unknown) {
        info.lastFetchStatus = status;
        info.lastFailureReason = reason;
        engine::cloud::FetchTask task;
        (status == FetchStatus::Success ? task.completed : task.faulted) = true;
        // Moved out before the call, so a callback that starts another fetch can store its own
        // completion here.
        auto done = std::move(pending);
        done(task);
    }

    int CheckDependencies() override { return dependencies; }
    void FixDependencies(std::function<void()> done) override { done(); }
    void SetDefaults(const std::map<std::string, Value>& d) override { defaults = d; }
    void Fetch(int, std::function<void(const engine::cloud::FetchTask&)> done) override {
        ++fetches;
        pending = std::move(done);
    }
    engine::cloud::FetchInfo Info() const override { return info; }
    bool Activate() override {
        active = remote;
        return true;
    }
    // Activated values win over defaults. With a default of 60 and a remote 30, this gives 60
    // before Activate and 30 after it.
    std::optional<Value> Get(const std::string& key) const override {
        if (auto a = active.find(key); a != active.end()) return a->second;
        if (auto d = defaults.find(key); d != defaults.end()) return d->second;
        return std::nullopt;
    }
    std::vector<std::string> Keys() const override { return {}; }
    void SetTokenListener(std::function<void(const std::string&)>) override {}
    void SetMessageListener(std::function<void(const engine::cloud::Message&)> l) override { messageListener = std::move(l); }
    void Subscribe(const std::string& topic, std::function<void(bool, const std::string&)> done) override {
        subscribed.push_back(topic);
        // Answers within the call, so a subscription is complete as soon as it is requested.
        done(true, "");
    }
    void Unsubscribe(const std::string&) override {}
    void Send(const engine::cloud::Message&) override {}
    void Tick() override {}
};

class RemoteConfig : public ::testing::Test {
protected:
    void SetUp() override {
        Nimbo::CirrManager::ResetForTests();
        auto owned = std::make_unique<ScriptedCloud>();
        // InstallCloud takes ownership on the next line, so this plain pointer is valid only until
        // TearDown installs nullptr.
        cloud = owned.get();
        engine::cloud::InstallCloud(std::move(owned));
        ZvAdsHandler::INTERSITIAL_COUNT = 60;
        ZvAdsHandler::SHOW_I_TYPE = ZvAdsEntity::Ads::Gorv;
        ZvAdsHandler::SHOW_RV_TYPE = ZvAdsEntity::Ads::Strelads;
        ZvAdsHandler::Zv_NO_ADS = 0;
        // Preferences outlast a single test, and a value stored by one would be read by the next.
        for (const char* key : {"ads_i_time", "ads_i", "ads_rv", "ads_no_ads"}) engine::Preferences::Delete(key);
        // The sink may be called from other threads, hence the lock around the shared list.
        engine::Log::SetSink([this](engine::Log::Level, std::string_view line) {
            std::lock_guard lock(logMutex);
            log.emplace_back(line);
        });
        ads = ZvAdsHandler::Instance();
        manager = &engine::CreateObject("GCirrManager").Add<GCirrManager>();
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be gone before the fixture is.
        engine::Log::SetSink({});
        engine::cloud::InstallCloud(nullptr);
        Nimbo::CirrManager::ResetForTests();
    }
    // The argument is a point in game time, not a duration; if it has already passed, no frame
    // runs.
    void RunTo(double second) {
        while (engine::Time::GameSeconds() < second) engine.Frame();
    }
    // Ends the one fetch and lets the main thread take the completion.
    void Complete(FetchStatus status, FailureReason reason = FailureReason::Unknown) {
        // The manager fetches one second after the first frame, and 1.2 is just beyond that.
        RunTo(1.2);
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(cloud->pending);
        cloud->Finish(status, reason);
        engine.Frame();
    }
    // Counts lines that contain the text, not occurrences. It takes logMutex, which is not
    // recursive, so a caller must not hold it already.
    int Lines(const std::string& part) {
        std::lock_guard lock(logMutex);
        int n = 0;
        for (const auto& l : log) n += l.find(part) != std::string::npos;
        return n;
    }

    engine::Engine engine;
    ScriptedCloud* cloud = nullptr;
    ZvAdsHandler* ads = nullptr;
    GCirrManager* manager = nullptr;
    std::mutex logMutex;
    std::vector<std::string> log;
};

TEST_F(RemoteConfig, OneFetchOneSecondAfterTheFirstFrameWithTheFacadeDefaults) {
    engine.Frame();
    EXPECT_TRUE(manager->IsInitialized());
    EXPECT_EQ(cloud->subscribed, std::vector<std::string>{"TestTopic"});
    EXPECT_EQ(cloud->defaults.at("ads_i_time"), 60);
    EXPECT_EQ(cloud->defaults.at("ads_rv"), 1);
    RunTo(0.9);
    EXPECT_EQ(cloud->fetches, 0);
    // The fetch is never finished here, so it stays pending and no second one may start in the
    // meantime.
    RunTo(5);
    EXPECT_EQ(cloud->fetches, 1);
    EXPECT_TRUE(Nimbo::HRemoteCfg::IsPending);
}

TEST_F(RemoteConfig, FetchedValuesReachTheFacadeAndTheStore) {
    // Numbers and numeric text are mixed on purpose: the text "3" must end up as the same setting
    // as the number 3.
    cloud->remote = {{"ads_i_time", 30}, {"ads_i", "3"}, {"ads_rv", 0}, {"ads_no_ads", 0}};
    Complete(FetchStatus::Success);
    EXPECT_FALSE(Nimbo::HRemoteCfg::IsPending);
    EXPECT_EQ(ZvAdsHandler::INTERSITIAL_COUNT, 30);
    EXPECT_EQ(engine::Preferences::GetInt("ads_i_time"), 30);
    EXPECT_EQ(ZvAdsHandler::SHOW_I_TYPE, ZvAdsEntity::Ads::Oslerin);
    EXPECT_EQ(ZvAdsHandler::SHOW_RV_TYPE, ZvAdsEntity::Ads::Gorv);
    EXPECT_FALSE(ads->NoInterstitial);
}

TEST_F(RemoteConfig, AFailedFetchHandsTheDefaultsOn) {
    ZvAdsHandler::SetNoAds(0);
    Complete(FetchStatus::Failure, FailureReason::Throttled);
    EXPECT_FALSE(Nimbo::HRemoteCfg::IsPending);
    EXPECT_EQ(Lines("Fetch throttled until "), 1);
    EXPECT_EQ(ZvAdsHandler::INTERSITIAL_COUNT, 60);
    EXPECT_EQ(ZvAdsHandler::SHOW_RV_TYPE, ZvAdsEntity::Ads::Strelads);
    // The completion step runs after a failure as well; that is how the defaults get handed on.
    EXPECT_EQ(Lines("OnRemoteCfgComplete"), 1);
}

TEST_F(RemoteConfig, APendingCompletionAppliesNothing) {
    cloud->remote = {{"ads_i_time", 30}};
    // The script marks this task as faulted, yet the Pending status must take precedence: nothing
    // is applied and the fetch still counts as open.
    Complete(FetchStatus::Pending);
    EXPECT_TRUE(Nimbo::HRemoteCfg::IsPending);
    EXPECT_EQ(ZvAdsHandler::INTERSITIAL_COUNT, 60);
    EXPECT_EQ(Lines("Latest Fetch call still pending."), 1);
}

TEST_F(RemoteConfig, NoAdsSwitchesEveryKindOff) {
    cloud->remote = {{"ads_no_ads", 1}};
    Complete(FetchStatus::Success);
    EXPECT_TRUE(ads->NoBanner);
    EXPECT_TRUE(ads->NoInterstitial);
    EXPECT_TRUE(ads->NoVideo);
    // Refused even though both arguments are true.
    EXPECT_FALSE(ads->ShowInterstitial(true, true));
    EXPECT_EQ(ads->VisibleBannerHeight(), 0);
}

// Remote values from outside: a whole number in range, else the current (or registered) value.
TEST_F(RemoteConfig, ValuesAreCheckedBeforeNarrowing) {
    struct Case {
        const char* key;
        Value remote;
        int expected;  // what the facade holds afterwards
        // Whether the value is refused with a log line. An accepted value is applied silently.
        bool logged;
    };
    const Case cases[] = {
        {"ads_i_time", 2147483648LL, 60, true},  // would wrap negative in 32 bits and open the gate for good
        {"ads_i_time", -1, 60, true},
        {"ads_i_time", 3600, 3600, false},
        {"ads_i_time", 0, 0, false},
        {"ads_i_time", "45", 45, false},
        {"ads_i_time", "abc", 60, true},
        {"ads_i_time", 30.5, 60, true},
        {"ads_i_time", true, 60, true},
        {"ads_i", 5, 0, true},
        {"ads_i", -1, -1, false},
        {"ads_rv", 4, 4, false},
        {"ads_rv", -2, 1, true},
        {"ads_no_ads", 2, 0, true},
    };
    // Gets the manager's own fetch out of the way, so that afterwards only the direct calls in the
    // loop apply values.
    Complete(FetchStatus::Failure, FailureReason::Error);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.remote.dump());
        // Each case starts from the same four values, so a refused value shows up as the starting
        // one: ads_rv = -2 leaves 1, while ads_i = -1 is in range and is kept.
        ZvAdsHandler::SetICount(60);
        ZvAdsHandler::SetIShow(0);
        ZvAdsHandler::SetRewardedVideoShow(1);
        ZvAdsHandler::SetNoAds(0);
        cloud->remote = {{c.key, c.remote}};
        cloud->Activate();
        // The log grows over all cases, so only the difference to this count belongs to the
        // current one.
        const int before = Lines(std::string("Remote ") + c.key);
        Nimbo::CirrManager::OnRemoteCfgComplete(true);
        const std::string key = c.key;
        const int held = key == "ads_i_time" ? ZvAdsHandler::GetICount()
                         : key == "ads_i"    ? ZvAdsHandler::GetIShow()
                         : key == "ads_rv"   ? ZvAdsHandler::GetRewardedVideoShow()
                                             : ZvAdsHandler::GetNoAds();
        EXPECT_EQ(held, c.expected);
        EXPECT_EQ(Lines(std::string("Remote ") + c.key) - before, c.logged ? 1 : 0);
    }
}

TEST_F(RemoteConfig, TheIntervalFallsBackTo60AtTheNextLaunch) {
    cloud->remote = {{"ads_i_time", 30}};
    Complete(FetchStatus::Success);
    ASSERT_EQ(engine::Preferences::GetInt("ads_i_time"), 30);
    // A new launch: the statics start afresh and the facade writes its 60 over the stored value.
    ZvAdsHandler::INTERSITIAL_COUNT = 60;
    ZvAdsHandler::SetICount(ZvAdsHandler::INTERSITIAL_COUNT);
    EXPECT_EQ(engine::Preferences::GetInt("ads_i_time"), 60);
    EXPECT_EQ(ZvAdsHandler::GetICount(), 60);
}

TEST_F(RemoteConfig, AFirstDefaultStaysAndASecondManagerGoes) {
    // Registered before the first frame, when the manager would otherwise add the facade's 60 for
    // the same key.
    Nimbo::CirrManager::AddDefaultRemoteCfg("ads_i_time", 99);
    engine.Frame();
    EXPECT_EQ(Nimbo::CirrManager::m_remoteConfigDefaults.at("ads_i_time"), 99);
    auto& second = engine::CreateObject("GCirrManager");
    second.Add<GCirrManager>();
    // The handle turns false once the object is destroyed, so it can be tested after the frame,
    // when the plain reference may no longer be used.
    const engine::Ref<engine::SceneObject> handle(&second);
    engine.Frame();
    EXPECT_FALSE(handle);
    EXPECT_EQ(Nimbo::CirrManager::instance, manager);
}

TEST_F(RemoteConfig, IncomingMessagesAreLoggedSafelyAndCounted) {
    engine.Frame();
    ASSERT_TRUE(cloud->messageListener);
    // The sender carries a terminal escape and the text a line break that could fake a log entry,
    // followed by 500 characters to force the cut.
    cloud->messageListener({"ops\x1b[2J", "line one\nforged: line\x7f" + std::string(500, 'x')});
    engine.Frame();
    EXPECT_EQ(Nimbo::HMessaging::Instance().received, 1);
    std::lock_guard lock(logMutex);
    for (const auto& l : log) {
        if (l.rfind("Received a new message from: ", 0) != 0 && l.rfind("Message text: ", 0) != 0) continue;
        EXPECT_EQ(l.find_first_of("\x1b\n\x7f"), std::string::npos) << l;
        // 14 is the length of "Message text: ", so the limit applies to the text after that
        // prefix.
        EXPECT_LE(l.size(), 14 + Nimbo::HMessaging::kLoggedBytes) << l;
    }
}

TEST(SafeText, StripsControlsAndCutsOnACharacterBoundary) {
    struct Case {
        std::string in;
        std::size_t max;
        std::string out;
    };
    // The limit counts bytes and includes the dots: ten letters at 8 keep five plus "...". Four
    // two-byte characters at 7 leave four bytes, so two whole characters. The literal is split
    // after \x1b because the following e would be read as another hex digit.
    const Case cases[] = {
        {"plain", 160, "plain"},
        {"a\nb\rc\td\x1b" "e\x7f", 160, "abcde"},
        {"caf\xc3\xa9", 160, "caf\xc3\xa9"},
        {"x\xc2\x85y", 160, "xy"},          // a C1 control (NEL)
        {"bad\xff\xc3", 160, "bad"},        // invalid and cut-off sequences
        {"abcdefghij", 8, "abcde..."},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 7, "\xc3\xa9\xc3\xa9..."},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::cloud::SafeText(c.in, c.max), c.out) << c.in;
}

}  // namespace
