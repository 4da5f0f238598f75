#pragma once
// Data folders for benchmarks that run the game: each run has a folder of its own, so two runs
// at once do not share a preference store, and each iteration starts from an empty one.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Platform.h"
#include "engine/Preferences.h"

namespace bench {

/// A new folder under the system's temporary folder; exits the benchmark when none can be made.
inline std::string PrivateFolder(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("pomvander-bench-" + name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        std::perror("bench: mkdtemp");
        std::exit(1);
    }
    return pattern;
}

/// Empties `data` and makes it the engine's data folder, with the preference store closed.
inline void StartWithEmptyData(const std::string& data) {
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    engine::App::SetDataFolder(data);
    engine::Preferences::Close();
}

}  // namespace bench
