#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "engine/Preferences.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct PrefsTest : ::testing::Test {
    fs::path dir;
    std::string file;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pomvander-prefs-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "prefs.sqlite").string();
        Preferences::Open(file);
    }
    void TearDown() override {
        Preferences::Close();
        fs::remove_all(dir);
    }
};

}  // namespace

TEST_F(PrefsTest, AbsentKeysReadAsZeroOrEmpty) {
    EXPECT_EQ(Preferences::GetInt("missing"), 0);
    EXPECT_EQ(Preferences::GetText("missing"), "");
    EXPECT_FALSE(Preferences::Has("missing"));
    Preferences::SetText("name", "x");
    EXPECT_EQ(Preferences::GetInt("name"), 0);  // a text read as an integer is absent, not garbage
    Preferences::SetInt("n", -7);
    EXPECT_EQ(Preferences::GetInt("n"), -7);
    Preferences::Delete("n");
    EXPECT_FALSE(Preferences::Has("n"));
}

TEST_F(PrefsTest, WriteSurvivesAKilledProcess) {
    Preferences::Close();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Preferences::Open(file);
        Preferences::SetInt("highestArcadeModeScore", 321);
        Preferences::SetText("greeting", "héllo 'quoted'; DROP TABLE prefs;");
        raise(SIGKILL);  // no clean shutdown, no destructors
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("highestArcadeModeScore"), 321);
    EXPECT_EQ(Preferences::GetText("greeting"), "héllo 'quoted'; DROP TABLE prefs;");
}

TEST_F(PrefsTest, CorruptStoreIsSetAsideAndAFreshOneStarts) {
    Preferences::Close();
    {
        std::ofstream out(file, std::ios::binary);
        out << "this is not a database, just some bytes that fill a page ";
        for (int i = 0; i < 200; ++i) out << "garbage";
    }
    std::vector<std::string> logged;
    Log::SetSink([&](Log::Level, std::string_view line) { logged.emplace_back(line); });
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("anything"), 0);
    Preferences::SetInt("after", 5);
    Log::SetSink({});
    EXPECT_EQ(Preferences::GetInt("after"), 5);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("moved it to"), std::string::npos);
    int asideFiles = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) ++asideFiles;
    EXPECT_EQ(asideFiles, 1);
    Preferences::Open(file);  // the fresh store is a real one
    EXPECT_EQ(Preferences::GetInt("after"), 5);
}
