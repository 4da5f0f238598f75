/*
 * Reads text resources from a folder and hands out textures registered under a path. Text is read
 * from disk on every call, while textures come only from the registry in memory, whose mutex
 * guards both registering and looking up.
 */
#include "engine/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/Log.h"

namespace engine::Assets {
namespace {

std::string& FolderSlot() {
    static std::string folder;
    return folder;
}

// Judges the path by its parts alone, without touching the disk, so "a/../b" is refused although
// it would stay inside the folder. An empty path is refused too.
bool SafeRelative(std::string_view path) {
    // Resource paths come from code and data files: keep them inside the folder.
    const std::filesystem::path p(path);
    if (p.is_absolute()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return !path.empty();
}

struct TextureRegistry {
    std::mutex mutex;
    std::map<std::string, TexturePtr, std::less<>> textures;
};

TextureRegistry& Textures() {
    static TextureRegistry registry;
    return registry;
}

}  // namespace

const std::string& Folder() { return FolderSlot(); }
void SetFolder(std::string folder) { FolderSlot() = std::move(folder); }

std::optional<std::string> LoadText(std::string_view path) {
    if (!SafeRelative(path)) {
        Log::Warning("resource path rejected: " + std::string(path));
        return std::nullopt;
    }
    // The exact name wins over the one with the extension: "levels/one" is tried first, then
    // "levels/one.txt".
    for (const std::string& candidate : {Folder() + "/" + std::string(path), Folder() + "/" + std::string(path) + ".txt"}) {
        std::ifstream in(candidate, std::ios::binary);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return std::nullopt;
}

void RegisterTexture(std::string path, TexturePtr texture) {
    TextureRegistry& registry = Textures();
    std::lock_guard lock(registry.mutex);
    // Registering a null texture removes the entry, so a later lookup gives null just as for an
    // unknown path.
    if (texture)
        registry.textures[std::move(path)] = std::move(texture);
    else
        registry.textures.erase(path);
}

TexturePtr LoadTexture(std::string_view path) {
    TextureRegistry& registry = Textures();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.textures.find(path);
    return it == registry.textures.end() ? nullptr : it->second;
}

}  // namespace engine::Assets
