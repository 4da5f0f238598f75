// A headless run must stay light: the window, GL, sound, font, video and web libraries are loaded
// only by the runs that use them. The dynamic loader's own record (LD_DEBUG=files) lists every
// library a run mapped, whether linked or opened later, so a stray dependency shows up here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The file names of every library the run's processes mapped, or an empty set when it failed.
std::set<std::string> LibrariesOfRun(const std::string& name, const std::string& arguments) {
    const fs::path dir = fs::path(testing::TempDir()) / ("pomvander-libs-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "trace");
    const std::string command = "LD_DEBUG=files LD_DEBUG_OUTPUT=" + (dir / "trace" / "loader").string() + " " + POMVANDER_BINARY +
                                " --headless " + arguments + " --data-dir " + (dir / "data").string() + " > " +
                                (dir / "log.txt").string() + " 2>&1";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << command << " failed, see " << (dir / "log.txt");
        return {};
    }
    std::set<std::string> libraries;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir / "trace")) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("file=");
            if (at == std::string::npos) continue;
            const std::string file = line.substr(at + 5, line.find_first_of(" \t", at) - at - 5);
            libraries.insert(fs::path(file).filename().string());
        }
    }
    return libraries;
}

std::string Listed(const std::set<std::string>& libraries) {
    std::ostringstream out;
    for (const std::string& library : libraries) out << library << ' ';
    return out.str();
}

TEST(HeadlessLibraries, HeadlessRunsMapNoWindowSoundVideoOrWebLibrary) {
    const struct {
        const char* name;
        const char* arguments;
    } runs[] = {
        {"start", "--frames 30"},
        {"menu", "--scene MainMenuScene --seconds 3"},
        {"round", "--scene ArcadeModeScene --autoplay --seconds 5"},
    };
    // Name stems, so that any version of a library matches.
    const char* heavy[] = {"libSDL2",     "libGL",       "libEGL",      "libgbm",        "libopenal",
                           "libfreetype", "libfontconfig", "libavformat", "libavcodec",  "libswscale",
                           "libavutil",   "libcurl",     "libssl",      "libpomvander_desktop", "libpomvander_video"};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        const std::set<std::string> libraries = LibrariesOfRun(run.name, run.arguments);
        // The record is read right: the libraries the game does link are in it.
        EXPECT_TRUE(libraries.count("libsqlite3.so.0")) << Listed(libraries);
        for (const char* stem : heavy)
            for (const std::string& library : libraries) EXPECT_NE(library.rfind(stem, 0), 0u) << library << " was mapped";
    }
}

}  // namespace
