// The house creatives on screen (banner, interstitial with its delayed close button, rewarded
// countdown), the bottom row kept clear of the banner, the banner's once-a-minute retry, and the
// ad-server fill against the loopback server.
#include <atomic>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/ads/HouseAdView.h"
#include "content/ads/KeepClearOfBanner.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/platform/HouseAdNetwork.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/UI.h"
#include "engine/web/WebClient.h"
#include "services/AdServerFill.h"
#include "services/ZvAdsHandler.h"
#include "services/ZvCrossPromotionHandler.h"
#include "services/ZvGorvAdsHandler.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/UITap.h"

namespace {

using engine::ads::AdEvent;
using engine::ads::AdKind;

// Each pass waits for the ad network's events first and then runs a frame, so the frame can act on
// what has just arrived. The default of two passes gives a second frame to work that the first one
// started.
void Settle(engine::Engine& e, int frames = 2) {
    for (int i = 0; i < frames; ++i) {
        engine::ads::WaitForEvents();
        e.Frame();
    }
}

// The loop watches the real clock, so it goes on when the game's time scale is 0. Zero or negative
// seconds skip the loop and run just the closing settle, which a caller with an already passed
// target time relies on.
void RunRealSeconds(engine::Engine& e, double seconds) {
    const double end = engine::Time::RealSeconds() + seconds;
    while (engine::Time::RealSeconds() < end) e.Frame();
    Settle(e, 1);
}

// ---- the facade with the game's view ---------------------------------------------------------

class HouseCreatives : public ::testing::Test {
protected:
    // The view is registered before the facade is first asked for, because the test then looks it
    // up on the facade's own scene object.
    void SetUp() override {
        content::ads::RegisterHouseAdView();
        engine.CreateObject("EventSystem").Add<engine::ui::EventSystem>();
        // The list of opened links is shared by the whole process, and the tests below expect
        // exactly one entry after one tap.
        engine::App::ClearOpenedURLs();
        ads = ZvAdsHandler::Instance();
        ASSERT_NE(ads, nullptr);
        view = ads->sceneObject().Get<content::ads::HouseAdView>();
        ASSERT_NE(view, nullptr);
        // Lets the loads begun at start-up deliver their events, since some tests show an ad as
        // their first step and assert that it works.
        Settle(engine);
    }
    // The hook is static and outlives the fixture. Left set, it would carry over into later tests
    // that build the facade.
    void TearDown() override { ZvAdsHandler::attachCreativeView = nullptr; }

