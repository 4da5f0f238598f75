#pragma once
// The cloud seam of the platform layer: remote configuration (defaults, fetch, activate, reads by
// key) and push messaging (registration token, topic subscription, incoming messages). An Android
// build plugs the real cloud SDK in behind this interface; desktop and headless builds use the
// house cloud, which talks to a cloud host over the web client:
//   GET <host>/remote-config.json                           200: a flat JSON object of values
//   GET <host>/messaging/subscribe?topic=T&token=K          2xx: subscribed
//   GET <host>/messaging/poll?topic=T&token=K&after=N       200 {"messages":[{"id","from","text"}]}, 204: none
// Continuations and listeners may run on any thread (as a real SDK's do): hand them to the main
// thread (engine::MainThread::Post) before touching scene or game state.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine::cloud {

enum class FetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FailureReason { Unknown = 0, Throttled = 1, Error = 2 };

/// How a fetch ended, as task flags.
struct FetchTask {
    bool canceled = false, faulted = false, completed = false;
};

struct FetchInfo {
    FetchStatus lastFetchStatus = FetchStatus::Pending;  // Pending until a fetch has ended
    FailureReason lastFailureReason = FailureReason::Unknown;
    std::string failureDetail;         // "HTTP 500", "timeout", "bad JSON", "no cloud host" ...; never an address
    std::int64_t throttledUntilMs = 0; // Unix time (ms) before which a fetch is refused
    std::int64_t lastFetchTimeMs = 0;  // Unix time (ms) of the last successful fetch, 0: none
};

/// A remote value: a JSON scalar (text, number or bool) as the service delivered it.
using Value = nlohmann::json;

struct Message {
    std::string from, text;
};

class CloudService {
public:
    virtual ~CloudService() = default;

    /// 0: everything the service needs is there.
    virtual int CheckDependencies() = 0;
    virtual void FixDependencies(std::function<void()> done) = 0;

    virtual void SetDefaults(const std::map<std::string, Value>& defaults) = 0;
    /// Starts a fetch; fetched values wait for Activate(). `done` runs once, later, never inside the call.
    virtual void Fetch(int cacheExpirySeconds, std::function<void(const FetchTask&)> done) = 0;
    virtual FetchInfo Info() const = 0;
    /// The fetched values become the active ones; false when there was nothing new.
    virtual bool Activate() = 0;
    /// The active value, else the default, else none.
    virtual std::optional<Value> Get(const std::string& key) const = 0;
    /// Keys with an active or a default value, sorted.
    virtual std::vector<std::string> Keys() const = 0;

    virtual void SetTokenListener(std::function<void(const std::string& token)> listener) = 0;
    virtual void SetMessageListener(std::function<void(const Message& message)> listener) = 0;
    /// `done(ok, error)` runs once, later.
    virtual void Subscribe(const std::string& topic, std::function<void(bool, const std::string&)> done) = 0;
    virtual void Unsubscribe(const std::string& topic) = 0;
    virtual void Send(const Message& message) = 0;

    /// Drives background work that the service cannot run by itself (the message poll); the
    /// frame loop's owner calls it once per frame on the main thread.
    virtual void Tick() = 0;
};

/// The service of this run (the house cloud unless one was installed).
CloudService& Cloud();
/// Replaces the service (tests, or a platform build); null restores a house cloud without host.
void InstallCloud(std::unique_ptr<CloudService> service);

struct HouseCloudSettings {
    std::string host;                  // scheme included, no slash at the end; empty: every request fails at once
    double minPollGapSeconds = 1;      // real seconds between two message polls
    double retrySeconds = 5;           // first wait after a failed poll, doubled up to maxRetrySeconds
    double maxRetrySeconds = 60;
};
/// Installs a house cloud for a host.
void UseHouseCloud(HouseCloudSettings settings);

/// Removes control characters (C0, DEL, C1) and invalid UTF-8 bytes, and cuts to at most
/// `maxBytes` on a character boundary ("..." marks a cut). For text from outside that gets logged.
std::string SafeText(const std::string& text, std::size_t maxBytes = 160);

}  // namespace engine::cloud
