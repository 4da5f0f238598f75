/*
 * Checks the web client against a small local server whose routes are scripted in JSON. A request
 * goes in through Get, and its callback runs from a later Poll, or from the engine's frame, which
 * polls by itself. Settings and the finish-within-frame mode are global and outlast a test, so
 * each test sets both before its first request. With that mode on, one Poll waits for the answers,
 * which lets the helpers below work as plain blocking calls.
 */
#include "engine/web/WebClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/Engine.h"
#include "tests/support/LoopbackServer.h"

namespace {

using engine::web::Response;
using testsupport::LoopbackServer;

// Call this only with finish-within-frame on: the callback writes to a local through a reference,
// so the answer has to arrive before the function returns. If none came, the test is marked failed
// and an empty response is returned, so callers can still read its fields.
Response FetchRequest(engine::web::Request request) {
    std::optional<Response> got;
    engine::web::Get(std::move(request), [&](const Response& r) { got = r; });
    engine::web::Poll();
    EXPECT_TRUE(got.has_value()) << "no answer within one poll";
    return got.value_or(Response{});
}

Response Fetch(const std::string& url) {
    engine::web::Request request;
    request.url = url;
    return FetchRequest(request);
}

engine::web::Request Capped(const std::string& url, std::size_t maxBytes) {
    engine::web::Request request;
    request.url = url;
    request.maxBytes = maxBytes;
    return request;
}

engine::web::Request SavedTo(const std::string& url, const std::string& path) {
    engine::web::Request request;
    request.url = url;
    request.saveTo = path;
    return request;
}

// An empty saveTo keeps the body in memory, where the callback can read it.
engine::web::Request Plain(const std::string& url) { return SavedTo(url, ""); }

engine::web::Settings Loopback(bool allow, int totalMs = 3000, std::string caFile = "") {
    engine::web::Settings s;
    s.caFile = std::move(caFile);
    s.allowLoopbackHttp = allow;
    s.connectTimeoutMs = 1000;
    s.totalTimeoutMs = totalMs;
    return s;
}

// Settings for a loopback test: plain http to 127.0.0.1, short timeouts.
void UseLoopback(int totalMs = 2000) {
    // The default of 2000 ms outlasts the 1500 ms delay of /slow; a test that wants a timeout
    // passes less.
    engine::web::Configure(Loopback(true, totalMs));
    engine::web::SetFinishWithinFrame(true);
}

// The numbers here are tied to the tests: /slow waits 1500 ms, between the 1000 ms and 2000 ms
// totals in use, /cut sends 4 of its 10 bytes, and /big holds 40 bytes against a cap of 16. Change
// one and the tests that count on it must follow.
const char* kScenario = R"({"routes": [
  {"path": "/ok", "body": "hello", "headers": {"Retry-After": "7"}},
  {"path": "/missing", "status": 404, "body": "no"},
  {"path": "/broken", "status": 500, "body": "down"},
  {"path": "/slow", "body": "late", "delay_ms": 1500},
  {"path": "/cut", "body": "0123456789", "truncate_at": 4},
  {"path": "/unsized", "body": "0123456789", "send_length": false},
  {"path": "/big", "body": "0123456789012345678901234567890123456789"},
  {"path": "/flaky", "body": "third time", "fail_first": 2, "fail_status": 503},
  {"path": "/hop1", "status": 302, "redirect": "/ok"},
  {"path": "/loop", "status": 302, "redirect": "/loop"},
  {"path": "/to-file", "status": 302, "redirect": "file:///etc/passwd"},
  {"path": "/to-plain", "status": 302, "redirect": "http://example.com/"}
]})";

