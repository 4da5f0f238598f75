// Whole headless runs of the program against the loopback server: the remote-configuration fetch
// and the messaging subscription as the report tells them, for good and bad cloud hosts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/LoopbackServer.h"

namespace {

using testsupport::LoopbackServer;

// One row of the table below: what the server answers and what the report must then say. The
// defaults of the last two fields let most rows stop at the interval.
struct RunCase {
    const char* name;
    std::string configRoute;  // JSON of the /remote-config.json route, empty: no server at all
    const char* lastFetch;
    // Empty when the fetch succeeded.
    const char* failureReason;
    int interval;             // services.ads.interstitial_count after the run
    int showRv = 1;
    const char* tls = "";     // "", "trusted" or "wrong"
};

// GoogleTest finds this by argument lookup and uses it to print the parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// An interval of 60 marks a run that kept its default, so the rows that succeed send 30 or 45 to
// be told apart. 2147483648 is one more than a 32-bit int can hold and must be refused without
// failing the fetch.
const RunCase kCases[] = {
    {"HappyPath", R"({"path": "/remote-config.json", "body": "{\"ads_i_time\": 30, \"ads_rv\": 0}"})", "success", "", 30, 0},
    {"NoServer", "", "failure", "error", 60},
    {"NotFound", R"({"path": "/elsewhere", "body": "{}"})", "failure", "error", 60},
    {"ServerError", R"({"path": "/remote-config.json", "status": 500, "body": "oops"})", "failure", "error", 60},
    {"Throttled", R"({"path": "/remote-config.json", "status": 429, "body": "", "headers": {"Retry-After": "120"}})", "failure", "throttled", 60},
    {"SlowServer", R"({"path": "/remote-config.json", "delay_ms": 3000, "body": "{\"ads_i_time\": 30}"})", "failure", "error", 60},
    {"TruncatedWithLength", R"({"path": "/remote-config.json", "truncate_at": 8, "body": "{\"ads_i_time\": 30}"})", "failure", "error", 60},
    {"TruncatedWithoutLength", R"({"path": "/remote-config.json", "truncate_at": 8, "send_length": false, "body": "{\"ads_i_time\": 30}"})", "failure", "error", 60},
    {"Garbage", R"({"path": "/remote-config.json", "body": "<html>not json"})", "failure", "error", 60},
    {"OutOfRangeAndMistyped", R"({"path": "/remote-config.json", "body": "{\"ads_i_time\": 2147483648, \"ads_rv\": \"x\", \"ads_i\": 2}"})", "success", "", 60, 1},
    {"TrustedCertificate", R"({"path": "/remote-config.json", "body": "{\"ads_i_time\": 45}"})", "success", "", 45, 1, "trusted"},
    {"WrongCertificate", R"({"path": "/remote-config.json", "body": "{\"ads_i_time\": 45}"})", "failure", "error", 60, 1, "wrong"},
};

class RemoteConfigRun : public ::testing::TestWithParam<RunCase> {};

// Starts the program once per row as a separate process, then judges it by its exit code, report
// and log.
TEST_P(RemoteConfigRun, ReportsTheFetchAndExitsCleanly) {
    const RunCase& c = GetParam();
    const std::string dir = LoopbackServer::MakeTempDir(std::string("cloud-") + c.name);
    ASSERT_FALSE(dir.empty());
    // Stays null when the row has no route. Otherwise it must outlive the child process, so it is
    // declared outside the branch that creates it.
    std::unique_ptr<LoopbackServer> server;
    // 800 ms is well below the 3000 ms delay of the slow row, so that row ends in a timeout.
    std::string env = "POMVANDER_HTTP_TIMEOUT_MS=800 POMVANDER_ADS_AUTOCLOSE=early ";
    if (!c.configRoute.empty()) {
        // The messaging routes are added to every row with a server, so messaging can succeed even
        // where the configuration route fails.
        const std::string routes = "{\"routes\": [" + c.configRoute +
                                   R"(, {"path": "/messaging/subscribe", "body": "{}"},)"
                                   R"( {"path": "/messaging/poll", "body": "{\"messages\": [{\"id\": 1, \"from\": \"ops\", \"text\": \"hi\"}]}"}]})";
        LoopbackServer::Options options;
        // True for a non-empty string. Both certificates are made each time and the server
        // presents "served"; the row only picks which one the program trusts.
        if (*c.tls) {
            const auto served = LoopbackServer::MakeCertificate(dir, "served");
            const auto other = LoopbackServer::MakeCertificate(dir, "other");
            options.tlsCert = served.cert;
            options.tlsKey = served.key;
            env += "POMVANDER_CA_FILE=" + (std::string(c.tls) == "trusted" ? served.cert : other.cert) + " ";
        } else {
            // Without TLS the program must be told to accept plain HTTP to the loopback address.
            env += "POMVANDER_HTTP_LOOPBACK=1 ";
        }
        server = std::make_unique<LoopbackServer>(routes, options);
        ASSERT_TRUE(server->Started());
        env += "POMVANDER_CLOUD_HOST=" + server->Base() + " POMVANDER_FILE_HOST=" + server->Base() + " ";
    } else {
        env += "POMVANDER_FILE_HOST=https://127.0.0.1:9 ";  // refused at once: the run stays offline
    }
    const std::string report = dir + "/report.json";
    const std::string command = env + POMVANDER_BINARY + " --headless --seconds 7 --data-dir " + dir + "/data --report " +
                                report + " --log " + dir + "/log.txt >" + dir + "/out.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(dir + "/out.txt").rdbuf();
    // The last argument turns exceptions off, so a broken report yields a discarded value, which
    // the next check turns into a test failure.
    const nlohmann::json r = nlohmann::json::parse(std::ifstream(report), nullptr, false);
    ASSERT_FALSE(r.is_discarded());
    const nlohmann::json& remote = r["services"]["remote_config"];
    EXPECT_EQ(remote["last_fetch"], c.lastFetch) << remote.dump();
    EXPECT_EQ(remote["failure_reason"], c.failureReason) << remote.dump();
    EXPECT_EQ(remote["fetches"], 1);
    EXPECT_EQ(remote["pending"], false);
    EXPECT_EQ(r["services"]["ads"]["interstitial_count"], c.interval);
    EXPECT_EQ(r["services"]["ads"]["show_rv_type"], c.showRv);
    // Reachable means that a connection can be made, whatever the configuration route answers. The
    // row with status 500 still subscribes, while the wrong certificate stops both services.
    const bool reachable = !c.configRoute.empty() && std::string(c.tls) != "wrong";
    EXPECT_EQ(r["services"]["messaging"]["subscribed"], reachable) << r["services"]["messaging"].dump();
    if (std::string(c.name) == "Throttled") {
        EXPECT_NE(remote["throttled_until"], "");
    }
    // Refusal is per value: two keys are reported with their reasons, while the valid ads_i = 2
    // from the same answer is applied.
    if (std::string(c.name) == "OutOfRangeAndMistyped") {
        EXPECT_EQ(remote["rejected"]["ads_i_time"], "out of range");
        EXPECT_EQ(remote["rejected"]["ads_rv"], "not a whole number");
        EXPECT_EQ(r["services"]["ads"]["show_i_type"], 2);
    }
    std::ifstream log(dir + "/log.txt");
    int noHostLines = 0;
    for (std::string line; std::getline(log, line);) noHostLines += line.find("no cloud host is set") != std::string::npos;
    // A run without a host says so once and not for each service; a run with a host never does.
    EXPECT_EQ(noHostLines, c.configRoute.empty() ? 1 : 0);
    std::error_code ec;
    // The error_code overload does not throw, so a failed clean-up cannot fail the test.
    std::filesystem::remove_all(dir, ec);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Hosts, RemoteConfigRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

}  // namespace
