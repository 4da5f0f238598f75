/*
 * Answers the program's questions to the desktop: where its data goes, whether a web address can
 * be opened, whether an app counts as installed and whether a network is up. OpenURL filters an
 * address first, then either records it, when no engine runs or the backend is headless, or hands
 * it to the registered handler or the desktop opener. The recorded addresses and the installed ids
 * are shared lists, each behind its own mutex.
 */
#include "engine/Platform.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/DesktopOpener.h"

namespace engine::App {
namespace {

std::string& DataPathSlot() {
    static std::string path;
    return path;
}

// Until the program names its folder, files go to a folder of the working directory rather than
// into some other program's data.
std::string DefaultDataPath() { return "app-data"; }

// "/saves//" becomes "/saves", while "/" alone stays as it is.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Addresses come from settings and downloaded lists, so they are held to the few forms the game
// opens; a file:// or javascript: address or an option-like argument never reaches the opener.
bool IsOpenableURL(std::string_view url) {
    constexpr size_t kMaxLength = 2048;
    if (url.size() > kMaxLength) return false;
    size_t rest = 0;
    for (std::string_view scheme : {"http://", "https://", "market://"}) {
        if (url.size() > scheme.size() && std::equal(scheme.begin(), scheme.end(), url.begin(), [](char s, char u) {
                return s == (u >= 'A' && u <= 'Z' ? static_cast<char>(u - 'A' + 'a') : u);
            })) {
            rest = scheme.size();
            break;
        }
    }
    if (rest == 0) return false;
    for (char c : url.substr(rest)) {
        const auto byte = static_cast<unsigned char>(c);
        // Refuses spaces, control characters and non-ASCII bytes; such characters have to arrive
        // encoded.
        if (byte <= 0x20 || byte >= 0x7f) return false;
    }
    return true;
}


std::atomic<OpenURLHandler> g_openURLHandler{nullptr};
std::mutex g_openedMutex;
std::vector<std::string> g_openedURLs;

}  // namespace

void SetDataFolder(const std::string& dir) { DataPathSlot() = WithoutTrailingSlash(dir); }

// The last path tried is remembered, so the folder is made once per change of path and a failure
// is logged once rather than on every call. The reference points at the shared slot and shows a
// later SetDataFolder.
const std::string& DataFolder() {
    std::string& path = DataPathSlot();
    if (path.empty()) path = WithoutTrailingSlash(DefaultDataPath());
    static std::string created;
    if (created != path) {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (ec) Log::Error("cannot create data folder " + path + ": " + ec.message());
        created = path;
    }
    return path;
}

bool OpenURL(const std::string& url) {
    if (!IsOpenableURL(url)) {
        Log::Warning("OpenURL refused an address that is not a plain http, https or market link");
        return false;
    }
    Engine* engine = Engine::TryCurrent();
    if (!engine || engine->backend().IsHeadless()) {
        Log::Info("OpenURL " + url);
        std::lock_guard lock(g_openedMutex);
        g_openedURLs.push_back(url);
        return true;
    }
    const OpenURLHandler handler = g_openURLHandler.load();
    const bool opened = handler ? handler(url) : platform::OpenWithDesktopOpener(url);
    if (!opened) Log::Warning("OpenURL could not start the browser for " + url);
    return opened;
}

// A null handler brings back the desktop opener.
void SetOpenURLHandler(OpenURLHandler handler) { g_openURLHandler = handler; }

std::vector<std::string> OpenedURLs() {
    std::lock_guard lock(g_openedMutex);
    return g_openedURLs;
}

void ClearOpenedURLs() {
    std::lock_guard lock(g_openedMutex);
    g_openedURLs.clear();
}

void Quit() {
    if (Engine* engine = Engine::TryCurrent()) engine->RequestQuit();
}

namespace {
std::mutex g_installedMutex;
std::vector<std::string> g_installedApps;
}  // namespace

bool IsInstalled(const std::string& packageId) {
    // A desktop has no package manager of phone apps to ask; only the ids it was given count.
    std::lock_guard lock(g_installedMutex);
    return !packageId.empty() && std::find(g_installedApps.begin(), g_installedApps.end(), packageId) != g_installedApps.end();
}

void SetInstalledApps(std::vector<std::string> packageIds) {
    std::lock_guard lock(g_installedMutex);
    g_installedApps = std::move(packageIds);
}

// True when some interface other than loopback is up, running and has an IPv4 or IPv6 address; it
// does not show that the internet can be reached.
bool IsOnline() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool online = false;
    for (const ifaddrs* a = list; a && !online; a = a->ifa_next) {
        const bool usable = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK);
        // ifa_addr may be null for an interface without an address, hence the test before
        // sa_family is read.
        online = usable && a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6);
    }
    freeifaddrs(list);
    return online;
}

}  // namespace engine::App
