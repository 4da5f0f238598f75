/*
 * Checks how a finished round updates the best score of its mode and the total experience, both in
 * memory and in the preferences file. The first test plays rounds in sequence and reopens the file
 * after each one. The second forks several processes that write to one file at once, then reads
 * the totals in the parent.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "engine/Preferences.h"
#include "game/GameVariables.h"
#include "game/Tags.h"
#include "tests/support/TestStore.h"

namespace {

TEST(RoundResultTest, BestOfItsModeAndExperienceAreStoredTogether) {
    testsupport::TestStore store("pomvander-round-result-");
    engine::Preferences::SetInt(Tags::highestArcadeScore, 40);
    engine::Preferences::SetInt(Tags::experience, 100);
    // GameVariables holds its own copies, so the values just stored must be loaded before the
    // first round.
    GameVariables::Reload();
    struct Case {
        GameModes mode;
        int score;
        int arcade, classic, relax, experience;
    };
    // Each row continues from the one before. Experience starts at 100 and grows by every score:
    // 130, 170, 182, 237, 278. A best score changes only in the row's own mode, and only when
    // beaten.
    const Case cases[] = {
        {GameModes::Arcade, 30, 40, 0, 0, 130},   // below the best: only experience
        {GameModes::Arcade, 40, 40, 0, 0, 170},   // equal: only experience
        {GameModes::Classic, 12, 40, 12, 0, 182},
        {GameModes::Relax, 55, 40, 12, 55, 237},
        {GameModes::Arcade, 41, 41, 12, 55, 278},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.mode)) + " " + std::to_string(c.score));
        GameVariables::StoreRoundResult(c.mode, c.score);
        EXPECT_EQ(GameVariables::ArcadeModeHighestScore, c.arcade);
        EXPECT_EQ(GameVariables::ClassicModeHighestScore, c.classic);
        EXPECT_EQ(GameVariables::RelaxModeHighestScore, c.relax);
        EXPECT_EQ(GameVariables::Experience, c.experience);
        // What a new launch reads.
        engine::Preferences::Open(store.File());
        EXPECT_EQ(engine::Preferences::GetInt(Tags::highestArcadeScore), c.arcade);
        EXPECT_EQ(engine::Preferences::GetInt(Tags::highestClassicScore), c.classic);
        EXPECT_EQ(engine::Preferences::GetInt(Tags::highestRelaxScore), c.relax);
        EXPECT_EQ(engine::Preferences::GetInt(Tags::experience), c.experience);
    }
}

// Games sharing one data folder each read the store at start; every round's experience must
// still count, and the best is the best of all of them.
TEST(RoundResultTest, GamesSharingAStoreKeepEachOthersExperience) {
    testsupport::TestStore store("pomvander-round-shared-");
    // Closed before forking so that each child opens the store for itself.
    engine::Preferences::Close();
    constexpr int kGames = 4, kRounds = 25;
    std::vector<pid_t> games;
    for (int g = 0; g < kGames; ++g) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::Preferences::Open(store.File());
            GameVariables::Reload();
            for (int r = 0; r < kRounds; ++r) GameVariables::StoreRoundResult(GameModes::Relax, 10 + g);
            engine::Preferences::Close();
            // Leaves at once, so the child neither runs the rest of the test nor destroys the
            // TestStore that the parent still uses.
            _exit(0);
        }
        games.push_back(child);
    }
    // All children must have ended before the totals are read.
    for (pid_t game : games) waitpid(game, nullptr, 0);
    engine::Preferences::Open(store.File());
    // Child g scores 10 + g in each of 25 rounds, so the sum is 25 * 46 = 1150. An update lost
    // between processes would make it smaller.
    EXPECT_EQ(engine::Preferences::GetInt(Tags::experience), kRounds * (10 + 11 + 12 + 13));
    EXPECT_EQ(engine::Preferences::GetInt(Tags::highestRelaxScore), 13);
}

}  // namespace
