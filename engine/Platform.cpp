/*
 * Settles on one data folder and tries to create it. The setter and PersistentDataPath share the
 * string in DataPathSlot; while that is empty, the next read fills it from the environment.
 */
#include "engine/Platform.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"

namespace engine {
namespace {

std::string& DataPathSlot() {
    static std::string path;
    return path;
}

std::string DefaultDataPath() {
    // A variable set to empty text counts as unset.
    if (const char* dir = std::getenv("POMVANDER_DATA_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/pomvander";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/pomvander";
    return ".pomvander";
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

void SetPersistentDataPath(const std::string& dir) { DataPathSlot() = WithoutTrailingSlash(dir); }

const std::string& PersistentDataPath() {
    std::string& path = DataPathSlot();
    if (path.empty()) path = WithoutTrailingSlash(DefaultDataPath());
    // Remembers the last path tried, so creation runs again only after the path changes, and a
    // failure is logged once rather than on every call.
    static std::string created;
    if (created != path) {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (ec) Log::Error("cannot create data folder " + path + ": " + ec.message());
        created = path;
    }
    return path;
}

}  // namespace engine
