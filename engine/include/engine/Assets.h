#pragma once
// Packaged resources by path: text files under the folder the program names with SetFolder(),
// and objects registered in code.
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/Mesh.h"

namespace engine::Assets {

/// The text of resources/<path> (".txt" is tried too); empty when missing.
std::optional<std::string> LoadText(std::string_view path);
/// The folder the resources are read from.
const std::string& Folder();
void SetFolder(std::string folder);

/// Makes a texture loadable under a resource path ("Textures/black_bg"); a later registration of
/// the path replaces it, a null texture removes it. Any thread.
void RegisterTexture(std::string path, TexturePtr texture);
/// The texture registered under the path; null when there is none.
TexturePtr LoadTexture(std::string_view path);

}  // namespace engine::Assets
