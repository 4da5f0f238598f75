#pragma once
// Where this game keeps its files and finds its packaged resources; the engine is told at start.
#include <string>

namespace app {

/// The data folder: `--data-dir`, else $POMVANDER_DATA_DIR, $XDG_DATA_HOME/pomvander,
/// ~/.local/share/pomvander, and ./.pomvander when there is no home.
std::string DataFolder(const std::string& dataDirOption);

/// The resource folder: $POMVANDER_RESOURCE_DIR, else the installed share/pomvander/resources
/// beside the executable's bin/, else the source tree the executable was built from.
std::string ResourceFolder(const std::string& executablePath);

}  // namespace app
