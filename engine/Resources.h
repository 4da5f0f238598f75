#pragma once
// Packaged resources by path: text files under content/resources/ (found next to the
// executable's source tree, or in $POMVANDER_RESOURCE_DIR), and objects registered in code.
#include <optional>
#include <string>
#include <string_view>

namespace engine::Resources {

/// The text of resources/<path> (".txt" is tried too); empty when missing.
std::optional<std::string> LoadText(std::string_view path);
/// The folder the resources are read from.
const std::string& Folder();
void SetFolder(std::string folder);

}  // namespace engine::Resources
