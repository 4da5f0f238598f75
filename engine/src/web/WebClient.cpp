/*
 * Sends HTTP requests through libcurl's multi interface and hands each result to a callback. Get()
 * queues a Transfer; Poll() drives libcurl, then CollectFinished() passes each ended hop to
 * Finish(), which either starts the next redirect hop or fills in the Response. A Transfer with a
 * null easy handle counts as finished, and that alone moves it from the client's list into the
 * batch Poll() delivers. A refused request takes the same path with its error preset, so its
 * callback also runs from a later Poll() and not inside Get().
 */
#include "engine/web/WebClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"

// The multi handle is driven only from Poll() on the main thread, so no transfer state is
// shared with another thread. Redirects are followed here rather than by libcurl, so that every
// hop passes the same address check as the first one.

namespace engine::web {
namespace {

// The fifth redirect is still fetched and the sixth ends the request, so one request makes at most
// six hops.
constexpr int kMaxRedirects = 5;

// libcurl, with the TLS, Kerberos and LDAP libraries under it, adds about 10 ms to every start,
// and most runs make no request: it is opened on the first one.
#define POMVANDER_CURL_FUNCTIONS(X)                                                                        \
    X(curl_global_init) X(curl_multi_init) X(curl_multi_cleanup) X(curl_multi_add_handle)                  \
    X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_poll) X(curl_multi_info_read)          \
    X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_setopt) X(curl_easy_getinfo) X(curl_easy_strerror)

struct CurlLibrary {
// The operand of decltype is not evaluated, so each pointer gets its exact type from the curl
// header without a link-time reference to the function.
#define POMVANDER_CURL_POINTER(name) decltype(&::name) name = nullptr;
    POMVANDER_CURL_FUNCTIONS(POMVANDER_CURL_POINTER)
#undef POMVANDER_CURL_POINTER
};

// All null until LoadCurl() succeeds. Calls through it are made only once a multi or easy handle
// exists, or right after StartCurl() has seen the library load.
CurlLibrary g_curl;

