/*
 * Fetches remote values and reads them in several types. FetchData starts a request, and
 * FetchComplete, posted to the main thread, activates the new values before CirrManager applies
 * them. The plain getters turn a missing or unusable value into zero, false or empty text; the
 * variants ending in 2 go through GetString and throw instead. TryGetInt reports failure by its
 * result, which is what CirrManager's range check builds on.
 */
#include "services/HRemoteCfg.h"

#include <charconv>
#include <ctime>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Time.h"
#include "services/CirrManager.h"

namespace Nimbo {
namespace {

using engine::cloud::Cloud;
using engine::cloud::Value;

std::string Text(const Value& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    return v.dump();
}

// Accepts integers and strings that are an integer from end to end: "12" passes, while "12.0",
// "+12", " 12" and the number 5.0 do not. On failure `out` is left alone.
bool WholeNumber(const Value& v, std::int64_t& out) {
    if (v.is_number_integer()) {
        // A larger unsigned value would turn negative in the conversion below.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return false;
        out = v.get<std::int64_t>();
        return true;
    }
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return false;
    out = n;
    return true;
}

}  // namespace

std::string UtcText(std::int64_t unixMs) {
    // Milliseconds are cut off: 1500 gives 1970-01-01T00:00:01Z.
    const std::time_t t = static_cast<std::time_t>(unixMs / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

void HRemoteCfg::Initialize(const std::map<std::string, Value>& defaults) {
    Cloud().SetDefaults(defaults);
    engine::Log::Info("RemoteConfig configured and ready!");
}

void HRemoteCfg::FetchData() {
    engine::Log::Info("Fetching data...");
    // The flag and counters are set before the request goes out, so an answer that comes at once
    // finds them up to date. Nothing here stops a second call while one is pending.
    IsPending = true;
    fetchSecond = engine::Time::GameSeconds();
    ++fetches;
    // The cloud may answer on any thread: the completion waits for the main thread.
    Cloud().Fetch(0, [](const engine::cloud::FetchTask& task) { engine::MainThread::Post([task] { FetchComplete(task); }); });
}

void HRemoteCfg::FetchComplete(const engine::cloud::FetchTask& task) {
    using engine::cloud::FailureReason;
    using engine::cloud::FetchStatus;
    // The task's flags choose a log line and nothing more; what happens next depends on the
    // cloud's own status below.
    if (task.canceled) engine::Log::Info("Fetch canceled.");
    else if (task.faulted) engine::Log::Info("Fetch encountered an error.");
    else if (task.completed) engine::Log::Info("Fetch completed successfully!");
    const engine::cloud::FetchInfo info = Cloud().Info();
    switch (info.lastFetchStatus) {
        case FetchStatus::Success:
            // Must precede OnRemoteCfgComplete, which reads the active values; otherwise it would
            // apply the earlier ones.
            Cloud().Activate();
            engine::Log::Info("Remote data loaded and ready (last fetch time " + UtcText(info.lastFetchTimeMs) + ").");
            IsPending = false;
            CirrManager::OnRemoteCfgComplete(true);
            break;
        case FetchStatus::Failure:
            if (info.lastFailureReason == FailureReason::Throttled)
                engine::Log::Info("Fetch throttled until " + UtcText(info.throttledUntilMs));
            else if (info.lastFailureReason == FailureReason::Error)
                engine::Log::Info("Fetch failed for unknown reason");
            IsPending = false;
            CirrManager::OnRemoteCfgComplete(false);
            break;
        // Nothing is applied and IsPending stays true.
        case FetchStatus::Pending:
            engine::Log::Info("Latest Fetch call still pending.");
            break;
    }
}

// A missing key and a stored empty string look the same to the caller.
std::string HRemoteCfg::GetString(const std::string& key) {
    const auto v = Cloud().Get(key);
    return v ? Text(*v) : std::string();
}

double HRemoteCfg::GetFloat(const std::string& key) {
    const auto v = Cloud().Get(key);
    if (!v) return 0;
    if (v->is_number()) return v->get<double>();
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    double d = 0;
    const std::string s = Text(*v);
    // Reads a leading number and ignores the rest: "3.5x" gives 3.5, and "abc" leaves 0.
    std::from_chars(s.data(), s.data() + s.size(), d);
    return d;
}

std::int64_t HRemoteCfg::GetInt(const std::string& key) {
    const auto v = Cloud().Get(key);
    if (!v) return 0;
    std::int64_t n = 0;
    // Fractions are not rounded: 3.7 fails here and ends as 0, not 3.
    if (WholeNumber(*v, n)) return n;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    return 0;
}

bool HRemoteCfg::GetBool(const std::string& key) {
    const auto v = Cloud().Get(key);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    const std::string s = Text(*v);
    // Exact spellings: "True" counts as false here, though GetBool2 accepts it.
    return s == "true" || s == "1";
}

// A missing key throws as well, because its empty text is not a number. So does a boolean, which
// arrives as "true" or "false".
double HRemoteCfg::GetFloat2(const std::string& key) {
    const std::string s = GetString(key);
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // Has to come before the general test, which would report a number too large to represent as
    // not a number.
    if (ec == std::errc::result_out_of_range) throw std::out_of_range("not a representable number: " + key);
    if (ec != std::errc() || end != s.data() + s.size()) throw std::invalid_argument("not a number: " + key);
    return d;
}

// The whole text must be an integer, so a stored 5.0 throws: its text is "5.0".
std::int64_t HRemoteCfg::GetInt2(const std::string& key) {
    const std::string s = GetString(key);
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec == std::errc::result_out_of_range) throw std::out_of_range("not a 64-bit integer: " + key);
    if (ec != std::errc() || end != s.data() + s.size()) throw std::invalid_argument("not an integer: " + key);
    return n;
}

// Real booleans arrive as "true" or "false" through GetString. "1" throws here, while GetBool
// takes it as true.
bool HRemoteCfg::GetBool2(const std::string& key) {
    const std::string s = GetString(key);
    if (s == "true" || s == "True") return true;
    if (s == "false" || s == "False") return false;
    throw std::invalid_argument("not a bool: " + key);
}

bool HRemoteCfg::TryGetInt(const std::string& key, std::int64_t& out) {
    // A failed read leaves 0, and the result does not tell a missing key from a malformed value.
    out = 0;
    const auto v = Cloud().Get(key);
    return v && WholeNumber(*v, out);
}

void HRemoteCfg::DisplayData() {
    engine::Log::Info("Current Data:");
    for (const char* key : {"ads_i_time", "ads_i", "ads_rv", "ads_no_ads"})
        engine::Log::Info(std::string(key) + ": " + engine::cloud::SafeText(GetString(key)));
}

void HRemoteCfg::DisplayAllKeys() {
    engine::Log::Info("Current Keys:");
    const auto keys = Cloud().Keys();
    // Key names can come from the remote side, so they pass through SafeText before they reach the
    // log.
    for (const auto& key : keys) engine::Log::Info("    " + engine::cloud::SafeText(key));
    engine::Log::Info("GetKeysByPrefix(\"ads_\"):");
    for (const auto& key : keys)
        if (key.rfind("ads_", 0) == 0) engine::Log::Info("    " + engine::cloud::SafeText(key));
}

// Resets this class's own counters and flag; values held by the cloud stay.
void HRemoteCfg::ResetForTests() {
    IsPending = false;
    fetchSecond = -1;
    fetches = 0;
}

}  // namespace Nimbo