    engine::Engine engine;
    // Both pointers are borrowed: the fixture never deletes them, and they are filled in by SetUp
    // for each test.
    ZvAdsHandler* ads = nullptr;
    content::ads::HouseAdView* view = nullptr;
};

// Showing and hiding are checked through both the drawn object and the reported height, as other
// layout code depends on that height.
TEST_F(HouseCreatives, BannerIsDrawnAtTheBottomWhileShownAndATapOpensItsLink) {
    EXPECT_FALSE(view->m_banner->IsActive());
    ads->ShowBanner();
    Settle(engine);
    ASSERT_TRUE(view->m_banner->IsActive());
    ASSERT_GT(ads->VisibleBannerHeight(), 0);
    engine::Vector2 centre;
    ASSERT_TRUE(testsupport::ScreenCentre(engine, *view->m_banner, centre));
    // A banner flush with the bottom edge has its centre at half its height: 100 pixels high means
    // y = 50. The tolerance of one pixel leaves room for rounding.
    EXPECT_NEAR(centre.y, ads->VisibleBannerHeight() / 2.0, 1.0);  // screen y runs up from the bottom
    testsupport::Tap(engine, *view->m_banner);
    Settle(engine);
    ASSERT_EQ(engine::App::OpenedURLs().size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the link open.
    EXPECT_EQ(engine::App::OpenedURLs()[0].rfind("https://", 0), 0u);
    ads->HideBanner();
    Settle(engine);
    EXPECT_FALSE(view->m_banner->IsActive());
    EXPECT_EQ(ads->VisibleBannerHeight(), 0);
}

// Walks one interstitial through its life: shown without a close button, tapped while the
// countdown runs, then closed by the button once the delay is over.
TEST_F(HouseCreatives, InterstitialCloseButtonShowsAfterTheCountdownAndClosesIt) {
    ASSERT_TRUE(ads->ShowInterstitial(true, true));
    Settle(engine);
    ASSERT_TRUE(view->m_poster->IsActive());
    EXPECT_FALSE(view->m_close->IsActive());
    EXPECT_EQ(view->m_countdownText->text, "3");
    // A tap on the shade while the countdown runs follows the link and leaves the ad up.
    testsupport::Tap(engine, *view->m_poster);
    Settle(engine);
    EXPECT_EQ(engine::App::OpenedURLs().size(), 1u);
    EXPECT_NE(engine::ads::ShownCreative(), nullptr);
    // Waits the full delay from here, although part of it has already gone by, so the button is
    // due whatever the frames above took.
    RunRealSeconds(engine, view->closeDelaySeconds);
    ASSERT_TRUE(view->m_close->IsActive());
    testsupport::Tap(engine, *view->m_close);
    Settle(engine);
    EXPECT_EQ(engine::ads::ShownCreative(), nullptr);
    EXPECT_FALSE(view->m_poster->IsActive());
    // The full list is compared, so a repeated, missing or misplaced event fails. "leaving" comes
    // from the tap on the poster and "closed" from the button.
    const auto& events = ZvGorvAdsHandler::Instance().m_interstitials[0]->m_events;
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "leaving", "closed"}));
}

// The rewarded poster has no close button at the start, and it goes away by itself when its
// countdown ends.
TEST_F(HouseCreatives, RewardedPosterCountsDownOnRealTimeThenRewardsAndCloses) {
    ASSERT_TRUE(ads->ShowRewardBasedVideo(false));
    Settle(engine);
    ASSERT_TRUE(view->m_poster->IsActive());
    EXPECT_FALSE(view->m_close->IsActive());
    EXPECT_EQ(view->m_countdownText->text, "REWARD IN 15");
    // Real time, not game time: a paused game (time scale 0) still counts down.
    engine::Time::SetScale(0);
    RunRealSeconds(engine, 5);
    // A little more than five seconds have passed by now, so slightly under ten remain. The text
    // must still read 10: with 9.98 left, plain truncation would give 9.
    EXPECT_EQ(view->m_countdownText->text, "REWARD IN 10");
    // 5 + 10.1 = 15.1 seconds, just past the 15 that the poster announced.
    RunRealSeconds(engine, 10.1);
    Settle(engine);
    // The scale is put back before the last checks. No ASSERT stands between the two SetScale
    // calls, so an early return cannot leave time stopped.
    engine::Time::SetScale(1);
    EXPECT_FALSE(view->m_poster->IsActive());
    EXPECT_TRUE(ads->IsRewaredVideoFinished());
    EXPECT_TRUE(ads->IsRewaredVideoShown());
}

TEST_F(HouseCreatives, BottomRowRidesAboveTheBannerAndFollowsItsOwnLayout) {
    auto& canvasObject = engine.CreateObject("Page");
    canvasObject.Add<engine::ui::Canvas>();
    auto& button = engine.CreateObject("RateButton", nullptr, &canvasObject.transform());
    auto& rect = button.Add<engine::ui::UIRect>();
    // With both anchors at the lower left corner, offset.y is measured up from the bottom of the
    // canvas, the edge the banner occupies.
    rect.anchorLow = rect.anchorHigh = {0, 0};
    rect.offset = {150, 54};
    content::ads::KeepClearOfBannerOn(button);
    Settle(engine);
    // With no banner up the component must leave the offset as the page set it.
    EXPECT_EQ(rect.offset.y, 54);

    ads->ShowBanner();
    Settle(engine);
    // The banner height is in screen pixels and the offset in canvas units, hence the division. A
    // banner of 100 pixels at a scale factor of 2 lifts the button by 50.
    const float lift = static_cast<float>(ads->VisibleBannerHeight()) / canvasObject.Get<engine::ui::Canvas>()->ScaleFactor();
    ASSERT_GT(lift, 0);
    EXPECT_FLOAT_EQ(rect.offset.y, 54 + lift);
    // The page lays itself out anew (a resize): the lift goes on top of the new place, once.
    rect.offset = {160, 80};
    // Several frames run here to show that the lift does not pile up: the result is 80 + lift, not
    // 80 + 3 * lift.
    Settle(engine, 3);
    EXPECT_FLOAT_EQ(rect.offset.x, 160);
    EXPECT_FLOAT_EQ(rect.offset.y, 80 + lift);
    ads->HideBanner();
    Settle(engine);
    // Hiding returns the button to the latest layout, 80, and not to the 54 it had when the banner
    // first appeared.
    EXPECT_FLOAT_EQ(rect.offset.y, 80);
}