// Any thread may ask; the answer is found once. "" when libcurl is ready.
const std::string& LoadCurl() {
    static std::string error;
    static std::once_flag once;
    // A failure also uses up the flag: the error text is kept and loading is not tried again in
    // this run.
    std::call_once(once, [] {
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = std::string("libcurl cannot be loaded: ") + (why ? why : "unknown reason");
            return;
        }
        // Filled locally and published only when every look-up and the global init have succeeded,
        // so g_curl is never half filled.
        CurlLibrary found;
#define POMVANDER_CURL_LOOKUP(name)                                                                 \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, #name));                     \
    if (!found.name) return void(error = "libcurl lacks " #name);
        POMVANDER_CURL_FUNCTIONS(POMVANDER_CURL_LOOKUP)
#undef POMVANDER_CURL_LOOKUP
        if (found.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return void(error = "libcurl cannot start");
        g_curl = found;
    });
    return error;
}

// One request, from Get() to its callback, across all its hops. libcurl holds raw pointers to it
// while a hop runs, so it must not move; that is why the lists store unique_ptr.
struct Transfer {
    RequestId id = 0;
    Request request;
    Callback done;
    Response response;
    std::string url;            // the current hop
    int redirects = 0;
    CURL* easy = nullptr;
    // Open only when the request names a file to save to; the body then goes there and
    // response.body stays empty.
    std::FILE* file = nullptr;
    // Set by OnBody(), because libcurl reports this abort and a failed disk write with the same
    // write error.
    bool tooLarge = false;
    bool writeFailed = false;
    std::string immediateError;  // refused before any transfer started
};

struct Client {
    Settings settings;
    CURLM* multi = nullptr;
    RequestId nextId = 1;
    std::vector<std::unique_ptr<Transfer>> transfers;
    // When unset, FinishesWithinFrame() decides from the engine's state.
    std::optional<bool> finishWithinFrame;
    std::vector<std::unique_ptr<Transfer>>* delivering = nullptr;  // the batch Poll() is answering
    // Each easy handle leaves the multi handle before either is cleaned up. Callbacks still
    // waiting are dropped without being called.
    ~Client() {
        for (auto& t : transfers) {
            if (t->easy) {
                g_curl.curl_multi_remove_handle(multi, t->easy);
                g_curl.curl_easy_cleanup(t->easy);
            }
            if (t->file) std::fclose(t->file);
        }
        if (multi) g_curl.curl_multi_cleanup(multi);
    }
};

Client& TheClient() {
    static Client client;
    return client;
}

// "" once the multi handle exists; only a request that will really be sent asks for it.
std::string StartCurl(Client& c) {
    if (c.multi) return {};
    if (const std::string& error = LoadCurl(); !error.empty()) return "web client unavailable: " + error;
    // Unlike a failed load, a failed init is tried again by the next request, since multi stays
    // null.
    c.multi = g_curl.curl_multi_init();
    return c.multi ? std::string() : "web client unavailable: no transfer handle";
}

std::string Lower(std::string s) {
    // tolower() is undefined for negative values, which a plain char can hold for bytes above
    // 0x7f.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "" when the address may be fetched, else the error to report.
std::string CheckUrl(const std::string& url, const Settings& settings) {
    // A NUL is caught here too. It would end the address early in the c_str() that StartHop()
    // passes on, so the address fetched would differ from the one checked.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return "refused: bad address";
    const std::string lower = Lower(url);
    std::string rest;
    if (lower.rfind("https://", 0) == 0) {
        rest = lower.substr(8);
    } else if (lower.rfind("http://", 0) == 0) {
        rest = lower.substr(7);
        const std::string hostPort = rest.substr(0, rest.find_first_of("/?#"));
        const std::string host = hostPort.substr(0, hostPort.find(':'));
        if (!settings.allowLoopbackHttp || host != "127.0.0.1" || hostPort.find('@') != std::string::npos)
            return "refused: not https";
    } else {
        return "refused: not https";
    }
    const std::string hostPort = rest.substr(0, rest.find_first_of("/?#"));
    if (hostPort.empty() || hostPort[0] == ':') return "refused: no host";
    if (hostPort.find('@') != std::string::npos) return "refused: credentials in address";
    return "";
}

// Returning anything other than n makes libcurl abort the transfer.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Tested before anything is stored, so the limit is never passed: with maxBytes 100 and 90
    // bytes held, a chunk of 20 is dropped whole and bytes stays 90.
    if (static_cast<unsigned long long>(t.response.bytes) + n > t.request.maxBytes) {
        t.tooLarge = true;
        return 0;  // aborts the transfer
    }
    if (t.file) {
        if (std::fwrite(data, 1, n, t.file) != n) {
            t.writeFailed = true;
            return 0;
        }
    } else {
        t.response.body.append(data, n);
    }
    t.response.bytes += static_cast<long long>(n);
    return n;
}

// Called once per header line; the data has no terminating NUL, so the length must be used.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        t.response.headers.clear();  // a new response: a redirect hop or an interim answer
        return n;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) return n;
    std::string value = line.substr(colon + 1);
    const auto first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? "" : value.substr(first);
    // Names are stored in lower case, so look-ups must use lower case. A repeated header keeps its
    // last value.
    t.response.headers[Lower(line.substr(0, colon))] = value;
    return n;
}

// Makes a new easy handle for every hop. The caller must have passed t.url through CheckUrl() and
// have the multi handle ready.
void StartHop(Client& c, Transfer& t) {
    t.easy = g_curl.curl_easy_init();
    CURL* e = t.easy;
    const Settings& s = c.settings;
    g_curl.curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    // With loopback HTTP allowed this admits http to any host; CheckUrl() is what narrows it to
    // 127.0.0.1.
    g_curl.curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, s.allowLoopbackHttp ? "http,https" : "https");
    g_curl.curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    g_curl.curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    g_curl.curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caFile.empty()) {
        // An extra bundle, with the system's hashed folder still trusted beside it.
        g_curl.curl_easy_setopt(e, CURLOPT_CAINFO, s.caFile.c_str());
        g_curl.curl_easy_setopt(e, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    g_curl.curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, s.connectTimeoutMs)));
    const int total = t.request.timeoutMs > 0 ? t.request.timeoutMs : s.totalTimeoutMs;
    // Never 0, which libcurl takes as no limit: the waiting loop in Poll() relies on each hop
    // ending. The limit starts afresh with each hop, so a redirected request can take longer in
    // total.
    g_curl.curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1, total)));
    g_curl.curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Loopback requests go direct even when the environment names a proxy.
    g_curl.curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1");
    // Stops early when the server announces too large a length; OnBody() still counts, for bodies
    // with no announced length.
    g_curl.curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.request.maxBytes));
    g_curl.curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    g_curl.curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    g_curl.curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    g_curl.curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    g_curl.curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    // Lets CollectFinished() get from a finished handle back to its Transfer.
    g_curl.curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    g_curl.curl_multi_add_handle(c.multi, e);
}

