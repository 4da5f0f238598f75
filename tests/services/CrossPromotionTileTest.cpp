// The promotion tile, the full promotion page, the stream video, the marker and the splash
// detector, on a headless engine with a list filled by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/pages/PromotionPages.h"
#include "core/ZvHelper.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Report.h"
#include "engine/ui/UIPlacement.h"
#include "engine/web/WebClient.h"
#include "services/SplashGoneDetector.h"
#include "services/ZvCrossPromotionHandler.h"
#include "services/ZvStreamVideo.h"
#include "tests/support/Clips.h"
#include "ui/UIZvCrossPromotion.h"
#include "ui/UIZvCrossPromotionBanner.h"

namespace fs = std::filesystem;
namespace ui = engine::ui;
using Banner = UIZvCrossPromotionBanner;

namespace {

// Emptied on each call, so asking for the same name again discards what an earlier test left
// there.
std::string Folder(const std::string& name) {
    const std::string dir = std::string(POMVANDER_TEST_DATA_DIR) + "-tile/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The pages of the template, a list whose download is refused at once (plain http is not
// allowed), and the apps put in by hand.
struct Tile {
    // The members below rely on this order: the engine comes first, then the list, and the pages
    // object before the two pages built on it.
    engine::Engine engine;
    Zv::ZvCrossPromotionHandler& list = MakeList();
    engine::SceneObject& pages = engine.CreateObject("Pages");
    Banner& banner = content::pages::BuildCrossPromotionBannerPage(pages);
    UIZvCrossPromotion& page = content::pages::BuildCrossPromotionPage(pages);

    Tile() {
        // Opened links are kept in static state, so those of an earlier test have to go before a
        // test counts its own.
        engine::App::ClearOpenedURLs();
        // Runs the first frame here, so the handler's own download has been started and refused
        // before a test adds apps.
        engine.Frame();
    }
    static Zv::ZvCrossPromotionHandler& MakeList() {
        // Set before the handler exists, so its first request already meets the ban on plain http.
        engine::web::Configure({.caFile = "", .allowLoopbackHttp = false});
        auto& h = engine::CreateObject("CrossPromotion").Add<Zv::ZvCrossPromotionHandler>();
        // Host and folder have to be in place before the first frame, when the handler starts its
        // download.
        h.fileHost = "http://127.0.0.1:9";
        h.folder = Folder("list");
        return h;
    }
    // Apps named a, b, c ... with bundle ids com.test.<name>, all playing the same clip.
    void Apps(const std::vector<std::string>& names, const std::string& video = testsupport::MakeClip("plain")) {
        // Set by hand because the refused download never finishes the list.
        list.m_finished = true;
        for (const auto& n : names) list.m_apps.push_back({.m_name = n, .m_bundleID = "com.test." + n, .m_videoPath = video});
    }
    // Dereferenced without a check, so the name must belong to a button on one of the pages.
    ui::Button& Button(const std::string& name) { return *Zv::ZvHelper::FindChildRecursive<ui::Button>(pages, name); }
    ui::RawImage& Image() { return *banner.m_videoPlayer->m_frameImage; }
    std::string Showing() const { return banner.m_showingApp ? banner.m_showingApp->m_name : "(none)"; }
    // Built anew on each call; a section kept in a variable does not follow later changes.
    nlohmann::json Report(const std::string& section) { return engine::Report::Build()["services"][section]; }
};

TEST(PromotionTile, TapsCycleThroughAppsThatAreNotInstalledAndOpenTheirStorePages) {
    Tile t;
    t.Apps({"a", "b", "c"});
    // b is installed, so the turn passes over it: a, c, then a again.
    engine::App::SetInstalledApps({"com.test.b"});
    ASSERT_TRUE(Banner::ShowCrossPromotion(engine::Vector3{0, 0, 0}));
    std::vector<std::string> shown{t.Showing()};
    for (int i = 0; i < 3; ++i) {
        t.Button("CrossPomotionButton").Click();
        shown.push_back(t.Showing());
    }
    // The first entry is taken before a tap, the other three after one each.
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "c", "a", "c"}));
    const auto urls = engine::App::OpenedURLs();
    ASSERT_EQ(urls.size(), 3u);
    // A tap opens the page of the app shown at that moment and then moves on, so the links run a,
    // c, a, one step behind the tile.
    EXPECT_EQ(urls[0], Zv::ZvCrossPromotionHandler::GetStoreLink("com.test.a"));
    EXPECT_EQ(urls[1], Zv::ZvCrossPromotionHandler::GetStoreLink("com.test.c"));
    EXPECT_TRUE(t.banner.IsShowing());
    EXPECT_EQ(t.Report("promo_tile")["history"], nlohmann::json({"a", "c", "a", "c"}));
}