// ---- the adapter on a network of the test's own ----------------------------------------------

struct CountingFill {
    // Atomic, so the fill may count on a different thread from the one where the test reads.
    std::atomic<int> bannerLoads{0};
    // Turned on by the test midway, to change the fill's answer without installing another
    // network.
    std::atomic<bool> bannerFills{false};
};

TEST(HouseBanner, AFailedBannerIsAskedForAgainOnShowAtMostOnceAMinute) {
    engine::Engine engine;
    // The lambda holds its own share of the counters, so they stay alive for as long as the
    // network keeps the settings.
    auto fill = std::make_shared<CountingFill>();
    engine::ads::HouseSettings settings;
    settings.fill = [fill](AdKind kind, const std::string&, engine::ads::Creative& out, std::string& error) {
        // Other kinds fail without being counted, so bannerLoads reflects banner requests alone.
        if (kind != AdKind::Banner) return false;
        ++fill->bannerLoads;
        // The creative and the error are both filled in on every banner call; the returned flag
        // decides which of them matters.
        out.art = "house-banner";
        error = "no fill";
        return fill->bannerFills.load();
    };
    // The network goes in before the adapter is fetched, so that the adapter's first banner
    // request reaches this fill and is the one counted below.
    engine::ads::UseHouseNetwork(settings);
    ZvGorvAdsHandler& adapter = ZvGorvAdsHandler::Instance();
    Settle(engine);
    ASSERT_EQ(adapter.m_bannerStatus, AdStatus::FailedToLoad);
    EXPECT_EQ(fill->bannerLoads, 1);

    struct Step {
        // Measured from the first request throughout, not from the latest retry.
        double at;     // real seconds after the failed request
        int loads;     // banner loads issued so far
    } steps[] = {{1, 1}, {30, 1}, {59.5, 1}, {60.5, 2}, {61, 2}, {100, 2}, {121, 3}};
    // Read once, before the loop, because a retry moves m_lastBannerRequest. The retry at 60.5
    // starts a new minute that ends near 120.5, so 100 is still too early and 121 brings the third
    // load.
    const double start = adapter.m_lastBannerRequest;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        // Runs only the time left until this step: from 60.5 to 61 that is about half a second,
        // less what the settling took.
        RunRealSeconds(engine, start + step.at - engine::Time::RealSeconds());
        adapter.ShowBanner();
        Settle(engine);
        EXPECT_EQ(fill->bannerLoads, step.loads);
    }
    // Once the fill answers, the next allowed retry loads it and the wanted banner shows.
    fill->bannerFills = true;
    // The last request went out near second 121, so 61 more seconds clear the one-minute limit.
    RunRealSeconds(engine, 61);
    adapter.ShowBanner();
    Settle(engine);
    EXPECT_EQ(adapter.m_bannerStatus, AdStatus::Loaded);
    EXPECT_TRUE(adapter.BannerVisible());
    // Adapter and network are shared by the process. Without this, later tests would start with a
    // loaded banner and this test's fill.
    ZvGorvAdsHandler::ResetForTests();
    engine::ads::InstallNetwork(nullptr);
}

