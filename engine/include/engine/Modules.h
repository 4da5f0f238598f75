#pragma once
// Parts of the program that pull in heavy libraries (video decoding, the desktop window) are
// shared modules loaded on first use, so a run that never needs them never maps them.
//
// A module named "video" is the file libpomvander_video.so, looked for in order: the folder of
// POMVANDER_MODULE_DIR when that is set (then nowhere else); beside the executable; the installed
// module folder (lib/pomvander next to the executable's bin); and the build tree, only for an
// executable that lives in that build tree. The first file found is the one used.
#include <string>
#include <string_view>
#include <vector>

namespace engine::Modules {

/// The address of `symbol` in the module, loading the module on first use (any thread). Null with
/// a one-line `error` when the module is missing, cannot be loaded, or lacks the symbol. A loaded
/// module stays loaded for the life of the process.
void* Entry(std::string_view module, const char* symbol, std::string& error);

/// The folders searched, in order.
std::vector<std::string> SearchFolders();

/// Forgets the modules found so far, so the next Entry searches again (tests that change the
/// search folder). Loaded code stays mapped.
void Forget();

}  // namespace engine::Modules
