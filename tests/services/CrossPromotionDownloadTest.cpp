/*
 * Runs the cross-promotion downloader against a loopback web server and checks its files, retries
 * and cache. A test describes the server's answers as a JSON scenario, and Launch then runs engine
 * frames until the handler has fetched the app list and after it one video per promoted app.
 * Results are read from the handler's download records, where entry 0 is the list and the videos
 * follow in list order. The server's access log shows what was really requested, as opposed to
 * taken from the cache folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Engine.h"
#include "engine/web/WebClient.h"
#include "services/ZvCrossPromotionHandler.h"
#include "tests/support/Clips.h"
#include "tests/support/LoopbackServer.h"

using namespace Zv;
namespace fs = std::filesystem;

namespace {

// Launch names Pomvander as the running app, so this list yields two promoted apps, Melonaut and
// Kiwiquest, and three downloads with the list itself.
const char* kList =
    "AppList\n{\n  APP Melonaut com.vennor.melonaut 2\n  APP Pomvander com.vennor.pomvander 1\n"
    "  APP Kiwiquest com.vennor.kiwi 1\n}\n";

// The extra text is pasted in as raw JSON members, so callers must pass valid JSON without a
// trailing comma.
std::string Route(const std::string& path, const std::string& extra) { return "{\"path\": \"" + path + "\", " + extra + "}"; }
// The list goes through the JSON library because its line breaks and quotes need escaping inside a
// string.
std::string ListRoute(const std::string& text, const std::string& extra = "\"status\": 200") {
    return Route("/site/vennorstorage/applist_android_video.txt", "\"body\": " + nlohmann::json(text).dump() + ", " + extra);
}
std::string VideoRoute(const std::string& app, const std::string& extra = "\"status\": 200") {
    return Route("/site/vennorstorage/" + app + ".mp4", "\"file\": \"" + testsupport::MakeClip("plain") + "\", " + extra);
}
// The text ends in '[' only before the first route, since a route ends in '}', so that test puts
// commas between routes and none in front.
std::string Scenario(std::initializer_list<std::string> routes) {
    std::string s = "{\"routes\": [";
    for (const auto& r : routes) s += (s.back() == '[' ? "" : ", ") + r;
    return s + "]}";
}

// One launch: a headless engine, the handler pointed at the server and a folder of its own.
struct Launch {
    // All handler settings are made before the first frame, when the engine starts to run it. A
    // non-empty host replaces the server's address. The loop gives up after 1200 frames, so a
    // handler that never finishes shows up as failed expectations and not as a hang.
    explicit Launch(const testsupport::LoopbackServer& server, const std::string& dir, std::string host = "") {
        engine::web::Configure({.caFile = "", .allowLoopbackHttp = true, .connectTimeoutMs = 1000, .totalTimeoutMs = 1500});
        handler.fileHost = host.empty() ? server.Base() : host;
        handler.ownAppName = "Pomvander";
        handler.folder = dir;
        for (int i = 0; i < 1200 && !Done(); ++i) engine.Frame();
    }
    // A failed list ends the launch, as no videos can follow it. After a good list, one record is
    // expected for the list and one for each entry other than the running app: 1 + 2 = 3 for
    // kList.
    bool Done() const {
        const auto& d = handler.downloads();
        if (d.empty()) return false;
        if (d[0].result != RESULT::SUCCESS) return true;
        size_t expected = 1;
        for (const auto& e : handler.m_tempList) expected += e.appName != handler.ownAppName;
        return d.size() == expected;
    }
    // Must stay declared before handler, whose initializer creates an object in this engine.
    engine::Engine engine;
    ZvCrossPromotionHandler& handler = engine::CreateObject("CrossPromotion").Add<ZvCrossPromotionHandler>();
};

// Empties the folder first, since a video left by an earlier run would count as cached and change
// the number of requests.
std::string FreshDir(const std::string& name) {
    const std::string dir = std::string(POMVANDER_TEST_DATA_DIR) + "-promo/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

int Requests(const testsupport::LoopbackServer& server, const std::string& part) {
    int n = 0;
    for (const auto& line : server.AccessLog()) n += line.find(part) != std::string::npos;
    return n;
}

TEST(CrossPromotionDownload, DownloadsOnceThenUsesTheCache) {
    testsupport::LoopbackServer server(Scenario({ListRoute(kList), VideoRoute("Melonaut"), VideoRoute("Kiwiquest")}));
    ASSERT_TRUE(server.Started());
    const std::string dir = FreshDir("happy");
    // A partial file for an app that is not in the list, which the launch is expected to remove.
    testsupport::WriteFile(dir + "/crosspromotion_Old_1.mp4.part", "left from a crash");
    {
        Launch run(server, dir);
        ASSERT_TRUE(run.handler.IsAvailable());
        ASSERT_EQ(run.handler.GetAppCount(), 2);
        EXPECT_EQ(run.handler.m_apps[0].m_name, "Melonaut");
        EXPECT_EQ(run.handler.m_apps[1].m_videoPath, dir + "/crosspromotion_Kiwiquest_1.mp4");
        EXPECT_FALSE(fs::exists(dir + "/crosspromotion_Old_1.mp4.part"));
        EXPECT_TRUE(fs::exists(dir + "/crosspromotion_Melonaut_2.mp4"));
        EXPECT_EQ(Requests(server, "Pomvander"), 0);
        const nlohmann::json report = run.handler.Report();
        EXPECT_EQ(report["downloads"][1]["from_cache"], false);
        EXPECT_EQ(report["downloads"][1]["result"], "SUCCESS");
    }
    // The inner scopes end one launch before the next begins, so the second one can know of the
    // videos only from the folder.
    const size_t before = server.AccessLog().size();
    {
        Launch again(server, dir);
        EXPECT_EQ(again.handler.GetAppCount(), 2);
        EXPECT_EQ(again.handler.downloads()[1].fromCache, true);
    }
    const auto log = server.AccessLog();
    ASSERT_EQ(log.size(), before + 1);  // the list only
    EXPECT_NE(log.back().find("applist"), std::string::npos);
}

// The version is part of the file name, so version 3 does not match the cached version 2 and is
// downloaded beside it.
TEST(CrossPromotionDownload, NewVersionDownloadsANewFileAndKeepsTheOld) {
    const std::string dir = FreshDir("version");
    testsupport::WriteFile(dir + "/crosspromotion_Melonaut_2.mp4", testsupport::ReadFile(testsupport::MakeClip("plain")));
    testsupport::LoopbackServer server(Scenario({ListRoute("AppList\n{\n  APP Melonaut com.vennor.melonaut 3\n}\n"), VideoRoute("Melonaut")}));
    Launch run(server, dir);
    EXPECT_EQ(run.handler.m_apps.at(0).m_videoPath, dir + "/crosspromotion_Melonaut_3.mp4");
    EXPECT_TRUE(fs::exists(dir + "/crosspromotion_Melonaut_2.mp4"));
    EXPECT_EQ(Requests(server, "Melonaut.mp4"), 1);
}

// A server error or a body cut short is tried up to five times, while a 404 ends after one
// attempt. With four failures the fifth attempt still succeeds; with five none is left.
TEST(CrossPromotionDownload, FailuresRetryOnlyWhenTheyMayPass) {
    struct Case {
        const char* name;
        std::string melonaut;  // route extras for the first video
        RESULT result;
        int attempts;
    } cases[] = {
        {"four failures then success", "\"status\": 200, \"fail_first\": 4, \"fail_status\": 503", RESULT::SUCCESS, 5},
        {"five failures", "\"status\": 200, \"fail_first\": 5, \"fail_status\": 500", RESULT::FAILED, 5},
        {"not found is final", "\"status\": 404", RESULT::FAILED, 1},
        {"cut short with a length", "\"status\": 200, \"truncate_at\": 3000", RESULT::FAILED, 5},
        {"cut short without a length", "\"status\": 200, \"truncate_at\": 3000, \"send_length\": false", RESULT::FAILED, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LoopbackServer server(Scenario({ListRoute(kList), VideoRoute("Melonaut", c.melonaut), VideoRoute("Kiwiquest")}));
        // Cleared for each case, otherwise the video saved by the first one would be a cache hit
        // in the rest.
        const std::string dir = FreshDir("fail");
        Launch run(server, dir);
        // Entries 1 and 2 are read below, so the list, Melonaut and Kiwiquest must all have a
        // record.
        ASSERT_GE(run.handler.downloads().size(), 3u);
        EXPECT_EQ(run.handler.downloads()[1].result, c.result);
        EXPECT_EQ(run.handler.downloads()[1].attempts, c.attempts);
        EXPECT_EQ(fs::exists(dir + "/crosspromotion_Melonaut_2.mp4"), c.result == RESULT::SUCCESS);
        EXPECT_FALSE(fs::exists(dir + "/crosspromotion_Melonaut_2.mp4.part"));
        // The walk goes on to the next app.
        EXPECT_EQ(run.handler.downloads()[2].result, RESULT::SUCCESS);
    }
}

// A list that cannot be read as a whole is fetched again, up to five attempts, but a 404 is final.
// The last case is well formed, so the list finishes on the first attempt, yet its names and
// identifiers are refused and no video is requested. The 40 characters kept in the second case end
// at "com.vennor.melo", before the first version number.
TEST(CrossPromotionDownload, ABadListLeavesThePromotionUnavailable) {
    struct Case {
        const char* name;
        std::string list;
        bool finished;
        int attempts;
    } cases[] = {
        {"404", ListRoute(kList, "\"status\": 404"), false, 1},
        {"cut inside a version", ListRoute(std::string(kList).substr(0, 40), "\"status\": 200, \"send_length\": false"), false, 5},
        {"garbage", ListRoute("<html>gone</html>\n"), false, 5},
        {"hostile names", ListRoute("AppList\n{\n  APP \"../../../tmp/pomvander-x\" com.x 1\n  APP \"a b\" \"c#d\" 1\n}\n"), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LoopbackServer server(Scenario({c.list, VideoRoute("Melonaut")}));
        const std::string dir = FreshDir("list");
        Launch run(server, dir);
        EXPECT_EQ(run.handler.m_finished, c.finished);
        EXPECT_FALSE(run.handler.IsAvailable());
        EXPECT_EQ(run.handler.downloads().at(0).attempts, c.attempts);
        EXPECT_EQ(Requests(server, ".mp4"), 0);
        // The path that the first name would lead to if its directory parts were followed.
        EXPECT_FALSE(fs::exists("/tmp/pomvander-x_1.mp4"));
    }
}

TEST(CrossPromotionDownload, NoServerOrASlowOneFailsInBoundedTime) {
    // The ten-second delay is far beyond the 1500 ms total timeout set in Launch, so no attempt
    // gets an answer.
    testsupport::LoopbackServer slow(Scenario({ListRoute(kList, "\"status\": 200, \"delay_ms\": 10000")}));
    // The first host is a local port where no server is expected, so connecting fails; the second
    // accepts the request but answers too late.
    for (const std::string& host : {std::string("http://127.0.0.1:9"), slow.Base()}) {
        SCOPED_TRACE(host);
        const auto start = std::chrono::steady_clock::now();
        Launch run(slow, FreshDir("none"), host);
        EXPECT_EQ(run.handler.downloads().at(0).result, RESULT::FAILED);
        EXPECT_FALSE(run.handler.m_finished);
        // The bound covers all attempts and the pauses between them, not a single request.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    }
}

}  // namespace
