#pragma once
// The house ad network: the stand-in for a real network on desktop and headless builds.
// Loads succeed after a short delay when a fill source answers; a creative on screen raises the
// application pause notification (true, then false at its close), as on a phone. The close comes
// from the player (CloseCreative, TapCreative) or, in headless runs, from the close rule.
#include <functional>
#include <string>

#include "engine/platform/AdNetwork.h"

namespace engine::ads {

struct Creative {
    std::string art;          // what to draw (a name the game's creatives know, or an image path)
    std::string clickUrl;     // opened on a tap
    double durationSeconds = 5;
};

/// Where fill comes from. Runs on the network's worker thread; false: no fill ("no fill").
using FillSource = std::function<bool(AdKind kind, const std::string& unitId, Creative& out, std::string& error)>;
/// Fill that takes a while (an ad server): called on the thread that asked for the load, it
/// answers later through `done` (filled, the creative, the error when not filled), on any thread.
using FillDone = std::function<void(bool filled, const Creative& creative, const std::string& error)>;
using AsyncFillSource = std::function<void(AdKind kind, const std::string& unitId, FillDone done)>;

struct HouseSettings {
    FillSource fill;          // null: every load fails with "no fill"
    AsyncFillSource asyncFill;  // used instead of `fill` when set
    // Headless close rule: < 0 watch to the end, 0 close at once, > 0 close after that many seconds.
    double autoCloseSeconds = -1;
    // Pixels; 0: the height a phone's full-width banner takes on a screen this tall
    // (32 up to 400 pixels high, 50 up to 720, 90 above).
    int bannerHeight = 0;
};

/// Configures the house network (installing it as the network of the run).
void UseHouseNetwork(HouseSettings settings);

/// The creative on screen (interstitial or rewarded), or null.
const Creative* ShownCreative();
AdKind ShownKind();
/// Seconds the shown creative has been on screen (real time).
double ShownSeconds();
/// Closes the creative on screen (the close button); a rewarded one closed before its end gives no reward.
bool CloseCreative();
/// A tap on the creative on screen: opens its link and raises leaving-application.
bool TapCreative();
/// The creative of the banner on screen, or null.
const Creative* VisibleBanner();
/// A tap on the banner on screen: opens its link and raises leaving-application on it.
bool TapBanner();
/// Advances the creative on screen by real seconds (the frame loop calls it); a rewarded creative
/// that reaches its duration grants its reward and closes.
void Tick(double realSeconds, bool headless);
/// Events not yet delivered to listeners wait here; tests use it to settle the worker.
void WaitForEvents();

}  // namespace engine::ads
