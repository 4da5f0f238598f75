/*
 * Turns ad requests into web GETs and checked JSON answers into creatives. AdServerFill returns a
 * callable that keeps the host; a call builds the address from AdKindPath and the escaped unit id,
 * and the answer passes through ParseAdAnswer before it reaches done. Success or failure is
 * reported through done, with a short reason on failure. The body is outside input, so one bad
 * field refuses the whole answer.
 */
#include "services/AdServerFill.h"

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/web/WebClient.h"
#include "services/DownloadSupport.h"

namespace services {

namespace {

constexpr std::size_t kMaxAnswerBytes = 16 * 1024;
constexpr std::size_t kMaxCreativeName = 200;
constexpr std::size_t kMaxLink = 2048;

// Bytes from 0x80 up pass, so UTF-8 text is accepted; as plain signed chars they would be negative
// and fail the first test. Empty text passes too, so a caller that needs content checks for it
// separately.
bool HasOnlyPrintable(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

const char* AdKindPath(engine::ads::AdKind kind) {
    switch (kind) {
        case engine::ads::AdKind::Banner: return "banner";
        case engine::ads::AdKind::Interstitial: return "interstitial";
        case engine::ads::AdKind::Rewarded: return "rewarded";
    }
    return "banner";
}

double DefaultAdSeconds(engine::ads::AdKind kind) { return kind == engine::ads::AdKind::Rewarded ? 15 : 5; }

bool ParseAdAnswer(engine::ads::AdKind kind, const std::string& body, engine::ads::Creative& out, std::string& error) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // either, so the next test covers both cases.
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) {
        error = "bad answer: not a JSON object";
        return false;
    }
    const auto creative = j.find("creative");
    // The type test has to come first: get_ref throws on a value that is not a string.
    if (creative == j.end() || !creative->is_string() || creative->get_ref<const std::string&>().empty() ||
        creative->get_ref<const std::string&>().size() > kMaxCreativeName || !HasOnlyPrintable(*creative)) {
        error = "bad answer: creative";
        return false;
    }
    std::string link;
    // An absent or null click leaves the link empty, which is allowed; an empty string is refused
    // because it lacks the prefix.
    if (const auto click = j.find("click"); click != j.end() && !click->is_null()) {
        // The link is opened on a tap: only a plain https address, never a scheme of some other app.
        if (!click->is_string() || click->get_ref<const std::string&>().rfind("https://", 0) != 0 ||
            click->get_ref<const std::string&>().size() > kMaxLink || !HasOnlyPrintable(*click)) {
            error = "bad answer: click";
            return false;
        }
        link = *click;
    }
    double seconds = DefaultAdSeconds(kind);
    if (const auto duration = j.find("duration"); duration != j.end() && !duration->is_null()) {
        // Both ends are allowed: 1 and 120 pass, 0.5 and 121 refuse the answer instead of falling
        // back to the default.
        if (!duration->is_number() || !std::isfinite(duration->get<double>()) || duration->get<double>() < 1 ||
            duration->get<double>() > 120) {
            error = "bad answer: duration";
            return false;
        }
        seconds = duration->get<double>();
    }
    // The output is written once all fields have passed, so a refused answer leaves the caller's
    // creative as it was.
    out.art = *creative;
    out.clickUrl = std::move(link);
    out.durationSeconds = seconds;
    return true;
}

engine::ads::AsyncFillSource AdServerFill(std::string adHost) {
    // Shared, so copies of the callable log the warning once between them; a plain captured bool
    // could not be changed in a lambda that is not mutable.
    auto toldNoHost = std::make_shared<bool>(false);
    return [adHost = std::move(adHost), toldNoHost](engine::ads::AdKind kind, const std::string& unitId,
                                                    engine::ads::FillDone done) {
        if (adHost.empty()) {
            if (!*toldNoHost) engine::Log::Warning("POMVANDER_AD_HOST is empty: ad server fill fails at once");
            *toldNoHost = true;
            // Here done runs before the call returns, so the requester must be ready for an answer
            // while it is still asking.
            done(false, {}, "no ad host");
            return;
        }
        engine::web::Request request;
        // Banner with the unit "a b" gives "/ads/banner?unit=a%20b" after the host.
        request.url = adHost + "/ads/" + AdKindPath(kind) + "?unit=" + Zv::download::EscapeURLPart(unitId);
        request.maxBytes = kMaxAnswerBytes;
        engine::web::Get(std::move(request), [kind, done = std::move(done)](const engine::web::Response& response) {
            // Tested before ok and the parser, so a 204 keeps its own reason and its missing body
            // is not reported as a bad answer.
            if (response.status == 204) return done(false, {}, "no fill");
            if (!response.ok) return done(false, {}, response.error.empty() ? "failed" : response.error);
            engine::ads::Creative creative;
            std::string error;
            if (!ParseAdAnswer(kind, response.body, creative, error)) return done(false, {}, error);
            done(true, creative, "");
        });
    };
}

}  // namespace services
