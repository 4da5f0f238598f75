// The program itself with the cross-promotion pointed at the loopback server: headless runs of
// the main menu judged by their report, and one windowed run under Xvfb.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/Clips.h"
#include "tests/support/LoopbackServer.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Has to match the path part of what the handler's URL() builds, or the loopback server would have
// no list to serve.
const char* kListPath = "/site/vennorstorage/applist_android_video.txt";
// Pomvander is the name Headless passes as the running app's own, so runs with this list are
// expected to offer just Melonaut and Kiwiquest.
const char* kList =
    "AppList\n{\n  APP Melonaut com.vennor.melonaut 2\n  APP Pomvander com.vennor.pomvander 1\n"
    "  APP Kiwiquest com.vennor.kiwi 1\n}\n";

// Takes the fields by value, so a caller's object is left unchanged when the path is added.
json Route(const std::string& path, json fields) {
    fields["path"] = path;
    return fields;
}
// The extra fields change how the route answers: {"status", 404} turns the list into an error
// reply while the body stays in place.
json ListRoute(const std::string& text, json extra = json::object()) {
    extra["body"] = text;
    return Route(kListPath, extra);
}
// The same clip is served for whichever app is asked for, so tests tell videos apart by path and
// not by content.
json VideoRoute(const std::string& app, json extra = json::object()) {
    extra["file"] = testsupport::MakeClip("plain");
    return Route("/site/vennorstorage/" + app + ".mp4", extra);
}
std::string Scenario(std::vector<json> routes) { return json{{"routes", routes}}.dump(); }

// What one run of the program leaves behind. A status of -1 means it did not exit normally, and
// report is an empty object when no readable JSON was written.
struct ProgramRun {
    int status = -1;
    json report;
    std::string output;
    // Copies, so that a missing section reads as null instead of stopping the test program.
    json Section(const std::string& name) const { return report.value("services", json::object()).value(name, json::object()); }
    json Promotion() const { return Section("cross_promotion"); }
    json Tile() const { return Section("promo_tile"); }
};

// Wraps text for the shell in single quotes, which keep blanks and $ literal. The text itself must
// not contain a single quote.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Empties the folder before handing it out, so a video cached by an earlier run cannot satisfy a
// test that expects a download.
std::string FreshDir(const std::string& name) {
    const std::string dir = std::string(POMVANDER_TEST_DATA_DIR) + "-promo-run/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Main menu, headless, with the file host and plain http to 127.0.0.1 allowed.
ProgramRun Headless(const std::string& host, const std::string& dataDir, int frames, const std::string& extraArgs = "") {
    // Placed beside the data folder, not in it, so tests that walk the folder see just what the
    // program wrote: .../happy gives .../happy-report.json. The ".." resolves only if the folder
    // exists, hence the create_directories before the run.
    const std::string report = dataDir + "/../" + fs::path(dataDir).filename().string() + "-report.json";
    const std::string out = report + ".out";
    fs::create_directories(dataDir);
    // A report left from an earlier run would otherwise be read as this run's result if the
    // program died before writing one.
    fs::remove(report);
    // The environment applies to this one command. The installed-app list is set to empty, the
    // null driver spares the run a sound device, and the timeout command ends a hung program after
    // 300 seconds with a non-zero status.
    const std::string command = "POMVANDER_FILE_HOST=" + Quote(host) +
                                " POMVANDER_HTTP_LOOPBACK=1 POMVANDER_APP_NAME=Pomvander POMVANDER_HTTP_TIMEOUT_MS=2000"
                                " POMVANDER_INSTALLED_APPS= ALSOFT_DRIVERS=null timeout 300 " +
                                std::string(POMVANDER_BINARY) + " --headless --scene MainMenuScene --frames " + std::to_string(frames) +
                                " --data-dir " + Quote(dataDir) + " --report " + Quote(report) + " " + extraArgs + " >" + Quote(out) +
                                " 2>&1";
    ProgramRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = testsupport::ReadFile(out);
    std::ifstream in(report);
    // Parses without exceptions: a missing or broken report yields a discarded value, which the
    // next line turns into an empty object so that lookups still work.
    run.report = json::parse(in, nullptr, false);
    if (run.report.is_discarded()) run.report = json::object();
    return run;
}

// The output is searched as well as the status, because the undefined-behaviour sanitizer prints
// "runtime error:" and by default lets the program go on to exit with 0.
void ExpectCleanExit(const ProgramRun& run) {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("runtime error:"), std::string::npos) << run.output;
}

