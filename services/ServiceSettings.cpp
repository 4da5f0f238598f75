/*
 * Translates the text build settings into the typed settings of the services and into the web
 * client's configuration. An ads mode or timeout that is not accepted leaves the default in place
 * and logs a warning, so neither stops the start-up.
 */
#include "services/ServiceSettings.h"

#include <algorithm>
#include <charconv>

#include "core/BuildSettings.h"
#include "engine/Log.h"
#include "engine/web/WebClient.h"

namespace services {

ServiceSettings FromBuildSettings() {
    const Zv::BuildSettings& b = Zv::BuildSettings::Get();
    ServiceSettings s;
    if (b.ads == "house") s.ads = AdsMode::House;
    else if (b.ads == "server") s.ads = AdsMode::Server;
    else if (b.ads == "off") s.ads = AdsMode::Off;
    else engine::Log::Warning("POMVANDER_ADS must be house, server or off; using house");
    s.adHost = b.adHost;
    s.cloudHost = b.cloudHost;
    s.adsAutoclose = b.adsAutoclose.empty() ? "watch" : b.adsAutoclose;
    return s;
}

void ApplyWebSettings() {
    const Zv::BuildSettings& b = Zv::BuildSettings::Get();
    engine::web::Settings web;
    web.caFile = b.caFile;
    web.allowLoopbackHttp = b.httpLoopback == "1";
    if (!b.httpTimeoutMs.empty()) {
        int ms = 0;
        const auto [end, ec] = std::from_chars(b.httpTimeoutMs.data(), b.httpTimeoutMs.data() + b.httpTimeoutMs.size(), ms);
        // The whole text must be a number in range: 2500ms stops before the m and is refused, and
        // so is 50.
        if (ec == std::errc() && end == b.httpTimeoutMs.data() + b.httpTimeoutMs.size() && ms >= 100 && ms <= 600000) {
            web.totalTimeoutMs = ms;
            // The connect limit is lowered when it exceeds the new total; a larger total leaves it
            // as it was.
            web.connectTimeoutMs = std::min(web.connectTimeoutMs, ms);
        } else {
            engine::Log::Warning("POMVANDER_HTTP_TIMEOUT_MS must be 100..600000 milliseconds; using the default");
        }
    }
    engine::web::Configure(web);
}

}  // namespace services
