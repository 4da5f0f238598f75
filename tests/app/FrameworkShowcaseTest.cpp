// The framework showcase scene run as a player would start it: headless for its report, and in
// a real window under Xvfb for the marked share's picture and the sliced panel's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include "tests/support/Screenshots.h"

namespace fs = std::filesystem;

using testsupport::HaveXvfb;
using testsupport::Pixels;
using testsupport::ReadPng;

namespace {

bool Near(const unsigned char* p, int r, int g, int b, int tolerance = 12) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs the showcase; the report, or null when the run failed.
nlohmann::json RunHeadless(const fs::path& dir, int seed, int frames) {
    const std::string cmd = std::string(POMVANDER_BINARY) + " --headless --scene FrameworkShowcase --seed " + std::to_string(seed) +
                            " --frames " + std::to_string(frames) + " --data-dir " + (dir / "data").string() + " --report " +
                            (dir / "report.json").string() + " > " + (dir / "log.txt").string() + " 2>&1";
    if (std::system(cmd.c_str()) != 0) return nullptr;
    nlohmann::json report;
    std::ifstream(dir / "report.json") >> report;
    return report;
}

}  // namespace

TEST(FrameworkShowcase, HeadlessRunReportsWhatEachPieceDid) {
    const fs::path dir = FreshDir("pomvander-showcase");
    const nlohmann::json report = RunHeadless(dir, 7, 240);
    ASSERT_FALSE(report.is_null()) << "see " << (dir / "log.txt");
    EXPECT_EQ(report["active_scene"], "FrameworkShowcase");
    const nlohmann::json& f = report["framework"];
    ASSERT_TRUE(f.is_object()) << report.dump(2);

    // Layout: a 200 x 100 picture halves the badge's height; the list panel is the list less
    // one entry plus the extra; the bar spans its markers; the edge markers sit 10 units in
    // front of the camera at the middle of the left and right edges.
    EXPECT_NEAR(f["scales"]["fixed_size"][0].get<double>(), 1, 1e-4);
    EXPECT_NEAR(f["scales"]["fixed_size"][1].get<double>(), 0.5, 1e-4);
    EXPECT_NEAR(f["scales"]["pop_title"].get<double>(), 1, 1e-3) << "rested after its pop";
    EXPECT_NEAR(f["scales"]["snap_current"].get<double>(), 1.25, 1e-4);
    EXPECT_NEAR(f["list_width"].get<double>(), 500, 1e-3);
    EXPECT_NEAR(f["resize_width"].get<double>(), 500, 1e-3);
    const double halfWidth = 10 * std::tan(30 * 3.14159265358979 / 180) * 1280 / 720;
    EXPECT_NEAR(f["marker_position"]["left"][0].get<double>(), -halfWidth, 1e-3);
    EXPECT_NEAR(f["marker_position"]["right"][0].get<double>(), halfWidth, 1e-3);
    EXPECT_NEAR(f["marker_position"]["left"][1].get<double>(), 0, 1e-3);
    EXPECT_NEAR(f["marker_position"]["left"][2].get<double>(), 0, 1e-3);
    EXPECT_EQ(f["resizes"], 1) << "the first look at the screen, nothing after";

    // Pools: six coins taken from four (one growth step of five), one given back; two copies
    // per category, one coin and both gems in use.
    EXPECT_EQ(f["pools"]["coins"]["copies"], 9);
    EXPECT_EQ(f["pools"]["coins"]["busy"], 5);
    EXPECT_EQ(f["pools"]["coins"]["free"], 4);
    EXPECT_EQ(f["pools"]["categories"]["ShowcaseCoin"]["free"], 1);
    EXPECT_EQ(f["pools"]["categories"]["ShowcaseGem"]["free"], 0);

    // The chooser: never the excluded or the weightless candidate, shares near the weights.
    const nlohmann::json& counts = f["chooser"]["counts"];
    EXPECT_FALSE(counts.contains("excluded"));
    EXPECT_FALSE(counts.contains("weightless"));
    const int apple = counts.value("apple", 0), banana = counts.value("banana", 0), bomb = counts.value("bomb", 0);
    EXPECT_EQ(apple + banana + bomb, 1000);
    EXPECT_NEAR(apple, 500, 60);
    EXPECT_NEAR(banana, 300, 60);
    EXPECT_NEAR(bomb, 200, 60);
    EXPECT_EQ(f["stat"]["current"], 100) << "40 + 80 held at the maximum";
    EXPECT_TRUE(f["stat"]["reach_max"].get<bool>());

    EXPECT_GE(f["effects"]["bolt_runs"].get<int>(), 1);
    EXPECT_GE(f["effects"]["bolt_triggers"].get<int>(), 1);
    EXPECT_TRUE(f["effects"]["sparkle_playing"].get<bool>());

    // Headless, the marked share cannot capture: it says so and shares nothing.
    EXPECT_TRUE(f["share_requested"].get<bool>());
    EXPECT_EQ(report["services"]["share"]["capture_failures"], 1);
    EXPECT_TRUE(report["services"]["share"]["requests"].empty());

    const nlohmann::json again = RunHeadless(FreshDir("pomvander-showcase-again"), 7, 30);
    ASSERT_FALSE(again.is_null());
    EXPECT_EQ(again["framework"]["chooser"]["counts"], counts) << "the same seed draws the same";
}