int Requests(const testsupport::LoopbackServer& server, const std::string& part) {
    int n = 0;
    // A line counts once however often it contains the text, so the result is a number of
    // requests.
    for (const auto& line : server.AccessLog()) n += line.find(part) != std::string::npos;
    return n;
}

// Keeps the report's order, which the tests compare too.
std::vector<std::string> Names(const json& apps) {
    std::vector<std::string> names;
    for (const auto& a : apps) names.push_back(a["name"]);
    return names;
}

TEST(CrossPromotionRun, DownloadsThenPlaysFromTheCacheOnTheNextLaunch) {
    testsupport::LoopbackServer server(Scenario({ListRoute(kList), VideoRoute("Melonaut"), VideoRoute("Kiwiquest")}));
    ASSERT_TRUE(server.Started());
    const std::string dir = FreshDir("happy");
    // Both launches share one folder and one server. The order matters: the first fills the cache
    // that the second has to use.
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "from the cache" : "first launch");
        // The server's log grows over both launches, so each launch is judged by the difference.
        const size_t before = server.AccessLog().size();
        const ProgramRun run = Headless(server.Base(), dir, 240);
        ExpectCleanExit(run);
        const json p = run.Promotion();
        EXPECT_EQ(p["finished"], true);
        EXPECT_EQ(p["available"], true);
        EXPECT_EQ(Names(p["apps"]), (std::vector<std::string>{"Melonaut", "Kiwiquest"}));
        // Entry 0 is the list, 1 is Melonaut and 2 is Kiwiquest. A video taken from the cache is
        // still reported as a successful download.
        ASSERT_EQ(p["downloads"].size(), 3u);
        for (const auto& d : p["downloads"]) EXPECT_EQ(d["result"], "SUCCESS") << d;
        EXPECT_EQ(p["downloads"][1]["from_cache"], second);
        // The file name carries the app's name and the version from the list, here 2.
        EXPECT_EQ(p["apps"][0]["video"], dir + "/crosspromotion_Melonaut_2.mp4");
        // Only the list is fetched again; this app's own entry never is.
        EXPECT_EQ(server.AccessLog().size() - before, second ? 1u : 3u);
        EXPECT_EQ(Requests(server, "Pomvander"), 0);

        const json t = run.Tile();
        EXPECT_EQ(t["enabled"], true);
        EXPECT_EQ(t["showing_app"], "Melonaut");
        EXPECT_EQ(t["video"]["state"], "playing");
        // A count above 30 shows that the video kept advancing, which the state alone would not
        // prove.
        EXPECT_GT(t["frames_shown"].get<int>(), 30);
        // On screen, above the ad banner's band at the bottom (100 px).
        ASSERT_TRUE(t["tile"].is_object()) << t;
        // The tile's y counts from the bottom of the screen, so 100 clears the banner's band and y
        // plus height has to stay within the 720 rows.
        EXPECT_GE(t["tile"]["x"].get<float>(), 0);
        EXPECT_GE(t["tile"]["y"].get<float>(), 100);
        EXPECT_LE(t["tile"]["y"].get<float>() + t["tile"]["height"].get<float>(), 720);
    }
}

