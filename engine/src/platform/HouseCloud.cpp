/*
 * Fetches remote configuration and polls for messages from one configured host, and cleans text
 * for display with SafeText. Configuration moves in two steps: Fetch stores a checked answer in
 * m_fetched, and Activate makes it the set that Get reads ahead of the defaults. Messaging starts
 * when Subscribe succeeds; from then on Tick sends one poll at a time, and OnPolled hands out the
 * messages and sets the time of the next poll. Without a host, Fetch and Subscribe report failure
 * through their continuations. Callbacks hold a plain pointer to the service, so its destructor
 * cancels pending requests and clears a shared alive flag.
 */
#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/platform/CloudServices.h"
#include "engine/web/WebClient.h"

// The house cloud: remote configuration and messaging over the web client. Web answers arrive on
// the main thread already; listeners and continuations are still documented as "any thread" so
// that callers stay correct with a real SDK.

namespace engine::cloud {
namespace {

// Wall-clock time, used for throttling because Retry-After can name a calendar date. Poll times
// use SteadySeconds instead, which a change of the system clock does not move.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Retry-After is either delta seconds or an HTTP date; anything else: unknown (0).
std::int64_t RetryAfterMs(const std::map<std::string, std::string>& headers, std::int64_t now) {
    // The lookup is case-sensitive, so the header names have to arrive in lower case.
    const auto found = headers.find("retry-after");
    if (found == headers.end()) return 0;
    const std::string& v = found->second;
    // At most nine digits, so neither stoll nor the multiplication can overflow. "120" gives now +
    // 120000.
    if (!v.empty() && v.size() <= 9 && v.find_first_not_of("0123456789") == std::string::npos)
        return now + std::stoll(v) * 1000;
    std::tm tm{};
    const char* end = strptime(v.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    // The whole value must have matched; trailing text makes it unknown. timegm reads the fields
    // as UTC, where mktime would apply the local time zone.
    if (end && *end == '\0') return static_cast<std::int64_t>(timegm(&tm)) * 1000;
    return 0;
}

// Gives 16 bytes as 32 lower-case hex digits, which can go into a URL without escaping.
std::string RandomToken() {
    unsigned char bytes[16] = {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may return fewer bytes than asked for, so the loop goes on from where it
        // stopped; an error ends it and leads to the fallback below.
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof bytes) {  // no entropy source: a token that is at least not shared between runs
        const auto seed = static_cast<std::uint64_t>(NowMs()) ^ reinterpret_cast<std::uintptr_t>(&got);
        for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> ((i % 8) * 8));
    }
    std::string token;
    char hex[3];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        token += hex;
    }
    return token;
}

// Percent-encodes every byte outside the unreserved set, so a topic cannot break up the query:
// "a&b c" becomes "a%26b%20c". Multi-byte characters are escaped byte by byte. The loop variable
// is unsigned because std::isalnum is undefined for negative values.
std::string QueryEscape(const std::string& s) {
    std::string out;
    char hex[4];
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Accepts {"a":1,"b":"x"} and also {}, but not {"a":[1]} or {"a":null}. Null needs its own test
// because the JSON library counts it as a primitive.
bool IsFlatObject(const nlohmann::json& j) {
    if (!j.is_object()) return false;
    for (const auto& [key, value] : j.items())
        if (!value.is_primitive() || value.is_null()) return false;
    return true;
}

class HouseCloud final : public CloudService {
public:
    // m_retry reads the member, not the parameter, which has been moved from by then; this relies
    // on m_settings being declared before it.
    explicit HouseCloud(HouseCloudSettings settings)
        : m_settings(std::move(settings)), m_token(RandomToken()), m_retry(m_settings.retrySeconds) {}
    // The web callbacks use `this` directly and must not run after this point, hence the
    // cancelling. The flag covers the token delivery that may still be queued on the main thread.
    ~HouseCloud() override {
        for (web::RequestId id : {m_fetchRequest, m_subscribeRequest, m_pollRequest})
            if (id) web::Cancel(id);
        *m_alive = false;
    }

    int CheckDependencies() override { return 0; }
    void FixDependencies(std::function<void()> done) override { Later(std::move(done)); }

    // Replaces the whole set; defaults given earlier are not merged in.
    void SetDefaults(const std::map<std::string, Value>& defaults) override { m_defaults = defaults; }

    // The cache expiry is ignored: unless throttled or without a host, each call goes to the
    // network. Early failures also reach `done` through the main-thread queue, so it does not run
    // inside this call.
    void Fetch(int /*cacheExpirySeconds*/, std::function<void(const FetchTask&)> done) override {
        const std::int64_t now = NowMs();
        if (m_settings.host.empty()) {
            NoHost();
            return Fail(FailureReason::Error, "no cloud host", std::move(done));
        }
        if (m_info.throttledUntilMs > now) return Fail(FailureReason::Throttled, "throttled", std::move(done));
        web::Request request;
        request.url = m_settings.host + "/remote-config.json";
        request.maxBytes = 64 * 1024;
        m_fetchRequest = web::Get(std::move(request), [this, done = std::move(done)](const web::Response& r) {
            m_fetchRequest = 0;
            OnFetched(r, done);
        });
    }

    FetchInfo Info() const override { return m_info; }

    // Swaps in the whole fetched set, so a key that is missing from it falls back to its default.
    // False when nothing new was fetched since the last activation.
    bool Activate() override {
        if (!m_hasFetched) return false;
        m_active = std::move(m_fetched);
        // A moved-from map has unspecified contents, so it is emptied explicitly.
        m_fetched.clear();
        m_hasFetched = false;
        return true;
    }

    std::optional<Value> Get(const std::string& key) const override {
        if (const auto a = m_active.find(key); a != m_active.end()) return a->second;
        if (const auto d = m_defaults.find(key); d != m_defaults.end()) return d->second;
        return std::nullopt;
    }

    // The map serves as a sorted set: a key with both a default and an active value is listed
    // once, and the result is in key order.
    std::vector<std::string> Keys() const override {
        std::map<std::string, bool> keys;
        for (const auto& [k, v] : m_defaults) keys[k] = true;
        for (const auto& [k, v] : m_active) keys[k] = true;
        std::vector<std::string> out;
        for (const auto& [k, v] : keys) out.push_back(k);
        return out;
    }

    // The token is delivered later, on the main thread. The listener is read at that moment, so
    // one that was cleared meanwhile is not called.
    void SetTokenListener(std::function<void(const std::string&)> listener) override {
        m_tokenListener = std::move(listener);
        if (m_tokenListener) {
            auto alive = m_alive;
            Later([this, alive] {
                if (*alive && m_tokenListener) m_tokenListener(m_token);
            });
        }
    }
    void SetMessageListener(std::function<void(const Message&)> listener) override { m_messageListener = std::move(listener); }

    // One topic is followed at a time: success replaces m_topic, failure leaves the previous one
    // in place.
    void Subscribe(const std::string& topic, std::function<void(bool, const std::string&)> done) override {
        if (m_settings.host.empty()) {
            NoHost();
            Later([done = std::move(done)] {
                if (done) done(false, "no cloud host");
            });
            return;
        }
        web::Request request;
        request.url = m_settings.host + "/messaging/subscribe?topic=" + QueryEscape(topic) + "&token=" + m_token;
        request.maxBytes = 4096;
        // Drops a subscription still under way, so that its late answer cannot overwrite the newer
        // topic.
        if (m_subscribeRequest) web::Cancel(m_subscribeRequest);
        m_subscribeRequest = web::Get(std::move(request), [this, topic, done = std::move(done)](const web::Response& r) {
            // Cleared before `done` runs, so that `done` may subscribe again without cancelling a
            // request that has already finished.
            m_subscribeRequest = 0;
            if (r.ok) {
                m_topic = topic;
                // Makes the first poll due at the next Tick.
                m_nextPollAt = SteadySeconds();
            }
            if (done) done(r.ok, r.error);
        });
    }

    // Local only: the host is not told, polling just stops. m_lastMessageId is kept, so a later
    // subscription goes on after the last message seen.
    void Unsubscribe(const std::string& topic) override {
        if (topic != m_topic) return;
        m_topic.clear();
        if (m_pollRequest) web::Cancel(m_pollRequest);
        m_pollRequest = 0;
    }

    // The house cloud has no upstream channel: a sent message goes nowhere.
    void Send(const Message&) override {}

    // Meant to be called regularly. A poll goes out only with a topic set, none in flight and the
    // wait over; `after` tells the host which message was seen last.
    void Tick() override {
        if (m_topic.empty() || m_pollRequest || SteadySeconds() < m_nextPollAt) return;
        web::Request request;
        request.url = m_settings.host + "/messaging/poll?topic=" + QueryEscape(m_topic) + "&token=" + m_token +
                      "&after=" + std::to_string(m_lastMessageId);
        request.maxBytes = 256 * 1024;
        m_pollRequest = web::Get(std::move(request), [this](const web::Response& r) {
            m_pollRequest = 0;
            OnPolled(r);
        });
    }

private:
    // Runs `work` from the main-thread queue; an empty function is allowed. Nothing here checks
    // that the service still exists, so work that touches it has to test m_alive itself, as
    // SetTokenListener does.
    void Later(std::function<void()> work) {
        MainThread::Post([work = std::move(work)] {
            if (work) work();
        });
    }

    void NoHost() {
        if (m_noHostLogged) return;
        m_noHostLogged = true;
        Log::Warning("cloud: no cloud host is set; remote configuration and messaging are off");
    }

    // Info() shows the failure at once, while `done` hears of it later. The queued work holds
    // nothing of the service, so it may outlive it.
    void Fail(FailureReason reason, std::string detail, std::function<void(const FetchTask&)> done) {
        m_info.lastFetchStatus = FetchStatus::Failure;
        m_info.lastFailureReason = reason;
        m_info.failureDetail = std::move(detail);
        Later([done = std::move(done)] {
            FetchTask task;
            task.faulted = true;
            if (done) done(task);
        });
    }

    // Records the outcome in m_info, then calls `done` directly. A failure leaves m_fetched alone,
    // so an earlier set that was not yet activated still can be.
    void OnFetched(const web::Response& r, const std::function<void(const FetchTask&)>& done) {
        FetchTask task;
        // Tested before the general failure, which would lose the throttle time. Without a usable
        // Retry-After that time is 0, and the next Fetch may go out at once.
        if (r.status == 429) {
            m_info.throttledUntilMs = RetryAfterMs(r.headers, NowMs());
            m_info.lastFetchStatus = FetchStatus::Failure;
            m_info.lastFailureReason = FailureReason::Throttled;
            m_info.failureDetail = "HTTP 429";
            task.faulted = true;
        } else if (!r.ok) {
            m_info.lastFetchStatus = FetchStatus::Failure;
            m_info.lastFailureReason = FailureReason::Error;
            m_info.failureDetail = r.error;
            task.faulted = true;
        } else {
            // With exceptions turned off, bad JSON comes back as a discarded value, which is
            // tested next.
            nlohmann::json parsed = nlohmann::json::parse(r.body, nullptr, false);
            if (parsed.is_discarded() || !IsFlatObject(parsed)) {
                m_info.lastFetchStatus = FetchStatus::Failure;
                m_info.lastFailureReason = FailureReason::Error;
                m_info.failureDetail = parsed.is_discarded() ? "bad JSON" : "not a flat JSON object";
                task.faulted = true;
            } else {
                m_fetched.clear();
                for (auto& [key, value] : parsed.items()) m_fetched[key] = value;
                m_hasFetched = true;
                m_info.lastFetchStatus = FetchStatus::Success;
                m_info.lastFailureReason = FailureReason::Unknown;
                m_info.failureDetail.clear();
                m_info.lastFetchTimeMs = NowMs();
                task.completed = true;
            }
        }
        if (done) done(task);
    }

    // A failed poll waits m_retry seconds and doubles it up to the maximum: starting at 5 with a
    // maximum of 60, the waits are 5, 10, 20, 40, 60, 60. An answer resets the wait to its start
    // and spaces the next poll by the minimum gap.
    void OnPolled(const web::Response& r) {
        const double now = SteadySeconds();
        if (!r.ok) {
            m_nextPollAt = now + m_retry;
            m_retry = std::min(m_retry * 2, m_settings.maxRetrySeconds);
            return;
        }
        m_retry = m_settings.retrySeconds;
        m_nextPollAt = now + m_settings.minPollGapSeconds;
        // 204 means no content; the empty body would otherwise be reported as a bad answer.
        if (r.status == 204) return;
        const nlohmann::json parsed = nlohmann::json::parse(r.body, nullptr, false);
        // The order matters: reading a missing key of a const JSON object is undefined, so
        // contains() has to come before the index.
        if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("messages") || !parsed["messages"].is_array()) {
            if (!m_badPollLogged) Log::Warning("cloud: a message poll answered something that is not a message list");
            m_badPollLogged = true;
            return;
        }
        for (const auto& m : parsed["messages"]) {
            if (!m.is_object()) continue;
            // Ids must rise within the list as well: after 5 and 7, a 6 is skipped. A message
            // without an integer id is delivered each time it arrives.
            if (m.contains("id") && m["id"].is_number_integer()) {
                const long long id = m["id"].get<long long>();
                if (id <= m_lastMessageId) continue;  // already delivered
                // Advanced before the listener runs, and even when none is set, so the next poll
                // does not ask for this message again.
                m_lastMessageId = id;
            }
            Message message;
            if (m.contains("from") && m["from"].is_string()) message.from = m["from"].get<std::string>();
            if (m.contains("text") && m["text"].is_string()) message.text = m["text"].get<std::string>();
            if (m_messageListener) m_messageListener(message);
        }
    }

    HouseCloudSettings m_settings;
    const std::string m_token;  // never logged
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::map<std::string, Value> m_defaults, m_active, m_fetched;
    bool m_hasFetched = false;
    FetchInfo m_info;
    std::function<void(const std::string&)> m_tokenListener;
    std::function<void(const Message&)> m_messageListener;
    std::string m_topic;
    long long m_lastMessageId = 0;
    double m_nextPollAt = 0;
    double m_retry;
    bool m_noHostLogged = false, m_badPollLogged = false;
    web::RequestId m_fetchRequest = 0, m_subscribeRequest = 0, m_pollRequest = 0;
};

// Filled by Cloud() on first use, or by the two functions that replace the service. Replacing
// destroys the old one, so a reference from Cloud() must not be kept across that.
std::unique_ptr<CloudService>& Installed() {
    static std::unique_ptr<CloudService> service;
    return service;
}

}  // namespace