TEST(WebClient, AnswersOfTheLoopbackServer) {
    LoopbackServer server(kScenario);
    ASSERT_TRUE(server.Started());
    // 1000 ms is less than the delay of /slow, so that route ends in a timeout.
    UseLoopback(1000);
    struct Case {
        const char* path;
        bool ok;
        int status;
        const char* error;
        // Null means the body is not compared, as for the failed answers.
        const char* body;
    };
    // Status is the last one received, even on failure: /cut keeps its 200 and a refused redirect
    // keeps the 302 that led to it. It is 0 when no status arrived in time. A redirect target
    // passes the same address check as a first request, so a server cannot send the client to a
    // file or to plain http elsewhere.
    const Case cases[] = {
        {"/ok?x=1", true, 200, "", "hello"},
        {"/missing", false, 404, "HTTP 404", nullptr},
        {"/broken", false, 500, "HTTP 500", nullptr},
        {"/nowhere", false, 404, "HTTP 404", nullptr},
        {"/slow", false, 0, "timeout", nullptr},
        {"/cut", false, 200, "truncated", nullptr},
        {"/unsized", true, 200, "", "0123456789"},
        {"/hop1", true, 200, "", "hello"},
        {"/loop", false, 302, "too many redirects", nullptr},
        {"/to-file", false, 302, "refused: not https", nullptr},
        {"/to-plain", false, 302, "refused: not https", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Response r = Fetch(server.Url(c.path));
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.error);
        if (c.body) {
            EXPECT_EQ(r.body, c.body);
        }
    }
    // Failed and timed-out requests must leave the count too, not just the answered ones.
    EXPECT_EQ(engine::web::InFlight(), 0);
}

TEST(WebClient, HeadersAreLowerCaseAndLengthIsReported) {
    LoopbackServer server(kScenario);
    ASSERT_TRUE(server.Started());
    UseLoopback();
    const Response r = Fetch(server.Url("/ok"));
    // The server sends this name as Retry-After; callers look headers up in lower case.
    EXPECT_EQ(r.headers.at("retry-after"), "7");
    EXPECT_EQ(r.contentLength, 5);
    EXPECT_EQ(r.bytes, 5);
    // -1 stands for a length the server did not announce, which keeps it apart from an empty body
    // of 0.
    EXPECT_EQ(Fetch(server.Url("/unsized")).contentLength, -1);
}

TEST(WebClient, SizeCapStopsTheBody) {
    LoopbackServer server(kScenario);
    ASSERT_TRUE(server.Started());
    UseLoopback();
    // Announced length over the cap, and an unannounced body that grows over it.
    Response r = FetchRequest(Capped(server.Url("/big"), 16));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "too large");
    r = FetchRequest(Capped(server.Url("/unsized"), 4));
    EXPECT_EQ(r.error, "too large");
    // The body is 10 bytes with no length given, so the cap can only act while data arrives, and
    // what is counted must stay within it.
    EXPECT_LE(r.bytes, 4);
}

TEST(WebClient, FailFirstThenSucceeds) {
    LoopbackServer server(kScenario);
    ASSERT_TRUE(server.Started());
    UseLoopback();
    // Two separate 503 answers show that the client does not retry by itself; a hidden retry would
    // use up the failures and bring the body early.
    EXPECT_EQ(Fetch(server.Url("/flaky")).error, "HTTP 503");
    EXPECT_EQ(Fetch(server.Url("/flaky")).error, "HTTP 503");
    EXPECT_EQ(Fetch(server.Url("/flaky")).body, "third time");
}

TEST(WebClient, RefusedAddressesFailWithoutTraffic) {
    engine::web::Configure(Loopback(false));
    engine::web::SetFinishWithinFrame(true);
    EXPECT_EQ(Fetch("http://127.0.0.1:9/x").error, "refused: not https");
    engine::web::Configure(Loopback(true));
    const struct {
        const char* url;
        const char* error;
    } cases[] = {
        {"file:///etc/passwd", "refused: not https"},
        {"ftp://127.0.0.1/x", "refused: not https"},
        {"http://example.com/x", "refused: not https"},
        {"http://localhost/x", "refused: not https"},
        {"http://127.0.0.1.evil.example/x", "refused: not https"},
        {"http://user@127.0.0.1/x", "refused: not https"},
        {"https:///ads/banner", "refused: no host"},
        {"https://", "refused: no host"},
        {"", "refused: not https"},
        {"https://a b/", "refused: bad address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const Response r = Fetch(c.url);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        // No server was asked, so there is no status to report.
        EXPECT_EQ(r.status, 0);
    }
}

TEST(WebClient, SaveToWritesTheFile) {
    LoopbackServer server(kScenario);
    ASSERT_TRUE(server.Started());
    UseLoopback();
    const std::string dir = LoopbackServer::MakeTempDir("web");
    const std::string path = dir + "/body.bin";
    // The old text is longer than the new body on purpose: writing over it without emptying the
    // file would leave "hello" followed by "ontent that is longer". The unnamed stream closes at
    // the end of this statement, so the text is on disk before the request starts.
    std::ofstream(path) << "old content that is longer";
    const Response r = FetchRequest(SavedTo(server.Url("/ok"), path));
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.body.empty());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "hello");
    // Only the start of the message is compared, since the rest may vary. The missing folders are
    // not created for the caller.
    EXPECT_EQ(FetchRequest(SavedTo(server.Url("/ok"), dir + "/no/such/dir/x")).error.rfind("cannot write", 0), 0u);
    std::filesystem::remove_all(dir);
}