TEST(CrossPromotionRun, WithoutAListTheTileStaysEmpty) {
    struct Case {
        const char* name;
        std::vector<json> routes;  // empty: no server at all
        // Left empty where the error text is not compared, as the wording of a failed connection
        // may vary.
        std::string error;
        // A connection that fails is tried five times; a 404 is final after the first answer.
        int attempts;
    } cases[] = {
        {"no server", {}, "", 5},
        {"404 list", {ListRoute(kList, {{"status", 404}}), VideoRoute("Melonaut")}, "HTTP 404", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LoopbackServer server(Scenario(c.routes));
        // The case without routes skips the loopback server and uses an address where no
        // connection is expected to succeed.
        const std::string host = c.routes.empty() ? "http://127.0.0.1:9" : server.Base();
        // More frames than the 240 of a good run, because the attempts are spaced by growing
        // waits; the fourth alone is 4 seconds by BackoffSeconds.
        const ProgramRun run = Headless(host, FreshDir("nolist"), 900);
        ExpectCleanExit(run);
        const json p = run.Promotion();
        EXPECT_EQ(p["finished"], false);
        EXPECT_EQ(p["available"], false);
        // One download means just the list was tried: video addresses come from its entries, so
        // without it no .mp4 can be requested.
        ASSERT_EQ(p["downloads"].size(), 1u) << p;
        EXPECT_EQ(p["downloads"][0]["result"], "FAILED");
        EXPECT_EQ(p["downloads"][0]["attempts"], c.attempts);
        if (!c.error.empty()) {
            EXPECT_EQ(p["downloads"][0]["error"], c.error);
        }
        EXPECT_EQ(Requests(server, ".mp4"), 0);
        EXPECT_EQ(run.Tile()["enabled"], true);
        // The tile is still enabled but names no app, which the report writes as null and not as
        // an empty string.
        EXPECT_EQ(run.Tile()["showing_app"], nullptr);
    }
}

TEST(CrossPromotionRun, AVideoThatKeepsFailingIsLeftOutAndTheNextStillDownloads) {
    // fail_first is far above the number of attempts, so Melonaut's video never gets past status
    // 500, while Kiwiquest's works from the first request.
    testsupport::LoopbackServer server(
        Scenario({ListRoute(kList), VideoRoute("Melonaut", {{"fail_first", 1000}, {"fail_status", 500}}), VideoRoute("Kiwiquest")}));
    const std::string dir = FreshDir("video500");
    const ProgramRun run = Headless(server.Base(), dir, 900);
    ExpectCleanExit(run);
    const json p = run.Promotion();
    ASSERT_EQ(p["downloads"].size(), 3u) << p;
    EXPECT_EQ(p["downloads"][1]["result"], "FAILED");
    // Status 500 is worth retrying, so all five attempts are used before the app is given up.
    EXPECT_EQ(p["downloads"][1]["attempts"], 5);
    EXPECT_EQ(p["downloads"][1]["error"], "HTTP 500");
    EXPECT_EQ(p["downloads"][2]["result"], "SUCCESS");
    // An app without a video is dropped from the list, so the tile starts with Kiwiquest although
    // Melonaut stands first.
    EXPECT_EQ(Names(p["apps"]), std::vector<std::string>{"Kiwiquest"});
    // A failed download must leave no file under the cache name, or the next launch would take it
    // for a finished video.
    EXPECT_FALSE(fs::exists(dir + "/crosspromotion_Melonaut_2.mp4"));
    EXPECT_EQ(run.Tile()["showing_app"], "Kiwiquest");
    EXPECT_EQ(run.Tile()["video"]["state"], "playing");
}

TEST(CrossPromotionRun, HostileNamesWriteNothingOutsideTheDataFolder) {
    const std::string outside = fs::temp_directory_path() / "pomvander-hostile-run";
    // Removes leftovers of an earlier run, which would make the check that nothing was written
    // here fail for no reason.
    fs::remove_all(outside);
    // Three entries are to be refused: a name that climbs out of the folder, a name with
    // characters that have a meaning in a URL, and a bundle ID whose & would add a parameter to
    // the store link. The fourth is ordinary and shows that the rest of the list is still used.
    const std::string list = "AppList\n{\n  APP \"../../../../../../tmp/pomvander-hostile-run/x\" com.x 1\n"
                             "  APP \"a b?c#d\" com.y 1\n  APP Melonaut \"com.m&id=evil\" 2\n  APP Kiwiquest com.vennor.kiwi 1\n}\n";
    testsupport::LoopbackServer server(Scenario({ListRoute(list), VideoRoute("Kiwiquest")}));
    const std::string dir = FreshDir("hostile");
    const ProgramRun run = Headless(server.Base(), dir, 240);
    ExpectCleanExit(run);
    const json p = run.Promotion();
    // Counts the refused entries too: four read, three skipped, one kept.
    EXPECT_EQ(p["list_entries"], 4);
    ASSERT_EQ(p["skipped_entries"].size(), 3u) << p;
    for (const auto& s : p["skipped_entries"]) EXPECT_EQ(s["reason"], "unsafe name");
    EXPECT_EQ(Names(p["apps"]), std::vector<std::string>{"Kiwiquest"});
    EXPECT_FALSE(fs::exists(outside));
    // The refused names must not reach a request either, so the log is searched for their traces.
    for (const auto& line : server.AccessLog()) {
        EXPECT_EQ(line.find(".."), std::string::npos) << line;
        EXPECT_EQ(line.find("evil"), std::string::npos) << line;
    }
    // Looks at what was really written, in subfolders as well, for characters that come from the
    // refused names.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(' '), std::string::npos) << name;
        EXPECT_EQ(name.find('#'), std::string::npos) << name;
    }
}

