// The real window under Xvfb: a mode scene with a fixed seed, dragged across with a recorded
// input script, then the screenshot and the report are checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include "tests/support/Screenshots.h"

namespace fs = std::filesystem;

using testsupport::HaveXvfb;
using testsupport::Pixels;
using testsupport::ReadPng;

namespace {

// Horizontal strokes back and forth across the upper middle of a 1280x720 screen, where the
// throws peak, for `frames` frames. The last stroke moves until the final frame, so that its
// trail is on the screenshot however long a frame takes.
std::string DragScript(int frames) {
    std::ostringstream s;
    const int strokeFrames = 24, gap = 6;
    const int lastStart = frames - 1 - strokeFrames;
    auto stroke = [&](int start, int n, bool release) {
        const float y = 330.0f + static_cast<float>((n * 53) % 220);
        for (int f = 0; f <= strokeFrames; ++f) {
            const float t = static_cast<float>(f) / strokeFrames;
            const float x = n % 2 == 0 ? 80 + 1120 * t : 1200 - 1120 * t;
            s << start + f << " mouse " << (f == 0 ? "down" : "move") << ' ' << x << ' ' << y << '\n';
        }
        if (release) s << start + strokeFrames + 1 << " mouse up 640 " << y << '\n';
    };
    int n = 0;
    for (int start = 30; start + strokeFrames + gap < lastStart; start += strokeFrames + gap) stroke(start, n++, true);
    stroke(lastStart, n, false);
    s << frames << " end\n";
    return s.str();
}

}  // namespace

TEST(WindowEndToEnd, DraggedRoundDrawsFruitTrailAndHudAndCuts) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = fs::path(testing::TempDir()) / "pomvander-e2e";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const int frames = 600;
    std::ofstream(dir / "drag.txt") << DragScript(frames);
    const std::string cmd = "ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' " + std::string(POMVANDER_BINARY) +
                            " --scene ArcadeModeScene --seed 3 --frames " + std::to_string(frames) +
                            " --data-dir " + (dir / "data").string() + " --input-script " + (dir / "drag.txt").string() +
                            " --screenshot " + (dir / "shot.png").string() + " --report " + (dir / "report.json").string() +
                            " > " + (dir / "log.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "log.txt");

    nlohmann::json report;
    std::ifstream(dir / "report.json") >> report;
    int cuts = 0;
    for (int c : report["game"]["cuts_by_orientation"]) cuts += c;
    EXPECT_GT(cuts, 0);
    EXPECT_EQ(report["active_scene"], "ArcadeModeScene");

    const Pixels shot = ReadPng((dir / "shot.png").string());
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    int vivid = 0, hudWhite = 0, trailWhite = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const unsigned char* p = shot.At(x, y);
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            if (hi > 140 && hi - lo > 120) ++vivid;  // fruit skins; the wooden arena is dull
            if (lo > 225) (y < 130 ? hudWhite : trailWhite)++;
        }
    }
    EXPECT_GT(vivid, 400) << "no fruit on screen";
    EXPECT_GT(hudWhite, 300) << "no HUD text";
    EXPECT_GT(trailWhite, 150) << "no blade trail";
}

// Fullscreen on a display without a window manager: the picture has the whole screen's size and a
// real pointer press (xdotool) in the part beyond 1280x720 reaches the game there.
TEST(WindowEndToEnd, FullscreenDrawsTheWholeScreenAndTakesStrokesAllOverIt) {
    if (!HaveXvfb() || std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run or xdotool is missing";
    const fs::path dir = fs::path(testing::TempDir()) / "pomvander-fullscreen";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Strokes one after the other in the right-hand strip beyond 1280 until the game exits, so a trail is
    // on the last frame; a press held from before the arena showed would cut nothing.
    std::ofstream(dir / "run.sh") << "game=\"$1\"; shift\n"
                                     "\"$game\" \"$@\" &\n"
                                     "pid=$!\n"
                                     "for i in $(seq 1 100); do w=$(xdotool search --pid $pid 2>/dev/null | head -1); [ -n \"$w\" ] && break; sleep 0.1; done\n"
                                     "sleep 1.5\n"
                                     "while kill -0 $pid 2>/dev/null; do\n"
                                     "  moves=''\n"
                                     "  for x in 1560 1530 1500 1470 1440 1410 1380 1350 1320 1300; do moves=\"$moves mousemove $x $((420 + (1560 - x) / 2)) sleep 0.016\"; done\n"
                                     "  xdotool mousemove 1580 410 mousedown 1 $moves mouseup 1 2>/dev/null\n"
                                     "done\n"
                                     "wait $pid\n";
    const std::string cmd = "ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1600x900x24' sh " + (dir / "run.sh").string() + " " +
                            std::string(POMVANDER_BINARY) + " --fullscreen --scene ArcadeModeScene --seed 3 --seconds 6 --data-dir " +
                            (dir / "data").string() + " --screenshot " + (dir / "shot.png").string() + " --record " +
                            (dir / "input.txt").string() + " > " + (dir / "log.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "log.txt");

    // Each stroke is pressed at x = 1580, beyond a 1280-wide window: only a window that covers the
    // screen hears the press, and it must reach the game at the same drawable x.
    std::ifstream recorded(dir / "input.txt");
    int farPresses = 0;
    for (std::string line; std::getline(recorded, line);) {
        std::istringstream words(line);
        std::string frame, device, what;
        float x = 0;
        if (words >> frame >> device >> what >> x && device == "mouse" && what == "down" && x >= 1570) ++farPresses;
    }
    EXPECT_GT(farPresses, 0) << "no press beyond x = 1280 reached the game; see " << (dir / "input.txt");

    const Pixels shot = ReadPng((dir / "shot.png").string());
    ASSERT_EQ(shot.width, 1600) << "not drawn at the screen's size";
    ASSERT_EQ(shot.height, 900);
    int lit = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const unsigned char* p = shot.At(x, y);
            if (std::max({p[0], p[1], p[2]}) > 40) ++lit;
        }
    EXPECT_GT(lit, shot.width * shot.height / 2) << "part of the screen left black";
}