// ---- ad-server fill ------------------------------------------------------------------------

class ServerFill : public ::testing::Test {
protected:
    // Plain HTTP to the loopback server has to be allowed explicitly. The settings in force are
    // saved first, so that TearDown can restore them.
    void SetUp() override {
        previous = engine::web::CurrentSettings();
        engine::web::Settings web = previous;
        web.allowLoopbackHttp = true;
        // Keeps the slow case short: its answer is delayed by 3000 ms, so the request gives up
        // after one second.
        web.totalTimeoutMs = 1000;
        engine::web::Configure(web);
    }
    void TearDown() override {
        engine::web::Configure(previous);
        engine::ads::InstallNetwork(nullptr);
    }

    struct Outcome {
        std::vector<engine::ads::AdEventInfo> events;
        bool loaded = false;
        // Stays empty for banners and for loads that failed, since nothing is shown for them.
        engine::ads::Creative shown;
    };
    // Loads one ad of `kind` from `host` and shows it when it loaded.
    Outcome Load(const std::string& host, AdKind kind, const std::string& unit) { return Load(services::AdServerFill(host), kind, unit); }
    // Installs a fresh network around the given fill, loads one ad and collects its events. The
    // fill is taken by value, so a caller can pass the same source several times.
    Outcome Load(engine::ads::AsyncFillSource fill, AdKind kind, const std::string& unit) {
        engine::ads::HouseSettings settings;
        settings.asyncFill = std::move(fill);
        engine::ads::UseHouseNetwork(settings);
        // The network keeps the callback after this method has returned, so the list and its mutex
        // are shared rather than captured by reference.
        auto events = std::make_shared<std::vector<engine::ads::AdEventInfo>>();
        auto mutex = std::make_shared<std::mutex>();
        auto& network = engine::ads::Network();
        const engine::ads::AdId id = network.Create(kind, unit, [events, mutex](const engine::ads::AdEventInfo& info) {
            std::lock_guard lock(*mutex);
            events->push_back(info);
        });
        network.Load(id);
        // This has to cover the entire request, up to the timeout, because the callers read the
        // first event straight away.
        Settle(engine, 3);
        Outcome out;
        out.loaded = network.IsLoaded(id);
        if (out.loaded && kind != AdKind::Banner) {
            network.Show(id);
            // The creative is copied while it is still on screen, as the pointer refers to the
            // shown ad and the next line closes it.
            if (const engine::ads::Creative* c = engine::ads::ShownCreative()) out.shown = *c;
            engine::ads::CloseCreative();
            engine::ads::WaitForEvents();
        }
        // Taken only after the last wait. Holding the lock during WaitForEvents would block a
        // callback that needs it, and the wait might never end.
        std::lock_guard lock(*mutex);
        out.events = *events;
        return out;
    }

    engine::Engine engine;
    engine::web::Settings previous;
};

// The body is often JSON itself, and dump() escapes it as a string inside the route:
// {"creative":"x"} becomes "{\"creative\":\"x\"}".
std::string AdRoute(const std::string& path, int status, const std::string& body, int delayMs = 0) {
    nlohmann::json route = {{"path", path}, {"status", status}, {"body", body}, {"delay_ms", delayMs}};
    return route.dump();
}