TEST(PromotionTile, WithoutAListTheTileShowsNoVideoAndOpensTheMakersPage) {
    Tile t;
    ASSERT_TRUE(Banner::ShowCrossPromotion(engine::Vector3{0, 0, 0}));
    t.engine.RunFrames(3);
    EXPECT_TRUE(t.banner.IsShowing());
    // With no app to show, the image is switched off while the tile itself stays up.
    EXPECT_FALSE(t.Image().enabled());
    t.Button("CrossPomotionButton").Click();
    const auto urls = engine::App::OpenedURLs();
    ASSERT_EQ(urls.size(), 1u);
    // Without an app the tap falls back to the maker's page, which has a different path from an
    // app's details page.
    EXPECT_NE(urls[0].find("/store/apps/dev?id="), std::string::npos) << urls[0];
    EXPECT_EQ(t.Report("promo_tile")["showing_app"], nullptr);
}

TEST(PromotionTile, EveryAppInstalledShowsNoVideo) {
    Tile t;
    t.Apps({"a", "b"});
    engine::App::SetInstalledApps({"com.test.a", "com.test.b"});
    ASSERT_TRUE(Banner::ShowCrossPromotion(engine::Vector3{0, 0, 0}));
    EXPECT_EQ(t.Showing(), "(none)");
    EXPECT_FALSE(t.Image().enabled());
}

TEST(PromotionTile, ButtonsActByTheirNames) {
    struct Case {
        const char* name;
        bool nextApp, opensLink;
    } cases[] = {
        {"CancelButton", true, false},    {"DarkPanel", true, false},         {"ExitButton", true, false},
        {"BigCrossPomotionButton2", true, true}, {"CrossPomotionButton", true, true}, {"CrossPromotionButton", false, false},
        {"Other", false, false},
    };
    for (const Case& c : cases) {
        // A new fixture per case puts the tile back on a and clears the opened links, so the cases
        // do not depend on their order.
        Tile t;
        t.Apps({"a", "b"});
        Banner::ShowCrossPromotion(engine::Vector3{0, 0, 0});
        // The button stands outside the pages and is handed straight to the handler, so nothing
        // but its object name can decide. The spelling counts: CrossPomotionButton acts,
        // CrossPromotionButton does not.
        auto& button = t.engine.CreateObject(c.name).Add<ui::Button>();
        t.banner.OnButtonClicked(button);
        EXPECT_EQ(t.Showing(), c.nextApp ? "b" : "a") << c.name;
        EXPECT_EQ(engine::App::OpenedURLs().size(), c.opensLink ? 1u : 0u) << c.name;
    }
}

TEST(PromotionTile, TheStaticsDoNothingWithoutAPage) {
    // An engine without the banner page: the static calls have to cope with finding no instance.
    engine::Engine e;
    EXPECT_FALSE(Banner::ShowCrossPromotion(engine::Vector3{0, 0, 0}));
    EXPECT_FALSE(Banner::ShowCrossPromotion(Banner::POS::BR, {0, 0}));
    EXPECT_EQ(Banner::GetVideoTransform(), nullptr);
    Banner::HideCrossPromotion();
}

TEST(PromotionTile, LoopsTheVideoAtTheMarkerAndHidingStopsIt) {
    Tile t;
    t.Apps({"a"});
    auto& home = t.engine.CreateObject("Home");
    home.Add<ui::Canvas>();
    // The tile has to find this marker by itself; the call below passes a zero position.
    engine::SceneObject& marker = content::pages::AddPromotionMarker(home, {300, 100});
    Banner::ShowCrossPromotion(engine::Vector3{0, 0, 0});
    t.engine.RunFrames(150);  // 2.5 s of a 1 s clip
    nlohmann::json r = t.Report("promo_tile");
    EXPECT_EQ(r["video"]["state"], "playing");
    EXPECT_GE(r["frames_shown"].get<int>(), 60);
    EXPECT_TRUE(t.Image().enabled());
    // The image must show the player's own texture, not a copy that could stop being updated.
    EXPECT_EQ(t.Image().texture, t.banner.m_videoPlayer->m_videoPlayer->image());

    ui::Rect markerRect, tileRect;
    engine::Vector2 markerPivot, tilePivot;
    // Both places are worked out in screen terms, so marker and tile can be compared although they
    // hang under different parents.
    ASSERT_TRUE(ui::PlaceOnScreen(marker, markerRect, markerPivot));
    ASSERT_TRUE(ui::PlaceOnScreen(t.banner.m_videoHolder->sceneObject(), tileRect, tilePivot));
    EXPECT_NEAR(tilePivot.x, markerPivot.x, 0.5f);
    EXPECT_NEAR(tilePivot.y, markerPivot.y, 0.5f);
    EXPECT_NEAR(r["tile"]["width"].get<float>(), content::pages::kPromotionTileSize.x, 0.5f);

    Banner::HideCrossPromotion();
    // One more frame after hiding, before the state is checked.
    t.engine.Frame();
    EXPECT_FALSE(t.banner.IsShowing());
    EXPECT_NE(t.banner.m_videoPlayer->State(), engine::VideoState::Playing);
}