CloudService& Cloud() {
    auto& s = Installed();
    if (!s) s = std::make_unique<HouseCloud>(HouseCloudSettings{});
    return *s;
}

void InstallCloud(std::unique_ptr<CloudService> service) { Installed() = std::move(service); }

void UseHouseCloud(HouseCloudSettings settings) {
    Installed() = std::make_unique<HouseCloud>(std::move(settings));
}

// Copies well-formed UTF-8 sequences, leaves out control characters, newlines and tabs included,
// and cuts text that is too long at a character boundary with "...". With maxBytes 8, "abcdefghij"
// gives "abcde...", while a text of exactly 8 bytes stays whole. The limit should be at least 3,
// the size of the mark.
std::string SafeText(const std::string& text, std::size_t maxBytes) {
    std::string out;
    const std::size_t room = maxBytes > 3 ? maxBytes - 3 : 0;  // for the cut mark
    std::size_t fit = 0;                                       // longest prefix of `out` that leaves room
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
        // stray continuation byte.
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        bool valid = len != 0 && i + len <= n;
        for (std::size_t k = 1; valid && k < len; ++k) valid = (s[i + k] & 0xc0) == 0x80;
        // Skips a single byte, not the claimed length, so that good text after a broken sequence
        // survives: a lone 0xC3 between "a" and "b" gives "ab".
        if (!valid) {
            ++i;
            continue;
        }
        // Besides the ASCII controls this catches U+0080 to U+009F, encoded as 0xC2 followed by
        // 0x80 to 0x9F.
        const bool control = (len == 1 && (c < 0x20 || c == 0x7f)) || (len == 2 && c == 0xc2 && s[i + 1] < 0xa0);
        if (!control) {
            // Tested only when another character has to go in, so the mark appears only if
            // something visible is lost. The cut goes back to `fit`, which sits between
            // characters: with maxBytes 5, "é€a" fills 5 bytes, then "a" overflows and the result
            // is "é...".
            if (out.size() + len > maxBytes) {
                out.resize(fit);
                return out + "...";
            }
            out.append(text, i, len);
            if (out.size() <= room) fit = out.size();
        }
        i += len;
    }
    return out;
}

}  // namespace engine::cloud
