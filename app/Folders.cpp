/*
 * Picks the data and resource folders by trying candidates in order; of these, only the installed
 * resource folder is looked up on disk.
 */
#include "app/Folders.h"

#include <cstdlib>
#include <filesystem>

#ifndef POMVANDER_SOURCE_RESOURCES
#define POMVANDER_SOURCE_RESOURCES "content/resources"
#endif

namespace app {
namespace {

// A variable that is set but empty counts as unset.
const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::string DataFolder(const std::string& dataDirOption) {
    if (!dataDirOption.empty()) return dataDirOption;
    if (const char* dir = Env("POMVANDER_DATA_DIR")) return dir;
    if (const char* xdg = Env("XDG_DATA_HOME")) return std::string(xdg) + "/pomvander";
    if (const char* home = Env("HOME")) return std::string(home) + "/.local/share/pomvander";
    return ".pomvander";
}

std::string ResourceFolder(const std::string& executablePath) {
    if (const char* dir = Env("POMVANDER_RESOURCE_DIR")) return dir;
    namespace fs = std::filesystem;
    // With an error code, a path that cannot be resolved leads to the fallback instead of an
    // exception.
    std::error_code ec;
    const fs::path exe = fs::weakly_canonical(fs::path(executablePath), ec);
    if (!ec) {
        // Two levels up from the executable: /usr/bin/pomvander gives
        // /usr/share/pomvander/resources.
        const fs::path installed = exe.parent_path().parent_path() / "share" / "pomvander" / "resources";
        if (fs::is_directory(installed, ec)) return installed.string();
    }
    return POMVANDER_SOURCE_RESOURCES;
}

}  // namespace app
