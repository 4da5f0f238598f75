// The house ads in the real window under Xvfb: the banner and an interstitial are drawn, the
// interstitial's close button (a real mouse click) closes it, and the home page's RATE button,
// lifted above the banner, still takes a click.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/Screenshots.h"

namespace fs = std::filesystem;

using testsupport::Pixels;
using testsupport::ReadPng;

namespace {

// The interstitial's green poster, and the banner's orange-to-crimson strip.
bool PosterGreen(int r, int g, int b) { return g > 130 && g - r > 50 && g - b > 40; }
bool BannerWarm(int r, int g, int b) { return r > 170 && g < 150 && b < 130 && r - g > 60; }

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

TEST(AdsWindow, BannerAndInterstitialAreDrawnTheCloseButtonClosesAndTheBottomRowStaysClickable) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = fs::path(testing::TempDir()) / "pomvander-ads-window";
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    const std::string data = (dir / "data").string(), opened = (dir / "opened.txt").string();
    {
        std::ofstream opener(dir / "bin" / "xdg-open");
        opener << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << Quote(opened) << "\n";
    }
    fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);

    // 1280 x 720: canvas pixels are screen pixels and the banner is 50 high. The close button's
    // centre is 60 below the top-right corner's inset; RATE sits at (150, 54) over the banner's
    // height. The window paces to 60 frames a second at most, so frame 330 is well past the
    // close button's three-second countdown.
    const int bannerHeight = 50, rateX = 150, rateY = 54 + bannerHeight;
    std::ofstream(dir / "actions.txt") << "30 must_interstitial\n150 screenshot\n";
    std::ofstream(dir / "clicks.txt") << "329 mouse move 1220 660\n330 mouse down 1220 660\n332 mouse up 1220 660\n"
                                      << "399 mouse move " << rateX << ' ' << rateY << "\n400 mouse down " << rateX << ' '
                                      << rateY << "\n402 mouse up " << rateX << ' ' << rateY << "\n";
    const std::string run = "export PATH=" + Quote((dir / "bin").string()) + ":$PATH ALSOFT_DRIVERS=null; exec " +
                            std::string(POMVANDER_BINARY) + " --scene MainMenuScene --frames 460 --data-dir " + Quote(data) +
                            " --actions " + Quote((dir / "actions.txt").string()) + " --input-script " +
                            Quote((dir / "clicks.txt").string()) + " --screenshot " + Quote((dir / "end.png").string()) +
                            " --report " + Quote((dir / "report.json").string());
    const std::string command = "timeout 240 xvfb-run -a -s '-screen 0 1280x720x24' sh -c " + Quote(run) + " > " +
                                Quote((dir / "log.txt").string()) + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "log.txt");

    std::string during;
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().ends_with("_screenshot.png")) during = e.path().string();
    ASSERT_FALSE(during.empty()) << "no screenshot while the interstitial was up";
    const Pixels up = ReadPng(during), end = ReadPng((dir / "end.png").string());
    ASSERT_EQ(up.width, 1280);
    ASSERT_EQ(end.height, 720);

    // While up, the poster covers the middle of the screen (its right half, where the menu has
    // nothing green of its own).
    EXPECT_GT(up.Count(100, 620, PosterGreen, 660, 1140), 60000) << "no interstitial drawn";
    // At the end it is gone and the banner strip fills the bottom rows, and only those.
    EXPECT_LT(end.Count(100, 620, PosterGreen, 660, 1140), 500) << "the interstitial is still on screen";
    EXPECT_GT(end.Count(720 - bannerHeight, 720, BannerWarm), 1280 * bannerHeight / 2) << "no banner drawn";
    EXPECT_LT(end.Count(600, 720 - bannerHeight - 2, BannerWarm), 1280 * 20) << "banner taller than reported";

    nlohmann::json report;
    std::ifstream(dir / "report.json") >> report;
    const nlohmann::json& ads = report["services"]["ads"];
    EXPECT_EQ(ads["banner"]["visible"], true) << ads;
    EXPECT_EQ(ads["banner"]["height"], bannerHeight);
    bool closed = false;
    for (const auto& slot : ads["interstitials"])
        for (const auto& event : slot["events"]) closed = closed || event == "closed";
    EXPECT_TRUE(closed) << "the close button did not close the interstitial: " << ads;

    // The click at RATE's lifted place reached RATE (the store page), not the banner (the maker's page).
    std::ifstream in(opened);
    std::vector<std::string> links;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("https://", 0) == 0) links.push_back(line);  // not the shared screenshot
    ASSERT_FALSE(links.empty()) << "the click at RATE opened nothing; see " << (dir / "log.txt");
    for (const std::string& link : links) EXPECT_NE(link.find("/store/apps/details?id="), std::string::npos) << link;
}
