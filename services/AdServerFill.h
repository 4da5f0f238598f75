#pragma once
// Ad fill from the ad host: GET <host>/ads/<kind>?unit=<id> answers
//     {"creative": "house-banner", "click": "https://...", "duration": 5}
// "creative" names what to draw (the game's own art, or a headline on it), "click" is opened on a
// tap (https only, may be absent) and "duration" is the seconds a creative runs (1..120, absent:
// the kind's default). 204, any error status, a timeout and a body that is not such an object
// are load failures.
#include <string>

#include "engine/platform/HouseAdNetwork.h"

namespace services {

/// Path segment of a kind: "banner", "interstitial" or "rewarded".
const char* AdKindPath(engine::ads::AdKind kind);
/// Reads an answer body into `out`; false with `error` set when it is not a usable creative.
bool ParseAdAnswer(engine::ads::AdKind kind, const std::string& body, engine::ads::Creative& out, std::string& error);
/// A fill source that asks `adHost` (scheme included, no slash at the end). With no host every
/// load fails at once, and the first says so in one log line.
engine::ads::AsyncFillSource AdServerFill(std::string adHost);
/// The seconds a creative of a kind runs when nothing else says.
double DefaultAdSeconds(engine::ads::AdKind kind);

}  // namespace services
