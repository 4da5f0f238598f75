#pragma once
// Test clips made with the ffmpeg command when a test first asks for them, in a folder of the
// build tree, so no binary fixture is kept in the repository.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace testsupport {

inline std::string ClipFolder() {
    static const std::string folder = [] {
        const std::string f = std::string(POMVANDER_TEST_DATA_DIR) + "-clips";
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

/// An MP4 of the moving test picture; made once per name.
inline std::string MakeClip(const std::string& name, int width = 160, int height = 120, double seconds = 1, int fps = 30) {
    const std::string path = ClipFolder() + "/" + name + ".mp4";
    if (std::filesystem::exists(path)) return path;
    // Test programs run in parallel and may ask for the same clip: each makes its own, the last
    // rename wins, and every copy is the same picture.
    const std::string tmp = path + "." + std::to_string(::getpid()) + ".tmp.mp4";
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=" + std::to_string(width) + "x" +
                            std::to_string(height) + ":rate=" + std::to_string(fps) + " -t " + std::to_string(seconds) +
                            " -c:v mpeg4 -pix_fmt yuv420p '" + tmp + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::filesystem::rename(tmp, path);
    return path;
}

/// An MP4 with a sine tone and no picture.
inline std::string MakeAudioOnlyClip() {
    const std::string path = ClipFolder() + "/tone.mp4";
    if (std::filesystem::exists(path)) return path;
    const std::string tmp = path + "." + std::to_string(::getpid()) + ".tmp.mp4";
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=1 -c:a aac '" + tmp + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::filesystem::rename(tmp, path);
    return path;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace testsupport