// The table separates the ways a load can fail: an empty 204, an error status, a timeout, and an
// answer that arrives but breaks a rule. A duration given as the text "5" is refused and not
// converted.
TEST_F(ServerFill, AnswersBecomeCreativesOrLoadFailures) {
    struct Case {
        const char* name;
        int status;
        // The bodies use the raw-string delimiter j because one of them contains a closing bracket
        // followed by a quote, which would end a plain raw string early.
        std::string body;
        int delayMs;
        const char* failure;  // null: loads
    } cases[] = {
        {"creative", 200, R"j({"creative":"SPRING SALE","click":"https://example.test/x","duration":7})j", 0, nullptr},
        {"no link, default duration", 200, R"j({"creative":"house-interstitial"})j", 0, nullptr},
        {"no fill", 204, "", 0, "no fill"},
        {"server error", 500, "oops", 0, "HTTP 500"},
        {"slower than the timeout", 200, R"j({"creative":"late"})j", 3000, "timeout"},
        {"garbage", 200, "<html>", 0, "bad answer"},
        {"not https link", 200, R"j({"creative":"x","click":"javascript:alert(1)"})j", 0, "bad answer: click"},
        {"duration out of range", 200, R"j({"creative":"x","duration":1e12})j", 0, "bad answer: duration"},
        {"duration a text", 200, R"j({"creative":"x","duration":"5"})j", 0, "bad answer: duration"},
        {"creative with a control character", 200, "{\"creative\":\"a\\u001bb\"}", 0, "bad answer: creative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server with a single route, closed at the end of the iteration.
        testsupport::LoopbackServer server(R"({"routes":[)" + AdRoute("/ads/interstitial", c.status, c.body, c.delayMs) + "]}");
        const Outcome out = Load(server.Base(), AdKind::Interstitial, "pub/unit 1");
        ASSERT_FALSE(out.events.empty());
        if (!c.failure) {
            EXPECT_TRUE(out.loaded);
            EXPECT_EQ(out.events[0].event, AdEvent::Loaded);
            continue;
        }
        EXPECT_FALSE(out.loaded);
        EXPECT_EQ(out.events[0].event, AdEvent::FailedToLoad);
        // Only a part of the message has to match, so the real text may carry more detail.
        EXPECT_NE(out.events[0].message.find(c.failure), std::string::npos) << out.events[0].message;
    }
}

TEST_F(ServerFill, TheCreativeCarriesTheAnswersArtLinkAndDurationAndTheUnitIsEscaped) {
    testsupport::LoopbackServer server(
        R"({"routes":[)" + AdRoute("/ads/rewarded", 200, R"j({"creative":"SPRING SALE","click":"https://example.test/x","duration":7})j") + "]}");
    const Outcome out = Load(server.Base(), AdKind::Rewarded, "pub/unit 1");
    ASSERT_TRUE(out.loaded);
    EXPECT_EQ(out.shown.art, "SPRING SALE");
    EXPECT_EQ(out.shown.clickUrl, "https://example.test/x");
    EXPECT_DOUBLE_EQ(out.shown.durationSeconds, 7);
    const auto log = server.AccessLog();
    // One request in total: showing the ad must not ask the server again.
    ASSERT_EQ(log.size(), 1u);
    // The slash becomes %2F and the space %20, so "pub/unit 1" stays one query value.
    EXPECT_NE(log[0].find("/ads/rewarded?unit=pub%2Funit%201"), std::string::npos) << log[0];
}

TEST_F(ServerFill, AnAnswerArrivingAfterTheNetworkWasReplacedIsDropped) {
    testsupport::LoopbackServer server(R"({"routes":[)" + AdRoute("/ads/banner", 200, R"j({"creative":"x"})j") + "]}");
    engine::ads::HouseSettings settings;
    settings.asyncFill = services::AdServerFill(server.Base());
    engine::ads::UseHouseNetwork(settings);
    auto& network = engine::ads::Network();
    network.Load(network.Create(AdKind::Banner, "unit", {}));
    // Proves that the request really is out before the network goes away; otherwise the test would
    // pass without exercising a late answer.
    ASSERT_EQ(engine::web::InFlight(), 1);
    engine::ads::InstallNetwork(nullptr);  // the request is still out
    // The completion arrives with its network gone. It must be absorbed quietly and still bring
    // the count of open requests back to zero.
    Settle(engine, 2);
    EXPECT_EQ(engine::web::InFlight(), 0);
}

TEST_F(ServerFill, NoHostFailsAtOnceWithOneLogLine) {
    testsupport::LogCapture log(engine::Log::Level::Warning);
    // One source is copied into all three loads, so a single log line means that neither a new
    // load nor a new copy repeats the warning.
    const engine::ads::AsyncFillSource fill = services::AdServerFill("");
    for (int i = 0; i < 3; ++i) {
        const Outcome out = Load(fill, AdKind::Banner, "unit");
        ASSERT_EQ(out.events.size(), 1u);
        EXPECT_EQ(out.events[0].event, AdEvent::FailedToLoad);
        EXPECT_EQ(out.events[0].message, "no ad host");
    }
    EXPECT_EQ(engine::web::InFlight(), 0);
    int lines = 0;
    // The comparison yields 0 or 1, so this counts matching lines.
    for (const auto& line : log.lines) lines += line.find("POMVANDER_AD_HOST") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// A whole headless run of the menu on server fill: the banner loads and shows, interstitials
// that fail and a rewarded video with no fill end as load failures with their reasons, and with
// no ad host every load fails at once with one log line.
TEST(ServerFillRun, TheMenuReportsEachKindsOutcome) {
    // One server serves both cases; in the second the program is given an empty host and has
    // nothing to contact.
    testsupport::LoopbackServer server(R"({"routes":[)" + AdRoute("/ads/banner", 200, R"j({"creative":"house-banner"})j") + "," +
                                       AdRoute("/ads/interstitial", 500, "down") + "," + AdRoute("/ads/rewarded", 204, "") + "]}");
    struct Case {
        const char* name;
        std::string host;
        const char* banner, *interstitial, *rewarded, *logged;
    } cases[] = {
        {"server", server.Base(), "Loaded", "FailedToLoad", "FailedToLoad", "with message: HTTP 500"},
        {"no host", "", "FailedToLoad", "FailedToLoad", "FailedToLoad", "POMVANDER_AD_HOST is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testsupport::LoopbackServer::MakeTempDir("ads-run");
        // Settings travel as environment variables of the child process. The quotes around the
        // host keep an empty one as an explicit empty value. Output goes to a file that is printed
        // if the run fails.
        const std::string command = "POMVANDER_ADS=server POMVANDER_HTTP_LOOPBACK=1 POMVANDER_HTTP_TIMEOUT_MS=800 POMVANDER_AD_HOST='" +
                                    c.host + "' " + POMVANDER_BINARY + " --headless --scene MainMenuScene --seconds 3 --data-dir " +
                                    dir + "/data --report " + dir + "/report.json --log " + dir + "/log.txt >" + dir + "/out.txt 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(dir + "/out.txt").rdbuf();
        const nlohmann::json r = nlohmann::json::parse(std::ifstream(dir + "/report.json"), nullptr, false);
        const nlohmann::json& ads = r["services"]["ads"];
        EXPECT_EQ(ads["banner"]["status"], c.banner) << ads;
        // The banner may be reported visible only when it loaded.
        EXPECT_EQ(ads["banner"]["visible"], std::string(c.banner) == "Loaded") << ads;
        // Only slots whose unit reads "set" are compared; others may report a different status.
        for (const auto& slot : ads["interstitials"])
            if (slot["unit"] == "set") {
                EXPECT_EQ(slot["status"], c.interstitial) << ads;
            }
        EXPECT_EQ(ads["rewarded"]["status"], c.rewarded) << ads;
        std::ifstream logFile(dir + "/log.txt");
        // The extra brackets around the first iterator keep this from being parsed as a function
        // declaration.
        const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        std::filesystem::remove_all(dir);
    }
}

// ---- cross-promotion without a file host -----------------------------------------------------

TEST(NoFileHost, CrossPromotionStopsAtOnceWithOneLogLine) {
    engine::Engine engine;
    // The capture starts before the handler is created, so a line logged during creation would be
    // counted too.
    testsupport::LogCapture log(engine::Log::Level::Warning);
    auto* handler = Zv::ZvCrossPromotionHandler::Instance();
    ASSERT_NE(handler, nullptr);
    // Cleared before the first frame, so the handler finds no host when the frames below run it.
    handler->fileHost.clear();
    for (int i = 0; i < 3; ++i) engine.Frame();
    EXPECT_EQ(engine::web::InFlight(), 0);
    int lines = 0;
    for (const auto& line : log.lines) lines += line.find("POMVANDER_FILE_HOST") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