TEST(WebClient, CancelledRequestIsNeverAnswered) {
    LoopbackServer server(kScenario);
    ASSERT_TRUE(server.Started());
    UseLoopback();
    int answers = 0;
    const auto first = engine::web::Get(Plain(server.Url("/ok")), [&](const Response&) { ++answers; });
    engine::web::Get(Plain("file:///x"), [&](const Response&) { ++answers; });
    engine::web::Cancel(first);
    // The cancelled request leaves the count at once. The refused one still counts, because even a
    // refusal is delivered by Poll and not from inside Get.
    EXPECT_EQ(engine::web::InFlight(), 1);
    engine::web::Poll();
    EXPECT_EQ(answers, 1);
    // A callback that cancels a request finished in the same poll stops its answer too. The second
    // is the slow one, so it is sure to finish after the first, whose answer cancels it.
    engine::web::RequestId second = 0;
    int secondAnswers = 0;
    // The lambda holds second by reference and runs only in Poll, so it sees the id assigned on
    // the next line and not the 0 from above.
    engine::web::Get(Plain(server.Url("/ok")), [&](const Response&) { engine::web::Cancel(second); });
    second = engine::web::Get(Plain(server.Url("/slow")), [&](const Response&) { ++secondAnswers; });
    engine::web::Poll();
    EXPECT_EQ(secondAnswers, 0);
    EXPECT_EQ(engine::web::InFlight(), 0);
}

TEST(WebClient, HeadlessEngineAnswersByTheNextFrame) {
    LoopbackServer server(kScenario);
    ASSERT_TRUE(server.Started());
    engine::web::Configure(Loopback(true));
    engine::Engine e;
    // An empty value drops any mode forced by an earlier test, so the engine's own default
    // decides.
    engine::web::SetFinishWithinFrame(std::nullopt);
    std::optional<Response> got;
    engine::web::Get(Plain(server.Url("/slow")), [&](const Response& r) { got = r; });
    // No Poll is called here: the frame itself has to wait out the 1500 ms and deliver the answer.
    e.Frame();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->body, "late");
}

TEST(WebClient, BackgroundModeAnswersLater) {
    LoopbackServer server(kScenario);
    ASSERT_TRUE(server.Started());
    UseLoopback(3000);
    engine::web::SetFinishWithinFrame(false);
    std::optional<Response> got;
    engine::web::Get(Plain(server.Url("/slow")), [&](const Response& r) { got = r; });
    // In background mode Poll returns at once, long before the delayed answer can be there.
    engine::web::Poll();
    EXPECT_FALSE(got.has_value());
    // 400 rounds of 10 ms are at least 4 s, longer than the 3 s total timeout, so even a failed
    // request would be answered before the loop gives up.
    for (int i = 0; i < 400 && !got; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine::web::Poll();
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->body, "late");
    // The mode is global, so it is put back for whatever runs next.
    engine::web::SetFinishWithinFrame(true);
}

TEST(WebClient, HttpsWithThrowawayCertificate) {
    const std::string dir = LoopbackServer::MakeTempDir("tls");
    const auto good = LoopbackServer::MakeCertificate(dir, "good");
    const auto other = LoopbackServer::MakeCertificate(dir, "other");
    // Stops here if no certificate could be made, which would otherwise look like a trust error
    // below.
    ASSERT_TRUE(std::filesystem::exists(good.cert));
    LoopbackServer server(kScenario, {.tlsCert = good.cert, .tlsKey = good.key});
    ASSERT_TRUE(server.Started());
    engine::web::SetFinishWithinFrame(true);
    // The server keeps one certificate throughout; only the trusted file changes. A valid
    // certificate that is not the server's must fail just as naming none does.
    const struct {
        std::string ca;
        bool ok;
        const char* error;
    } cases[] = {
        {good.cert, true, ""},
        {other.cert, false, "certificate not trusted"},
        {"", false, "certificate not trusted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ca);
        // Plain http is off, so a passing case can only have gone over https. Configuring again
        // inside the loop must take effect for the very next request.
        engine::web::Configure(Loopback(false, 3000, c.ca));
        const Response r = Fetch(server.Url("/ok"));
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.error, c.error);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
