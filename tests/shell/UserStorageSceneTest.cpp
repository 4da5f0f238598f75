// The user storage as the game's scenes carry it: one instance from the logo on, kept through the
// later scenes, counting this launch once.
#include <gtest/gtest.h>

#include "ShellWorld.h"
#include "content/Content.h"
#include "engine/Preferences.h"
#include "shell/UserStorage.h"
#include "shell/ZvSaver.h"

using namespace shelltest;

TEST(UserStorageScenes, OneStorageFromTheLogoToTheMainMenuCountsTheLaunchOnce) {
    ProcessState state;
    engine::Engine engine;
    content::RegisterContent();
    engine::Scenes::LoadScene(0);
    ASSERT_TRUE(RunUntil(engine, [] { return ActiveScene() == "MainMenuScene"; }, 6.0));
    engine.Frame();
    EXPECT_EQ(engine::FindAll<UserStorage>().size(), 1u);
    EXPECT_EQ(engine::Preferences::GetInt("RunApp"), 1);
    EXPECT_TRUE(ZvSaver::IsExists()) << "the record is saved in the data folder";
}
