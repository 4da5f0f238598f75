#pragma once
// The services' view of the build settings: the ads mode, the hosts and the web client's rules.
#include <string>

namespace services {

enum class AdsMode { House, Server, Off };

struct ServiceSettings {
    AdsMode ads = AdsMode::House;
    std::string adHost, cloudHost;     // scheme included, no slash at the end; empty: none
    // How a headless run closes a creative: "watch" (to the end), "early" (at once) or seconds.
    std::string adsAutoclose = "watch";
};

/// Read from core/BuildSettings (compile definitions and environment); bad values fall back to
/// the default with one log line.
ServiceSettings FromBuildSettings();
/// Configures engine::web from the build settings (CA file, loopback http, timeout).
void ApplyWebSettings();

}  // namespace services
