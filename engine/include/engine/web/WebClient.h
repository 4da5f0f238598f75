#pragma once
// Web requests: HTTPS GETs run by libcurl, driven from the frame loop and answered on the main
// thread. Certificate checks are always on; plain http is allowed only to 127.0.0.1 and only when
// the settings say so. In a headless run a request issued in one frame is finished (or timed out)
// before the next frame's hooks run, so runs replay the same way; otherwise it runs in the
// background and its answer comes from a later Poll().
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace engine::web {

struct Settings {
    std::string caFile;              // extra trusted certificates (PEM), empty: the system's only
    bool allowLoopbackHttp = false;  // plain http only to 127.0.0.1, only when this is set
    int connectTimeoutMs = 5000, totalTimeoutMs = 20000;
};
/// Applies to requests issued afterwards.
void Configure(const Settings& settings);
const Settings& CurrentSettings();

struct Request {
    std::string url;
    std::size_t maxBytes = 1 << 20;  // a longer body fails with error "too large"
    int timeoutMs = 0;               // 0: Settings.totalTimeoutMs
    std::string saveTo;              // non-empty: the body goes to this file (created or truncated) instead of `body`
};

struct Response {
    bool ok = false;                 // transport fine, status 2xx, body complete
    int status = 0;                  // HTTP status, 0 when none arrived
    std::string body;                // only when saveTo is empty
    std::string error;               // "" when ok; else "HTTP 404", "timeout", "too large", "truncated", "refused: not https" ...
    long long bytes = 0;             // body bytes received
    long long contentLength = -1;    // from the header, -1 when absent
    std::map<std::string, std::string> headers;  // lower-case names, e.g. "retry-after"
};

using RequestId = std::uint64_t;
using Callback = std::function<void(const Response&)>;

/// Starts a GET. `done` runs exactly once, on the main thread, from a later Poll() (a refused
/// address too), unless the request is cancelled first.
RequestId Get(Request request, Callback done);
/// `done` is not called after Cancel; unknown or finished ids are ignored.
void Cancel(RequestId id);
/// Advances transfers and runs the callbacks of finished ones; the frame loop calls it once per frame.
void Poll();
/// Requests whose callback has not run yet.
int InFlight();

/// Whether Poll() waits for every request in flight instead of only advancing them. Unset (the
/// default) follows the engine: waits in headless runs and without an engine.
void SetFinishWithinFrame(std::optional<bool> finish);

}  // namespace engine::web