// A cached video that will not play is deleted so that the next launch fetches it again, and the
// tile moves on; coming back to that app shows it without trying the video again.
TEST(PromotionTile, AVideoThatFailsIsDeletedAndTheTileMovesOn) {
    Tile t;
    const std::string dir = Folder("bad");
    const std::string good = testsupport::MakeClip("plain");
    const std::string whole = testsupport::ReadFile(good);
    const std::string bad = dir + "/crosspromotion_a_1.mp4";
    // A third of a real clip: the file exists and begins like a video but cannot be played.
    testsupport::WriteFile(bad, whole.substr(0, whole.size() / 3));
    t.list.m_finished = true;
    t.list.m_apps.push_back({.m_name = "a", .m_bundleID = "com.test.a", .m_videoPath = bad});
    t.list.m_apps.push_back({.m_name = "b", .m_bundleID = "com.test.b", .m_videoPath = good});
    Banner::ShowCrossPromotion(engine::Vector3{0, 0, 0});
    // Ends as soon as the tile moves on; the limit of 600 frames turns a tile that never does into
    // a failed test instead of a hang.
    for (int i = 0; i < 600 && t.Showing() == "a"; ++i) t.engine.Frame();
    EXPECT_EQ(t.Showing(), "b");
    EXPECT_FALSE(fs::exists(bad));
    nlohmann::json r = t.Report("promo_tile");
    ASSERT_EQ(r["video_failures"].size(), 1u);
    EXPECT_EQ(r["video_failures"][0]["app"], "a");
    // Gives b's video a few frames to open before its state is read.
    t.engine.RunFrames(10);
    EXPECT_EQ(t.Report("promo_tile")["video"]["state"], "playing");

    // ExitButton moves to the next app, and with two in the list b is followed by a.
    t.Button("ExitButton").Click();
    t.engine.RunFrames(10);
    EXPECT_EQ(t.Showing(), "a");
    EXPECT_FALSE(t.Image().enabled());
    // Still one failure: coming back to a did not start its deleted file again.
    EXPECT_EQ(t.Report("promo_tile")["video_failures"].size(), 1u);
}

TEST(PromotionPage, ComesOnTheTenthCallThenEveryFifth) {
    Tile t;
    t.Apps({"a", "b"});
    std::vector<int> shownAt;
    // Twenty calls cover the long first wait of ten and two of the shorter waits of five.
    for (int call = 1; call <= 20; ++call)
        if (t.page.ShowCrossPromotion()) shownAt.push_back(call);
    EXPECT_EQ(shownAt, (std::vector<int>{10, 15, 20}));
    EXPECT_EQ(t.Report("promo_page")["calls"], 20);
    EXPECT_EQ(t.Report("promo_page")["shown"], 3);
    EXPECT_TRUE(t.page.IsEnabled());
    EXPECT_EQ(t.page.m_showingApp->m_name, "a");  // 10: a, 15: b, 20: a
}

TEST(PromotionPage, NeverWithoutAListAndAnInstalledAppPassesTheTurnOn) {
    Tile t;
    // Twelve calls go past the tenth, so it is the empty list that keeps the page away and not the
    // count.
    for (int call = 1; call <= 12; ++call) EXPECT_FALSE(t.page.ShowCrossPromotion());
    t.Apps({"a", "b"});
    engine::App::SetInstalledApps({"com.test.a"});
    // With 1 left the next call is due, which spares the test the nine before it.
    t.page.m_nRemainning = 1;
    // The refusal uses up a's turn but does not start a new wait, so the very next call may show
    // b.
    EXPECT_FALSE(t.page.ShowCrossPromotion());  // a's turn, installed
    EXPECT_TRUE(t.page.ShowCrossPromotion());   // b at once
    EXPECT_EQ(t.page.m_showingApp->m_name, "b");
}

TEST(PromotionPage, DownloadOpensTheStorePageAndCloses) {
    Tile t;
    t.Apps({"a"});
    t.page.m_nRemainning = 1;
    ASSERT_TRUE(t.page.ShowCrossPromotion());
    t.Button("DownloadButton").Click();
    // Compares the whole vector, so a second link would fail the test as well.
    EXPECT_EQ(engine::App::OpenedURLs(), std::vector<std::string>{Zv::ZvCrossPromotionHandler::GetStoreLink("com.test.a")});
    EXPECT_FALSE(t.page.IsEnabled());
    EXPECT_FALSE(t.page.sceneObject().IsActive());
}

