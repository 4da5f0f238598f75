// Video decoding comes from a module loaded on the first open. A missing or broken module must
// leave the player in its error state with one clear line, and a good one found later must work.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Engine.h"
#include "engine/Modules.h"
#include "engine/ui/UI.h"
#include "engine/video/VideoPlayback.h"
#include "tests/support/Clips.h"
#include "tests/support/LogCapture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Points the module search at one folder for the test's life.
class ModuleFolder {
public:
    explicit ModuleFolder(const fs::path& dir) {
        setenv("POMVANDER_MODULE_DIR", dir.c_str(), 1);
        Modules::Forget();
    }
    ~ModuleFolder() {
        unsetenv("POMVANDER_MODULE_DIR");
        Modules::Forget();
    }
};

fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(testing::TempDir()) / ("pomvander-modules-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct Played {
    VideoState state;
    std::string error;
    bool imageShown;
    long long frames;
};

Played PlayFor(const std::string& clip, int frames) {
    Engine engine;
    SceneObject& object = engine.CreateObject("Tile");
    ui::RawImage& image = object.Add<ui::RawImage>();
    VideoPlayback& video = object.Add<VideoPlayback>();
    video.target = image;
    engine.Frame();
    video.Open(clip);
    video.Play();
    engine.RunFrames(frames);
    return {video.state(), video.error(), image.enabled(), video.framesShown()};
}

TEST(VideoModule, MissingOrBrokenModuleIsAPlayerErrorWithOneLine) {
    const std::string clip = testsupport::MakeClip("plain");
    const fs::path empty = FreshDir("empty");
    const fs::path garbage = FreshDir("garbage");
    std::ofstream(garbage / "libpomvander_video.so") << "not a shared library\n";
    // A real library, but not ours: it has no decoder table.
    const fs::path stranger = FreshDir("stranger");
    fs::copy_file(fs::path(POMVANDER_BINARY).parent_path() / "libpomvander_desktop.so", stranger / "libpomvander_video.so");
    const struct {
        fs::path dir;
        const char* says;
    } cases[] = {
        {empty, "libpomvander_video.so not found"},
        {garbage, "cannot load"},
        {stranger, "cannot load"},  // it takes the engine from the game's executable, which this program is not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir.string());
        ModuleFolder folder(c.dir);
        testsupport::LogCapture log(Log::Level::Warning);
        const Played played = PlayFor(clip, 3);
        EXPECT_EQ(played.state, VideoState::Error);
        EXPECT_NE(played.error.find("video decoding is unavailable"), std::string::npos) << played.error;
        EXPECT_NE(played.error.find(c.says), std::string::npos) << played.error;
        EXPECT_FALSE(played.imageShown);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(clip), std::string::npos) << log.lines[0];
        std::string why;
        EXPECT_FALSE(VideoPlayback::Probe(clip, {}, why));
        EXPECT_NE(why.find("video decoding is unavailable"), std::string::npos) << why;
    }
    // Searching again after the folder is put back finds the build's module.
    const Played played = PlayFor(clip, 10);
    EXPECT_EQ(played.state, VideoState::Playing) << played.error;
    EXPECT_GT(played.frames, 0);
}

TEST(VideoModule, EntriesAreLookedUpByName) {
    std::string error;
    EXPECT_NE(Modules::Entry("video", "pomvander_video_api", error), nullptr) << error;
    EXPECT_EQ(Modules::Entry("video", "no_such_entry", error), nullptr);
    EXPECT_NE(error.find("libpomvander_video.so has no entry point no_such_entry"), std::string::npos) << error;
    EXPECT_EQ(Modules::Entry("no_such_module", "pomvander_video_api", error), nullptr);
    EXPECT_NE(error.find("libpomvander_no_such_module.so not found"), std::string::npos) << error;

    // A program in the build tree searches the tree last; the override folder replaces them all.
    const std::vector<std::string> folders = Modules::SearchFolders();
    ASSERT_GE(folders.size(), 3u);
    EXPECT_EQ(folders.back(), fs::path(POMVANDER_BINARY).parent_path().string());
    ModuleFolder only("/nowhere");
    EXPECT_EQ(Modules::SearchFolders(), std::vector<std::string>{"/nowhere"});
}

}  // namespace