TEST(FrameworkShowcase, WindowedMarkedShareWritesThePanelAndTheSlicedPanelKeepsItsRim) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = FreshDir("pomvander-showcase-window");
    const std::string cmd = "ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' " + std::string(POMVANDER_BINARY) +
                            " --scene FrameworkShowcase --frames 60 --data-dir " + (dir / "data").string() + " --screenshot " +
                            (dir / "shot.png").string() + " --report " + (dir / "report.json").string() + " > " +
                            (dir / "log.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "log.txt");

    nlohmann::json report;
    std::ifstream(dir / "report.json") >> report;
    const nlohmann::json& requests = report["services"]["share"]["requests"];
    ASSERT_EQ(requests.size(), 1u) << report["services"].dump(2);
    EXPECT_EQ(requests[0]["text"], "Framework showcase");
    EXPECT_EQ(requests[0]["url"], "https://example.org/pomvander");

    // The marked rectangle is the 360 x 240 share panel (canvas scale 1), nothing around it.
    const Pixels marked = ReadPng(requests[0]["file"].get<std::string>());
    ASSERT_EQ(marked.width, 360);
    ASSERT_EQ(marked.height, 240);
    int panel = 0;
    for (int y = 0; y < marked.height; ++y)
        for (int x = 0; x < marked.width; ++x) panel += Near(marked.At(x, y), 26, 140, 128);
    EXPECT_GT(panel, marked.width * marked.height * 98 / 100);

    // The sliced panel: 460 x 150 at (450, 175) from the top-left, a 64-pixel picture with a
    // 16-pixel rim. Sliced, the rim stays 16 pixels wide; stretched it would be 115 across
    // and 37 down.
    const Pixels shot = ReadPng((dir / "shot.png").string());
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    struct Probe {
        const char* what;
        int x, y;
        bool rim;
    };
    const Probe probes[] = {
        {"left rim", 450 + 8, 250, true},       {"inside the left rim", 450 + 30, 250, false},
        {"right rim", 910 - 8, 250, true},      {"inside the right rim", 910 - 30, 250, false},
        {"top rim", 680, 175 + 8, true},        {"below the top rim", 680, 175 + 30, false},
        {"bottom rim", 680, 325 - 8, true},     {"above the bottom rim", 680, 325 - 30, false},
        {"top-left corner", 450 + 6, 175 + 6, true}, {"middle", 680, 250, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        const unsigned char* px = shot.At(p.x, p.y);
        if (p.rim)
            EXPECT_TRUE(Near(px, 230, 51, 38, 20)) << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
        else
            EXPECT_TRUE(Near(px, 38, 191, 64, 20)) << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
    }
}

TEST(FrameworkShowcase, WindowResizedByTheUserMovesTheEdgeMarkersAndIsSeenOnce) {
    if (!HaveXvfb() || std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run or xdotool is missing";
    const fs::path dir = FreshDir("pomvander-showcase-resize");
    // The game in the background; once its window shows its first frame, the "user" drags it to
    // 800 x 600 (a drag before the game reads its first size would be no resize at all).
    std::ofstream(dir / "run.sh") << "#!/bin/sh\n"
                                     "\"$1\" --scene FrameworkShowcase --seconds 10 --data-dir \"$2/data\" --report \"$2/report.json\" > \"$2/log.txt\" 2>&1 &\n"
                                     "game=$!\n"
                                     "for i in $(seq 1 100); do w=$(xdotool search --pid $game 2>/dev/null | head -1); [ -n \"$w\" ] && break; sleep 0.1; done\n"
                                     "for i in $(seq 1 200); do grep -q 'first frame shown' \"$2/log.txt\" && break; sleep 0.1; done\n"
                                     "sleep 1\n"
                                     "xdotool windowsize \"$w\" 800 600\n"
                                     "wait $game\n";
    fs::permissions(dir / "run.sh", fs::perms::owner_all);
    const std::string cmd = "ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' " + (dir / "run.sh").string() + " " +
                            std::string(POMVANDER_BINARY) + " " + dir.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "log.txt");
    nlohmann::json report;
    std::ifstream(dir / "report.json") >> report;
    const nlohmann::json& f = report["framework"];
    EXPECT_EQ(f["resizes"], 2) << "the first size and the new one";
    const double halfWidth = 10 * std::tan(30 * 3.14159265358979 / 180) * 800 / 600;
    EXPECT_NEAR(f["marker_position"]["left"][0].get<double>(), -halfWidth, 1e-3);
    EXPECT_NEAR(f["marker_position"]["right"][0].get<double>(), halfWidth, 1e-3);
}
