/*
 * Passes a share request to an installed handler or, when there is none, writes it as JSON to an
 * outbox folder, offers its text to a clipboard callback and opens its file on the desktop.
 * Requests that succeeded are also kept in a list that callers can read back and clear. One mutex
 * guards that list and the three replaceable callbacks.
 */
#include "engine/platform/ShareSheet.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "platform/DesktopOpener.h"

namespace engine::ShareSheet {
namespace {

std::mutex g_mutex;
std::function<bool(const Request&)> g_handler;
std::function<void(const std::string&)> g_clipboard;
std::function<bool(const std::string&)> g_opener;
std::vector<Request> g_requests;
int g_outboxCounter = 0;


bool WriteOutbox(const Request& r) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(App::DataFolder()) / "share-outbox";
    std::error_code ec;
    fs::create_directories(dir, ec);
    nlohmann::json j{{"text", r.text},   {"subject", r.subject}, {"url", r.url},    {"file", r.file},
                     {"mime", r.mime},   {"chooser", r.chooser}, {"title", r.title}};
    // Names sort in the order of the requests, also across runs of the same second.
    fs::path file;
    // Names already taken are passed over, so a request left by an earlier run with the same
    // process id is not overwritten.
    do {
        file = dir / ("share-" + std::to_string(getpid()) + "-" + std::to_string(++g_outboxCounter) + ".json");
    } while (fs::exists(file, ec));
    const fs::path temp = file.string() + ".part";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << j.dump(2) << '\n';
        if (!out) {
            Log::Error("share: cannot write " + temp.string());
            fs::remove(temp, ec);
            return false;
        }
    }
    // The block above has closed the stream by now, so a reader looking for .json names does not
    // meet a file that is still being written.
    fs::rename(temp, file, ec);
    if (ec) {
        Log::Error("share: cannot write " + file.string() + ": " + ec.message());
        return false;
    }
    Log::Info("share: request written to " + file.string());
    return true;
}

}  // namespace

bool Share(const Request& request) {
    std::function<bool(const Request&)> handler;
    std::function<void(const std::string&)> clipboard;
    std::function<bool(const std::string&)> opener;
    {
        // Callbacks are copied under the lock and run after its release; one that calls back into
        // this namespace would otherwise deadlock on the mutex.
        std::lock_guard lock(g_mutex);
        handler = g_handler;
        clipboard = g_clipboard;
        opener = g_opener;
    }
    bool ok = false;
    if (handler) {
        ok = handler(request);
    } else {
        ok = WriteOutbox(request);
        if (ok && clipboard) {
            std::string clip = request.text;
            // Text "Hi" and url "u" give "Hi u"; with an empty text the url stands alone, without
            // a leading space.
            if (!request.url.empty()) clip += (clip.empty() ? "" : " ") + request.url;
            clipboard(clip);
        }
        Engine* engine = Engine::TryCurrent();
        if (ok && !request.file.empty() && engine && !engine->backend().IsHeadless()) {
            // A failed open only warns: the request is already in the outbox, so the result stays
            // true.
            if (!(opener ? opener(request.file) : platform::OpenWithDesktopOpener(request.file)))
                Log::Warning("share: could not open " + request.file);
        }
    }
    if (ok) {
        std::lock_guard lock(g_mutex);
        g_requests.push_back(request);
    }
    return ok;
}

void SetHandler(std::function<bool(const Request&)> handler) {
    std::lock_guard lock(g_mutex);
    g_handler = std::move(handler);
}

void SetClipboard(std::function<void(const std::string&)> clipboard) {
    std::lock_guard lock(g_mutex);
    g_clipboard = std::move(clipboard);
}

void SetPictureOpener(std::function<bool(const std::string&)> opener) {
    std::lock_guard lock(g_mutex);
    g_opener = std::move(opener);
}

std::vector<Request> Requests() {
    std::lock_guard lock(g_mutex);
    return g_requests;
}

void ClearRequests() {
    std::lock_guard lock(g_mutex);
    g_requests.clear();
}

}  // namespace engine::ShareSheet
