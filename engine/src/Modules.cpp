/*
 * Loads shared libraries by module name and looks up entry points in them. Entry asks a map of
 * dlopen handles first; on a miss it walks the folders from SearchFolders in order, opens the
 * first matching regular file and keeps the handle. One mutex guards the map, and failures come
 * back as a null pointer with the reason in the error string.
 */
#include "engine/Modules.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

namespace engine::Modules {
namespace {

std::mutex g_mutex;
std::map<std::string, void*, std::less<>> g_loaded;  // module name -> dlopen handle

std::string ExecutableFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the length it returned bounds the string.
    std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a library counts while a folder of that name does
    // not.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::vector<std::string> SearchFolders() {
    if (const char* dir = std::getenv("POMVANDER_MODULE_DIR"); dir && *dir) return {dir};
    const std::string exe = ExecutableFolder();
    std::vector<std::string> folders;
    if (exe.empty()) return folders;
    folders.push_back(exe);
    folders.push_back(exe + "/" POMVANDER_INSTALLED_MODULES);
    // A copy installed elsewhere must never pick up whatever the build tree holds now.
    // The executable's path has its links resolved, so the tree's must have too.
    char resolved[PATH_MAX];
    const std::string build = realpath(POMVANDER_BUILD_MODULES, resolved) ? resolved : POMVANDER_BUILD_MODULES;
    // The added slash keeps a sibling out: with a build folder /src/out, /src/out/app matches and
    // /src/out2 does not.
    if (exe == build || exe.starts_with(build + "/")) folders.push_back(build);
    return folders;
}

void* Entry(std::string_view module, const char* symbol, std::string& error) {
    std::lock_guard lock(g_mutex);
    auto found = g_loaded.find(module);
    void* handle = found != g_loaded.end() ? found->second : nullptr;
    const std::string file = "libpomvander_" + std::string(module) + ".so";
    if (!handle) {
        const std::vector<std::string> folders = SearchFolders();
        std::string path;
        for (const std::string& folder : folders)
            if (IsRegularFile(folder + "/" + file)) {
                path = folder + "/" + file;
                break;
            }
        if (path.empty()) {
            std::string looked;
            for (const std::string& folder : folders) looked += (looked.empty() ? "" : ", ") + folder;
            error = file + " not found (looked in " + (looked.empty() ? "no folder" : looked) + ")";
            return nullptr;
        }
        // RTLD_NOW makes unresolved symbols fail here instead of at a later call. Only a handle
        // that opened is kept, so a failed module is searched for again next time.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = std::string("cannot load ") + (why ? why : path.c_str());
            return nullptr;
        }
        g_loaded.emplace(std::string(module), handle);
    }
    dlerror();
    void* address = dlsym(handle, symbol);
    if (!address) error = file + " has no entry point " + symbol;
    return address;
}

void Forget() {
    std::lock_guard lock(g_mutex);
    // Nothing is dlclosed, so addresses handed out earlier stay valid; the next Entry searches the
    // folders afresh.
    g_loaded.clear();
}

}  // namespace engine::Modules
