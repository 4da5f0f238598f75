/*
 * The constructor writes the scenario into a fresh temporary folder, spawns the script with paths
 * inside that folder and polls the port file until a number can be read. That number goes into the
 * addresses handed to tests, while the access log is read back from disk on request. The
 * destructor ends and reaps the child before it removes the folder. The script and the openssl
 * command start through the same private helper, which gives -1 when nothing could be started.
 */
#pragma once
// Starts tests/support/loopback_server.py for one test and stops it (by its process id) when the
// object goes. The scenario is given as JSON text; see the script for its fields.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

struct TlsFiles {
    std::string cert, key;
};

class LoopbackServer {
public:
    struct Options {
        std::string tlsCert, tlsKey;  // both set: the server speaks TLS
    };

    explicit LoopbackServer(const std::string& scenarioJson) : LoopbackServer(scenarioJson, Options{}) {}
    LoopbackServer(const std::string& scenarioJson, const Options& options) {
        m_dir = MakeTempDir("loopback");
        const std::string scenario = m_dir + "/scenario.json";
        // The unnamed stream is closed at the end of this statement, so the scenario is on disk
        // before the child starts.
        std::ofstream(scenario) << scenarioJson;
        const std::string portFile = m_dir + "/port";
        m_accessLog = m_dir + "/access.log";
        std::vector<std::string> args = {"python3", POMVANDER_SOURCE_DIR "/tests/support/loopback_server.py",
                                         "--scenario", scenario, "--port-file", portFile, "--access-log", m_accessLog};
        if (!options.tlsCert.empty()) {
            args.insert(args.end(), {"--tls-cert", options.tlsCert, "--tls-key", options.tlsKey});
            m_scheme = "https";
        }
        m_pid = Spawn(args);
        // Waits at most 200 × 25 ms, about five seconds. When no port turns up the constructor
        // still returns normally, with m_port at 0, so a test has to ask Started() before it uses
        // an address.
        for (int i = 0; i < 200 && m_port == 0; ++i) {
            std::ifstream in(portFile);
            if (!(in >> m_port)) {
                m_port = 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        }
    }
    ~LoopbackServer() {
        // After a failed spawn m_pid is -1, and kill(-1) would signal every process the user may
        // signal. The blocking waitpid leaves no zombie and makes sure the script has ended before
        // its folder goes.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool Started() const { return m_port != 0; }
    int Port() const { return m_port; }
    /// The full address of a path on this server, e.g. Url("/remote-config.json").
    std::string Url(const std::string& path) const {
        return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
    }
    std::string Base() const { return Url(""); }
    /// One line per request answered: "GET /path?query status".
    std::vector<std::string> AccessLog() const {
        std::vector<std::string> lines;
        std::ifstream in(m_accessLog);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    static std::string MakeTempDir(const std::string& stem) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("pomvander-" + stem + "-XXXXXX")).string();
        // mkdtemp writes the final name over the X characters, so it needs a writable,
        // null-terminated buffer. An empty result means no folder was made.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        return made ? made : "";
    }

    /// A throwaway self-signed certificate for 127.0.0.1, made with the openssl command.
    static TlsFiles MakeCertificate(const std::string& dir, const std::string& name = "server") {
        TlsFiles files{dir + "/" + name + ".crt", dir + "/" + name + ".key"};
        const pid_t pid = Spawn({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                 "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                                 "-keyout", files.key, "-out", files.cert}, true);
        int status = 0;
        // The command must have ended before the paths go back, or a caller could read
        // half-written files.
        if (pid > 0) waitpid(pid, &status, 0);
        return files;
    }

private:
    static pid_t Spawn(const std::vector<std::string>& args, bool quiet = false) {
        std::vector<char*> argv;
        // The pointers borrow from args, which must outlive the spawn call; the closing null marks
        // the end of the list.
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (quiet) {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        }
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    std::string m_dir, m_accessLog, m_scheme = "http";
    pid_t m_pid = -1;
    int m_port = 0;
};

}  // namespace testsupport