// Cache files put in place beforehand are used without a request, so these never reach the
// server; each fails to play, is logged and deleted, and the tile ends in the error state.
TEST(CrossPromotionRun, ACachedVideoThatWillNotPlayIsDeletedWithoutTouchingTheNetwork) {
    // A second server whose one job is to notice a visitor. The playlist case names its /seg.ts,
    // so a player that followed the playlist would appear in this log.
    testsupport::LoopbackServer trap(Scenario({Route("/seg.ts", {{"body", "x"}})}));
    const std::string whole = testsupport::ReadFile(testsupport::MakeClip("plain"));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"playlist", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + trap.Url("/seg.ts") + "\n#EXT-X-ENDLIST\n"},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"garbage", std::string(4096, '\x5a')},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Serves the list and no video, so the run can succeed only by using the file put in place
        // below.
        testsupport::LoopbackServer server(Scenario({ListRoute("AppList\n{\n  APP Melonaut com.vennor.melonaut 2\n}\n")}));
        const std::string dir = FreshDir("corrupt");
        const std::string cached = dir + "/crosspromotion_Melonaut_2.mp4";
        // The name has to be the one the handler looks for, app name and list version, or the file
        // would be ignored and a download tried.
        testsupport::WriteFile(cached, c.bytes);
        const ProgramRun run = Headless(server.Base(), dir, 240);
        ExpectCleanExit(run);
        EXPECT_EQ(Requests(server, ".mp4"), 0);
        // Entry 1 is the video, after the list. Even the empty file counts as cached, so bad
        // content shows up only when it is played.
        EXPECT_EQ(run.Promotion()["downloads"][1]["from_cache"], true);
        const json t = run.Tile();
        EXPECT_EQ(t["video"]["state"], "error") << t;
        EXPECT_EQ(t["frames_shown"], 0);
        // One failure in 240 frames: the broken file is not tried over and over. With a single app
        // in the list there is no other to move on to.
        ASSERT_EQ(t["video_failures"].size(), 1u) << t;
        EXPECT_EQ(t["video_failures"][0]["app"], "Melonaut");
        EXPECT_FALSE(fs::exists(cached));
    }
    // Checked after the loop, so it covers the playlist case among the four.
    EXPECT_TRUE(trap.AccessLog().empty());
}