// Does nothing without a handle. Clearing easy is what marks the transfer as finished unless
// StartHop() sets it again.
void EndHop(Client& c, Transfer& t) {
    if (!t.easy) return;
    g_curl.curl_multi_remove_handle(c.multi, t.easy);
    g_curl.curl_easy_cleanup(t.easy);
    t.easy = nullptr;
}

std::string ErrorOf(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return "timeout";
        case CURLE_PARTIAL_FILE: return "truncated";
        case CURLE_FILESIZE_EXCEEDED: return "too large";
        case CURLE_COULDNT_RESOLVE_HOST: return "no such host";
        case CURLE_COULDNT_CONNECT: return "connection failed";
        case CURLE_PEER_FAILED_VERIFICATION: return "certificate not trusted";
        case CURLE_UNSUPPORTED_PROTOCOL: return "refused: not https";
        default: return g_curl.curl_easy_strerror(code);
    }
}

// Returns true when the transfer goes on with another hop.
bool Finish(Client& c, Transfer& t, CURLcode code) {
    // Stays 0 when no response arrived, for example after a failed connection.
    long status = 0;
    g_curl.curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    g_curl.curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // libcurl resolves a relative Location against the current address, so CheckUrl() gets a full
    // address.
    char* location = nullptr;
    g_curl.curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    // Copied before EndHop(), because the string belongs to the easy handle and is freed with it.
    const std::string next = location ? location : "";
    EndHop(c, t);
    Response& r = t.response;
    r.status = static_cast<int>(status);
    r.contentLength = length;
    // A 3xx answer without a target, such as 304, falls through and is reported as an HTTP error.
    if (code == CURLE_OK && status >= 300 && status < 400 && !next.empty()) {
        if (++t.redirects > kMaxRedirects) {
            r.error = "too many redirects";
            return false;
        }
        const std::string refused = CheckUrl(next, c.settings);
        if (!refused.empty()) {
            r.error = refused;
            return false;
        }
        t.url = next;
        // The redirect answer's own body is dropped, and the size limit counts from zero for the
        // next hop.
        r.body.clear();
        r.bytes = 0;
        if (t.file) {
            std::fflush(t.file);
            // Reopening empties the file of what the redirect answer wrote. On failure freopen()
            // has already closed the stream, so the pointer is cleared to avoid closing it twice.
            if (std::freopen(t.request.saveTo.c_str(), "wb", t.file) == nullptr) {
                t.file = nullptr;
                r.error = "cannot write " + t.request.saveTo;
                return false;
            }
        }
        StartHop(c, t);
        return true;
    }
    // Both flags come before the curl code, which would only give a general write error for them.
    if (t.tooLarge) r.error = "too large";
    else if (t.writeFailed) r.error = "cannot write " + t.request.saveTo;
    else if (code != CURLE_OK) r.error = ErrorOf(code);
    else if (status < 200 || status >= 300) r.error = "HTTP " + std::to_string(status);
    // A close-delimited body cut short looks complete to libcurl; the announced length tells.
    else if (length >= 0 && r.bytes != length) r.error = "truncated";
    r.ok = r.error.empty();
    return false;
}

bool FinishesWithinFrame(const Client& c) {
    // An explicit choice wins. Otherwise Poll() blocks until everything is done when there is no
    // engine or the backend is headless.
    if (c.finishWithinFrame) return *c.finishWithinFrame;
    Engine* engine = Engine::TryCurrent();
    return engine == nullptr || engine->backend().IsHeadless();
}