TEST(StreamVideo, PlayPauseStartsThenTogglesPauseAndResume) {
    engine::Engine e;
    auto& o = e.CreateObject("Video");
    auto& image = o.Add<ui::RawImage>();
    auto& video = o.Add<Zv::ZvStreamVideo>();
    video.m_frameImage = image;
    video.SetVideoSource(testsupport::MakeClip("plain"));
    // The first call starts the video, which clears m_firstRun; later calls switch between pause
    // and play.
    video.PlayPause();
    e.RunFrames(5);
    EXPECT_FALSE(video.m_firstRun);
    EXPECT_EQ(video.State(), engine::VideoState::Playing);
    video.PlayPause();
    EXPECT_TRUE(video.m_isPaused);
    EXPECT_EQ(video.State(), engine::VideoState::Paused);
    // The count must stand still over ten frames while paused and grow again after Toggle.
    const long long frames = video.FramesShown();
    e.RunFrames(10);
    EXPECT_EQ(video.FramesShown(), frames);
    video.Toggle();
    e.RunFrames(10);
    EXPECT_FALSE(video.m_isPaused);
    EXPECT_GT(video.FramesShown(), frames);
}

TEST(StreamVideo, AFileThatIsNotAVideoEndsInErrorWithTheImageHidden) {
    engine::Engine e;
    const std::string dir = Folder("stream");
    // Playlist text under an .mp4 name: the ending must not be enough to make it play or to have
    // its address followed.
    testsupport::WriteFile(dir + "/list.mp4", "#EXTM3U\n#EXTINF:1,\nhttp://127.0.0.1:9/x.ts\n");
    auto& o = e.CreateObject("Video");
    auto& image = o.Add<ui::RawImage>();
    auto& video = o.Add<Zv::ZvStreamVideo>();
    video.m_frameImage = image;
    video.PlayVideo(dir + "/list.mp4", true);
    // Waits for the failure to be recorded, for 30 frames at most.
    for (int i = 0; i < 30 && video.m_failedPath.empty(); ++i) e.Frame();
    EXPECT_EQ(video.State(), engine::VideoState::Error);
    EXPECT_EQ(video.m_failedPath, dir + "/list.mp4");
    EXPECT_FALSE(image.enabled());
}

TEST(SplashGoneDetector, RaisesOnceOnPureRedAndGivesUpAfterItsBound) {
    struct Case {
        uint8_t red;
        bool raised;
    } cases[] = {{252, false}, {255, true}};  // 252/255 is red 0.99
    for (const Case& c : cases) {
        engine::Engine e;
        auto& o = e.CreateObject("Splash");
        // Kept inactive while the bound, the pixel reader and the callback are set, so the
        // detector cannot begin checking before it is complete.
        o.SetActive(false);
        auto& d = o.Add<Zv::SplashGoneDetector>();
        int reads = 0, raised = 0;
        d.maxChecks = 20;
        d.readPixel = [&](int x, int y, uint8_t* rgba) {
            ++reads;
            EXPECT_EQ(x, 640);
            EXPECT_EQ(y, 0);
            // Red appears on the fifth read, so the detector must go on after four reads of 0.
            rgba[0] = reads >= 5 ? c.red : 0;
            return true;
        };
        d.onSplashScreenHidden.push_back([&] { ++raised; });
        o.SetActive(true);
        // Twice the bound of 20, so a detector that did not stop would show up in the number of
        // reads.
        e.RunFrames(40);
        EXPECT_EQ(d.splashScreenHidden, c.raised);
        EXPECT_EQ(raised, c.raised ? 1 : 0);
        // Either way reading ends: after the fifth read once the red is seen, or after the
        // twentieth without it.
        EXPECT_EQ(reads, c.raised ? 5 : 20) << "one read per frame, bounded";
    }
}

}  // namespace

namespace {

TEST(PromotionTile, ShownBeforeTheListTakesTheFirstAppOnceOneIsReady) {
    Tile t;
    // Shown while the list is still empty, so the tile starts without an app.
    Banner::ShowCrossPromotion(engine::Vector3{0, 0, 0});
    t.engine.RunFrames(3);
    EXPECT_EQ(t.Showing(), "(none)");
    t.Apps({"a", "b"});
    // No second Show call is made: the tile has to notice the new apps during its frames.
    t.engine.RunFrames(3);
    EXPECT_EQ(t.Showing(), "a");
    EXPECT_TRUE(t.Image().enabled());
    t.engine.RunFrames(3);
    EXPECT_EQ(t.Showing(), "a") << "taken once, not on every frame";
}

}  // namespace
