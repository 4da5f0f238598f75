#pragma once
// Services of the device the game runs on: data folder, URLs, quitting.
#include <string>

namespace engine {

/// Folder for the app's own files (preferences, save files, caches). Chosen once, in this order:
/// SetPersistentDataPath(), $POMVANDER_DATA_DIR, $XDG_DATA_HOME/pomvander, ~/.local/share/pomvander.
/// Created on first use. Never ends with a slash.
const std::string& PersistentDataPath();
/// Overrides the data folder (the --data-dir option); call before anything reads it.
void SetPersistentDataPath(const std::string& dir);

}  // namespace engine
