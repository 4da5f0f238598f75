/*
 * Building blocks for a download that retries and leaves no half-written file under its final
 * name. Fetch suspends a routine until the answer is in; IsWhole judges it, IsWorthRetrying and
 * BackoffSeconds decide about another attempt, and Commit turns the finished part file into the
 * real one. IsSafeName and EscapeURLPart guard text that goes into paths and addresses.
 */
#include "services/DownloadSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"

namespace Zv::download {

bool IsWorthRetrying(const engine::web::Response& r) {
    if (r.status == 0) return r.error.rfind("refused", 0) != 0;  // a refused address stays refused
    if (r.status >= 500 || r.status == 408 || r.status == 429) return true;
    // A 200 cut short is a broken connection, not the server's answer.
    return r.status >= 200 && r.status < 300 && r.error == "truncated";
}

float BackoffSeconds(int failed) {
    static constexpr float kSeconds[] = {0.5f, 1, 2, 4};
    // One failure gives index 0 and 0.5 s, four give 4 s; the clamp keeps 0 and counts above 4
    // inside the table.
    return kSeconds[std::clamp(failed - 1, 0, 3)];
}

bool IsWhole(const engine::web::Response& r, std::string& error) {
    if (!r.ok) {
        error = r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error;
        return false;
    }
    if (r.status != 200) {
        error = "HTTP " + std::to_string(r.status);
        return false;
    }
    // A negative length means the server announced none, so there is nothing to compare.
    if (r.contentLength >= 0 && r.bytes != r.contentLength) {
        error = "truncated";
        return false;
    }
    return true;
}

engine::Routine Fetch(const engine::web::Request& request, std::shared_ptr<engine::web::Response> out) {
    struct Pending {
        bool done = false;
        engine::web::RequestId id = 0;
        // Runs when the routine's frame is destroyed; a request still open is then cancelled.
        ~Pending() {
            if (!done && id) engine::web::Cancel(id);
        }
    };
    auto pending = std::make_shared<Pending>();
    std::weak_ptr<Pending> weak = pending;
    // The weak pointer makes an answer that arrives after the routine was dropped do nothing,
    // leaving `out` untouched.
    pending->id = engine::web::Get(request, [weak, out](const engine::web::Response& r) {
        if (auto p = weak.lock()) {
            *out = r;
            p->done = true;
        }
    });
    // The frame owns `pending`; the predicate only runs while the frame lives.
    const Pending* raw = pending.get();
    co_await engine::Wait::Until([raw] { return raw->done; });
}

bool Commit(const std::string& part, const std::string& final, std::string& error) {
    const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
    // Flushed before the rename, so that after a power cut the final name does not stand for
    // content that never reached the disk.
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0) ::close(fd);
        error = "cannot flush " + part;
        std::remove(part.c_str());
        return false;
    }
    ::close(fd);
    std::error_code ec;
    std::filesystem::rename(part, final, ec);
    if (ec) {
        // The message is built first because the removal below overwrites ec.
        error = "cannot rename " + part + ": " + ec.message();
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

void RemoveLeftovers(const std::string& folder) {
    std::error_code ec;
    // With an error code passed in, a missing folder gives an empty loop, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".part") continue;
        std::error_code removeError;
        std::filesystem::remove(entry.path(), removeError);
        engine::Log::Info("removed an unfinished download " + entry.path().string());
    }
}

bool IsSafeName(std::string_view name) {
    // The rule for the first character shuts out "..", hidden files and names that look like
    // options.
    if (name.empty() || name.size() > 64 || !std::isalnum(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

std::string EscapeURLPart(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            // The high four bits come first: a space, 0x20, becomes "%20".
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

}  // namespace Zv::download