// The window: the tile's video moves while the menu around it stands still, and a tap on the
// tile hands the store link to the URL opener (a stand-in xdg-open that writes it down).
TEST(CrossPromotionRun, WindowedTileMovesAndATapOpensTheStoreLink) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    testsupport::LoopbackServer server(Scenario({ListRoute(kList), VideoRoute("Melonaut"), VideoRoute("Kiwiquest")}));
    const std::string dir = FreshDir("window");
    const std::string data = dir + "/data", bin = dir + "/bin", opened = dir + "/opened.txt";
    fs::create_directories(bin);
    // Cached beforehand, so the video plays from the first frames; the tile's place comes from
    // this run's report (screen pixels from the bottom-left, as on the 1280 x 720 window).
    const ProgramRun cached = Headless(server.Base(), data, 120);
    // Taken from the headless run, since the windowed run below is started without a report.
    const json tile = cached.Tile()["tile"];
    ASSERT_TRUE(tile.is_object()) << cached.Tile();
    const int left = tile["x"].get<int>(), width = tile["width"].get<int>(), height = tile["height"].get<int>();
    // The report gives the lower edge counted from the bottom, pictures count rows from the top: y
    // 120 and height 200 would give 720 - 120 - 200 = 400.
    const int top = 720 - tile["y"].get<int>() - height;  // rows of a picture count from the top
    // A third of the way in from the left and the bottom keeps the tap off the close button at the
    // top right. tapY stays counted from the bottom, as in the report, unlike top.
    const int tapX = left + width / 3, tapY = tile["y"].get<int>() + height / 3;
    {
        // Appends a line per call, so the number of lines tells how often a link was opened.
        std::ofstream opener(bin + "/xdg-open");
        opener << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << Quote(opened) << "\n";
    }
    // The shell runs a file found through PATH only if it is executable.
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    // The clip loops every second and the window runs at 60 Hz, so two pictures a whole number of
    // seconds apart can look alike however well it plays: the first is compared with two later
    // ones whose distances cannot both be whole seconds at any steady rate above 15 frames a second.
    std::ofstream(dir + "/actions.txt") << "200 screenshot\n230 screenshot\n245 screenshot\n";
    // The tap comes after the last picture at frame 245, so it cannot disturb the comparison. The
    // pointer is moved a frame before the press, the release follows two frames later, and 57
    // frames remain for the link to be opened.
    std::ofstream(dir + "/tap.txt") << "300 mouse move " << tapX << " " << tapY << "\n301 mouse down " << tapX << " " << tapY
                                    << "\n303 mouse up " << tapX << " " << tapY << "\n";
    const std::string script = "export PATH=" + Quote(bin) + ":$PATH POMVANDER_FILE_HOST=" + server.Base() +
                               " POMVANDER_HTTP_LOOPBACK=1 ALSOFT_DRIVERS=null; exec " + std::string(POMVANDER_BINARY) +
                               " --scene MainMenuScene --frames 360 --width 1280 --height 720 --data-dir " + Quote(data) +
                               " --actions " + Quote(dir + "/actions.txt") + " --input-script " + Quote(dir + "/tap.txt");
    // -a picks a free display number, so parallel runs do not collide. The virtual screen has the
    // window's size.
    const std::string command = "timeout 180 xvfb-run -a -s '-screen 0 1280x720x24' sh -c " + Quote(script) + " >" +
                                Quote(dir + "/out.txt") + " 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << testsupport::ReadFile(dir + "/out.txt");

    std::vector<std::string> shots;
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().ends_with("_screenshot.png")) shots.push_back(e.path().string());
    // A directory is listed in no particular order, and the comparison needs the earliest picture
    // at index 0.
    std::sort(shots.begin(), shots.end());
    ASSERT_EQ(shots.size(), 3u) << testsupport::ReadFile(dir + "/out.txt");
    int w[3], h[3], n;
    stbi_uc* px[3];
    // The last argument asks for three channels whatever the file holds; the pixel offsets below
    // depend on it.
    for (int i = 0; i < 3; ++i) px[i] = stbi_load(shots[i].c_str(), &w[i], &h[i], &n, 3);
    ASSERT_TRUE(px[0] && px[1] && px[2]);
    for (int i = 1; i < 3; ++i) {
        // The pictures are compared through one shared offset, so their sizes must agree.
        ASSERT_EQ(w[0], w[i]);
        ASSERT_EQ(h[0], h[i]);
    }
    const int x0 = left, y0 = top, x1 = left + width, y1 = top + height;
    long inside = 0, around = 0;
    for (int later = 1; later < 3; ++later) {
        long changed = 0;
        for (int y = 0; y < h[0]; ++y)
            for (int x = 0; x < w[0]; ++x) {
                // Row times width plus column, times three bytes per pixel; widened to size_t
                // before multiplying.
                const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w[0]) + static_cast<size_t>(x)) * 3;
                const stbi_uc* a = px[0] + i;
                const stbi_uc* b = px[later] + i;
                // The three channel differences are summed and must exceed 24, so slight
                // variations in shade do not count as change.
                const bool differs = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24;
                // Leaves out a 6-pixel rim, so that inside counts the video and not the tile's
                // edge.
                const bool in = x >= x0 + 6 && x < x1 - 6 && y >= y0 + 6 && y < y1 - 6;
                // A band around the tile, clear of the close button on its top-right corner.
                const bool onTile = x >= x0 - 24 && x < x1 + 24 && y >= y0 - 24 && y < y1 + 4;
                // A ring 36 pixels wide: it begins 24 pixels out at the left, right and top and 4
                // below, and ends at 60 and 40.
                const bool near = x >= x0 - 60 && x < x1 + 60 && y >= y0 - 60 && y < y1 + 40 && !onTile;
                changed += in && differs;
                around += near && differs;
            }
        // One moving pair is enough, so inside keeps the larger count, whereas around adds up both
        // pairs because no change is allowed there.
        inside = std::max(inside, changed);
    }
    for (stbi_uc* picture : px) stbi_image_free(picture);
    EXPECT_GT(inside, 2000) << "the video moves";
    EXPECT_EQ(around, 0) << "nothing around the tile changes";
    // The opener also gets the pictures, which the desktop's share sheet hands on.
    std::vector<std::string> storeLinks;
    std::istringstream lines(testsupport::ReadFile(opened));
    for (std::string line; std::getline(lines, line);)
        if (line.find("/store/") != std::string::npos) storeLinks.push_back(line);
    // Exactly one link: press and release together must count as a single tap.
    ASSERT_EQ(storeLinks.size(), 1u) << testsupport::ReadFile(opened) << testsupport::ReadFile(dir + "/out.txt");
    // Melonaut is the first app in the list and so the one on the tile when the tap arrives.
    EXPECT_TRUE(storeLinks[0].ends_with("/store/apps/details?id=com.vennor.melonaut")) << storeLinks[0];
}

}  // namespace
