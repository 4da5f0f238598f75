#pragma once
// The one place for build settings (ids, hosts, the save pass phrase).
// Each value has its built-in default, a build can override it with a compile definition,
// and a user configuration can override it with an environment variable of the same name.
#include <string>

namespace Zv {

struct BuildSettings {
    /// Pass phrase of the encrypted save file. Never log it.
    std::string savePassPhrase;

    /// This app's own name in the maker's cross-promotion list (its entry there is skipped).
    std::string appName;
    /// Host of the maker's files (cross-promotion list and videos), scheme included, no slash at the end.
    std::string fileHost;
    /// Package ids a desktop treats as installed, separated by commas or spaces.
    std::string installedApps;

    /// Where ads come from: "house" (creatives made by the game), "server" (an ad host) or "off".
    std::string ads;
    /// Ad server and cloud (remote configuration, messaging) hosts, scheme included, no slash at
    /// the end; empty: none, and requests fail at once.
    std::string adHost;
    std::string cloudHost;
    /// Extra trusted certificates (PEM file) for the web client; empty: the system's only.
    std::string caFile;
    /// "1" allows plain http to 127.0.0.1 (tests); anything else keeps https only.
    std::string httpLoopback;
    /// Total timeout of a web request in milliseconds; empty: the client's default.
    std::string httpTimeoutMs;
    /// How a headless run closes an ad creative: "watch", "early" or a number of seconds.
    std::string adsAutoclose;

    /// The settings of this process, read once.
    static const BuildSettings& Get();
};

}  // namespace Zv