// Moves finished transfers out of the list; the callbacks run after, so they may issue or
// cancel requests freely.
void CollectFinished(Client& c, std::vector<std::unique_ptr<Transfer>>& finished) {
    int queued = 0;
    // multi is still null when every request so far was refused before libcurl was needed.
    while (CURLMsg* msg = c.multi ? g_curl.curl_multi_info_read(c.multi, &queued) : nullptr) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        g_curl.curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        // The result code is passed by value because the message does not outlive the removal of
        // its handle in EndHop(). The return value is not needed: a next hop has set easy again,
        // and the loop below keeps that transfer.
        if (t) Finish(c, *t, msg->data.result);
    }
    for (auto it = c.transfers.begin(); it != c.transfers.end();) {
        Transfer& t = **it;
        if (t.easy == nullptr) {
            if (!t.immediateError.empty()) t.response.error = t.immediateError;
            if (t.file) {
                // Closed before the callback runs, so that the callback finds the whole file on
                // disk.
                std::fclose(t.file);
                t.file = nullptr;
            }
            finished.push_back(std::move(*it));
            it = c.transfers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

// Transfers under way are affected too: their next redirect hop is checked and set up with the new
// settings.
void Configure(const Settings& settings) { TheClient().settings = settings; }
const Settings& CurrentSettings() { return TheClient().settings; }
void SetFinishWithinFrame(std::optional<bool> finish) { TheClient().finishWithinFrame = finish; }

RequestId Get(Request request, Callback done) {
    Client& c = TheClient();
    auto t = std::make_unique<Transfer>();
    t->id = c.nextId++;
    t->url = request.url;
    t->request = std::move(request);
    t->done = std::move(done);
    // Each step runs only if the one before passed. The file comes last because opening it with
    // "wb" empties it, and a refused request must leave an existing file alone.
    t->immediateError = CheckUrl(t->url, c.settings);
    if (t->immediateError.empty()) t->immediateError = StartCurl(c);
    if (t->immediateError.empty() && !t->request.saveTo.empty()) {
        t->file = std::fopen(t->request.saveTo.c_str(), "wb");
        if (!t->file) t->immediateError = "cannot write " + t->request.saveTo;
    }
    if (!t->immediateError.empty())
        // Without the query: it can carry a token.
        Log::Warning("web request " + t->url.substr(0, std::min<std::size_t>(200, t->url.find('?'))) + " " + t->immediateError);
    else
        StartHop(c, *t);
    // Read before the move below empties t.
    const RequestId id = t->id;
    c.transfers.push_back(std::move(t));
    return id;
}

// The callback of a cancelled request does not run; an unknown id is ignored. A partly written
// file is closed but stays on disk.
void Cancel(RequestId id) {
    Client& c = TheClient();
    for (auto it = c.transfers.begin(); it != c.transfers.end(); ++it) {
        if ((*it)->id != id) continue;
        EndHop(c, **it);
        if ((*it)->file) std::fclose((*it)->file);
        c.transfers.erase(it);
        return;
    }
    // Reached from inside a callback: Poll() is iterating over this batch, so the entry stays and
    // only its callback is cleared.
    if (c.delivering)
        for (auto& t : *c.delivering)
            if (t->id == id) t->done = nullptr;
}

void Poll() {
    Client& c = TheClient();
    // A callback that calls Poll() returns here, so the batch being delivered is not disturbed.
    if (c.transfers.empty() || c.delivering) return;
    std::vector<std::unique_ptr<Transfer>> finished;
    int running = 0;
    if (c.multi) g_curl.curl_multi_perform(c.multi, &running);
    CollectFinished(c, finished);
    if (FinishesWithinFrame(c)) {
        // Every hop carries its own total timeout, so this ends.
        while (!c.transfers.empty()) {
            // Waits up to 50 ms for network activity. multi cannot be null here, since a transfer
            // still listed has an easy handle.
            g_curl.curl_multi_poll(c.multi, nullptr, 0, 50, nullptr);
            g_curl.curl_multi_perform(c.multi, &running);
            CollectFinished(c, finished);
        }
    }
    c.delivering = &finished;
    for (auto& t : finished) {
        // Moved out first, so a callback that cancels its own id does not destroy the function
        // that is running. Requests it issues join c.transfers and wait for the next Poll().
        Callback done = std::move(t->done);
        t->done = nullptr;
        if (done) done(t->response);
    }
    c.delivering = nullptr;
}

// Includes refused requests still waiting for Poll(), but not the batch being delivered.
int InFlight() { return static_cast<int>(TheClient().transfers.size()); }

}  // namespace engine::web
