// Linked programs kept between runs: a later build loads what an earlier one linked, and an
// entry that is damaged, or made from other sources, is never taken for the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "HiddenWindow.h"
#include "gl/ShaderProgram.h"

using namespace engine::gl;
namespace fs = std::filesystem;

namespace {

// Links a tiny program through a cache that writes to a folder of its own, then judges the result
// from two sides. The number of files in the folder shows whether a link was stored, and a direct
// call to the cache's Load shows whether an entry is accepted, which a Build alone can't show
// because it also succeeds by linking afresh. All of it needs the GL context of the hidden window,
// so the fixture opens that first and skips the test when there is none.
const char* const kVertex = R"(#version 300 es
in vec2 aPosition;
uniform vec2 uScale;
void main() { gl_Position = vec4(aPosition * uScale, 0.0, 1.0); }
)";
const char* const kFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uTint;
out vec4 fragColor;
void main() { fragColor = uTint; }
)";
// Same uniforms as kFragment and only a swizzle apart, so a lookup by program name or interface
// alone would wrongly hand out the other program.
const char* const kOtherFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uTint;
out vec4 fragColor;
void main() { fragColor = uTint.bgra; }
)";

class ProgramCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = desktoptest::OpenHiddenWindow(64, 64, error);
        if (!window) GTEST_SKIP() << "no GL context: " << error;
        // The process id keeps test runs side by side out of each other's folder. Clearing it
        // first matters because the tests count entries from zero.
        folder = fs::path(testing::TempDir()) / ("programs-" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::vector<fs::path> Entries() const {
        std::vector<fs::path> found;
        // The folder may not exist before something is stored, and directory_iterator throws on a
        // missing one. A missing folder therefore counts as no entries.
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder)) found.push_back(e.path());
        return found;
    }

    // Destroyed with the fixture, after the test body, so the programs local to a test are
    // released while the context still exists.
    std::unique_ptr<engine::Backend> window;
    fs::path folder;
};

// Whether `program` is a working link of the test sources: its uniforms are there.
bool Usable(const ShaderProgram& program) { return program.valid() && program.Uniform("uScale") >= 0 && program.Uniform("uTint") >= 0; }

TEST_F(ProgramCacheTest, ALaterBuildLoadsWhatTheFirstLinkedAndOtherSourcesGetTheirOwn) {
    const ProgramCache cache(folder.string());
    ShaderProgram first;
    ASSERT_TRUE(first.Build("Test", kVertex, kFragment, cache));
    ASSERT_EQ(Entries().size(), 1u) << "the linked program is kept";

    // Has to be the same text Build stores the program under. Appending '\0' as a char really adds
    // a zero byte, which marks where the vertex source ends.
    const std::string sources = std::string(kVertex) + '\0' + kFragment;
    ShaderProgram loaded;
    const GLuint id = glCreateProgram();
    ASSERT_TRUE(cache.Load("Test", sources, id)) << "the kept program loads as it is";
    glDeleteProgram(id);
    ASSERT_TRUE(loaded.Build("Test", kVertex, kFragment, cache));
    EXPECT_TRUE(Usable(loaded));

    const GLuint other = glCreateProgram();
    EXPECT_FALSE(cache.Load("Test", std::string(kVertex) + '\0' + kOtherFragment, other)) << "other sources, other entry";
    glDeleteProgram(other);
    ShaderProgram changed;
    ASSERT_TRUE(changed.Build("Test", kVertex, kOtherFragment, cache));
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(ProgramCacheTest, ADamagedEntryIsLinkedAgainAndReplaced) {
    const ProgramCache cache(folder.string());
    ShaderProgram first;
    ASSERT_TRUE(first.Build("Test", kVertex, kFragment, cache));
    ASSERT_EQ(Entries().size(), 1u);
    const fs::path entry = Entries()[0];
    const auto size = fs::file_size(entry);
    const std::string sources = std::string(kVertex) + '\0' + kFragment;

    struct Damage {
        const char* what;
        std::function<void()> apply;
    };
    const Damage damages[] = {
        {"a byte of the binary flipped", [&] {
             // Opening for both in and out keeps the contents, where out alone would truncate the
             // file. The stream closes at the end of the lambda, so the byte is on disk before
             // Load reads it.
             std::fstream f(entry, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(static_cast<std::streamoff>(size - 3));
             f.put('\x5a');
         }},
        {"cut short", [&] { fs::resize_file(entry, size / 2); }},
        {"empty", [&] { fs::resize_file(entry, 0); }},
    };
    // Each pass relies on the one before having rebuilt the entry, since the next damage is done
    // to that same file.
    for (const Damage& d : damages) {
        d.apply();
        const GLuint id = glCreateProgram();
        EXPECT_FALSE(cache.Load("Test", sources, id)) << d.what;
        glDeleteProgram(id);
        ShaderProgram again;
        ASSERT_TRUE(again.Build("Test", kVertex, kFragment, cache)) << d.what;
        EXPECT_TRUE(Usable(again)) << d.what;
        const GLuint reloaded = glCreateProgram();
        EXPECT_TRUE(cache.Load("Test", sources, reloaded)) << d.what << ": the entry is made again";
        glDeleteProgram(reloaded);
    }
}

TEST_F(ProgramCacheTest, WithoutAFolderNothingIsKept) {
    ShaderProgram program;
    ASSERT_TRUE(program.Build("Test", kVertex, kFragment));
    EXPECT_TRUE(Usable(program));
    EXPECT_TRUE(Entries().empty());
}

}  // namespace
