/*
 * Plays rounds in a built test scene and checks how the controller, clock, markers, score texts
 * and menu behave from start-up to the game-over page. The shared fixture builds the scene; a test
 * then steps the engine by frames or seconds, writes to the GameVariables globals as gameplay
 * would, and reads the scene objects back. Classic rounds end on misses, Arcade and Relax rounds
 * on the clock, so ending a round takes a different path per mode. In the timed modes a score has
 * to be set after the lead-in, because the round start zeroes it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <typeindex>
#include <utility>

#include "engine/Time.h"
#include "shell/UIHud.h"
#include "tests/support/RoundWorld.h"

using namespace roundtest;

namespace {

// Members are destroyed in reverse order, so the world goes before the engine its objects live in,
// and the preferences go last. Keep this order when adding members.
struct Round : ::testing::Test {
    std::optional<TempPrefs> prefs{std::in_place};
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
    std::unique_ptr<RoundWorld> world;

    // The fixed seed comes before the scene is made, so random draws during start-up repeat from
    // run to run. Assigning to world constructs the new scene before the old one is destroyed; a
    // test that builds twice therefore resets world first.
    void Build(GameModes mode) {
        engine::Random::Seed(11);
        world = std::make_unique<RoundWorld>(RoundOptions{.mode = mode});
    }
    std::vector<bool> Shown(const std::vector<engine::SceneObject*>& markers) const {
        std::vector<bool> shown;
        for (auto* m : markers) shown.push_back(m->IsActive());
        return shown;
    }
    /// Ends a round the way its mode ends: the third miss, or the clock after the lead-in.
    void PlayToTheEnd(GameModes mode) {
        // Classic needs no lead-in here: the miss count is set directly and the next frame acts on
        // it.
        if (mode == GameModes::Classic) {
            GameVariables::FruitMissed = 3;
        } else {
            // The extra 0.1 s puts the clock past the lead-in, so the round has really started
            // before its time is zeroed.
            engine->RunSeconds(GameController::kLeadInSeconds + 0.1);
            world->controller->ZeroGameTimeAndEndGame();
        }
        // Neither branch ends the round by itself; the controller notices in this frame. A failed
        // ASSERT leaves just this helper, and the calling test carries on.
        engine->Frame();
        ASSERT_FALSE(world->controller->gameIsRunning);
    }
};

}  // namespace

// The globals get leftovers of an earlier round before the scene exists. They must read zero
// before the first frame, which shows that building the scene resets them; the HUD page is checked
// one frame later.
TEST_F(Round, StartUpResetsTheRoundAndOpensTheHud) {
    GameVariables::FruitMissed = 2;
    GameVariables::ArcadeModeScore = 9;
    GameVariables::ClassicModeScore = 9;
    GameVariables::RelaxModeScore = 9;
    Build(GameModes::Classic);
    EXPECT_EQ(GameController::GameControllerInstance.Get(), world->controller);
    EXPECT_EQ(world->controller->roundTimer.Get(), world->timer);
    EXPECT_TRUE(world->controller->gameIsRunning);
    EXPECT_FALSE(world->panel->IsActive());
    EXPECT_EQ(GameVariables::FruitMissed, 0);
    EXPECT_EQ(GameVariables::ArcadeModeScore + GameVariables::ClassicModeScore + GameVariables::RelaxModeScore, 0);
    engine->Frame();
    EXPECT_TRUE(world->pages->IsCurrMenu(typeid(UIHud)));
    EXPECT_EQ(world->clockText->color, RoundWorld::kStart);
}

// Each miss swaps one blue marker for a red one, from the first marker on. After two misses red
// shows true, true, false and blue shows false, false, true.
TEST_F(Round, ClassicTurnsOneMarkerRedPerMissAndEndsOnTheThird) {
    Build(GameModes::Classic);
    engine->Frame();
    EXPECT_TRUE(world->controller->gameHasStarted);
    EXPECT_FALSE(world->clockText->enabled()) << "Classic has no clock";
    EXPECT_EQ(Shown(world->blue), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Shown(world->red), (std::vector<bool>{false, false, false}));

    const std::vector<std::vector<bool>> red = {{true, false, false}, {true, true, false}, {true, true, true}};
    for (int misses = 1; misses <= 3; ++misses) {
        SCOPED_TRACE(misses);
        GameVariables::FruitMissed = misses;
        engine->Frame();
        const std::vector<bool>& r = red[static_cast<size_t>(misses - 1)];
        std::vector<bool> b;
        for (bool x : r) b.push_back(!x);
        EXPECT_EQ(Shown(world->red), r);
        EXPECT_EQ(Shown(world->blue), b);
        // Still true after misses 1 and 2, false after 3: the frame that turns the last marker red
        // also ends the round.
        EXPECT_EQ(world->controller->gameIsRunning, misses < 3);
    }
    EXPECT_TRUE(world->panel->IsActive());
    EXPECT_FALSE(world->slicer->IsActive());
}

// The call raises the miss count at once in both modes, but only Classic reacts to it. There all
// markers turn red and the slicer goes off within the call, while gameIsRunning stays true until
// the next frame.
TEST_F(Round, GameOverBombEndsClassicOnTheNextFrameAndOnlyCountsElsewhere) {
    for (GameModes mode : {GameModes::Classic, GameModes::Arcade}) {
        SCOPED_TRACE(ToString(mode));
        Build(mode);
        engine->Frame();
        // Starting Classic from one miss makes the call complete a partly red row rather than fill
        // an untouched one.
        if (mode == GameModes::Classic) {
            GameVariables::FruitMissed = 1;
            engine->Frame();
        }
        world->controller->TakeFruitAndEndGame();
        EXPECT_EQ(GameVariables::FruitMissed, GameController::kGameOverMisses);
        EXPECT_TRUE(world->controller->gameIsRunning);
        const bool classic = mode == GameModes::Classic;
        // The constructor takes a count and a value: three entries, all true in Classic and all
        // false in Arcade, which shows no markers of either colour.
        EXPECT_EQ(Shown(world->red), (std::vector<bool>(3, classic)));
        EXPECT_EQ(Shown(world->blue), (std::vector<bool>(3, false)));
        EXPECT_EQ(world->slicer->IsActive(), !classic);
        engine->Frame();
        EXPECT_EQ(world->controller->gameIsRunning, !classic);
        // Start the next case from a fresh scene.
        world.reset();
        // The old world was released just above, while its engine still existed; replacing the
        // engine first would pull it away from under the scene.
        engine = std::make_unique<engine::Engine>();
    }
}

// Cuts the game-over bomb from a component that runs before the round controller in the same
// frame, as the slicer does.
struct CutsTheBombFirst : engine::Component {
    // One-shot trigger: exchange clears it as it is read, so a single arming gives a single cut
    // however many frames follow.
    bool armed = false;
    void OnFrame() override {
        if (std::exchange(armed, false)) GameController::GameControllerInstance->TakeFruitAndEndGame();
    }
};

TEST_F(Round, GameOverBombCutEarlierInTheFrameEndsClassicOnTheNextFrame) {
    // Created before the scene so that its OnFrame comes ahead of the controller's. Created after
    // Build, it would no longer set up the order this test is about.
    auto& cutter = engine::CreateObject("Cutter").Add<CutsTheBombFirst>();
    Build(GameModes::Classic);
    engine->Frame();
    cutter.armed = true;
    // The cut and the controller's own check happen in this one frame. The markers must already be
    // red, yet the round must last one frame longer.
    engine->Frame();
    EXPECT_EQ(Shown(world->red), (std::vector<bool>(3, true)));
    EXPECT_TRUE(world->controller->gameIsRunning) << "ended in the frame of the cut";
    engine->Frame();
    EXPECT_FALSE(world->controller->gameIsRunning);
}

struct TimedCase {
    GameModes mode;
    float roundSeconds;
    // Clock text expected after the first clock step, when a little less than the full time is
    // left: 60 s gives 0:59.
    const char* firstFullSecond;
};

// GoogleTest prints the parameter through this operator, so a failure names the mode instead of
// dumping bytes.
std::ostream& operator<<(std::ostream& os, const TimedCase& c) { return os << ToString(c.mode); }

struct TimedRound : Round, ::testing::WithParamInterface<TimedCase> {};

// Follows one timed round in a single pass, and each stage starts from the clock and score left by
// the one before. The runs of 3.4 s and then 0.15 s bracket the round start: not started at 3.4 s,
// started by 3.55 s.
TEST_P(TimedRound, LeadInClockFlashingEndAndGameOverMenu) {
    const TimedCase& c = GetParam();
    Build(c.mode);
    GameController& round = *world->controller;
    CountdownTimer& clock = *world->timer;
    // A reference to the global itself, so assigning to score below changes what the game reads.
    int32_t& score = c.mode == GameModes::Arcade ? GameVariables::ArcadeModeScore : GameVariables::RelaxModeScore;
    engine::ui::Text& scoreText = *world->scoreTexts[c.mode == GameModes::Arcade ? 1 : 2];

    // Lead-in: the clock reads 0, yet the round does not end.
    engine->RunSeconds(3.4);
    EXPECT_TRUE(round.gameIsRunning);
    EXPECT_FALSE(round.gameHasStarted);
    EXPECT_EQ(clock.timeLeft, 0);
    EXPECT_TRUE(clock.stop);

    // A nonzero score planted during the lead-in; without it, the zero expected after the start
    // would prove nothing.
    score = 5;
    engine->RunSeconds(0.15);
    ASSERT_TRUE(round.gameHasStarted);
    EXPECT_EQ(score, 0) << "the round-start routine zeroes the running mode's score";
    EXPECT_FALSE(clock.stop);
    // At most 0.15 s of the round has passed, so an Arcade clock must still be above 59.8.
    EXPECT_GT(clock.timeLeft, c.roundSeconds - 0.2f);
    EXPECT_EQ(world->clockText->text, "0:00") << "minutes and seconds come with the next clock step";
    engine->RunSeconds(0.2);
    EXPECT_EQ(world->clockText->text, c.firstFullSecond);
    EXPECT_EQ(world->clockText->color, RoundWorld::kStart);

    score = 17;
    // The score text is refreshed by a slower update than the frame, so it gets 0.4 s to catch up.
    engine->RunSeconds(0.4);
    EXPECT_EQ(scoreText.text, "17");

    // Flashing below 10 s: the flash colour, and the text blank for half of each flash.
    engine->RunSeconds(clock.timeLeft - 9);
    // The run above lasted timeLeft minus 9, which leaves about 9 s on the clock: with 59.3 s left
    // it would run 50.3 s.
    EXPECT_EQ(world->clockText->color, RoundWorld::kFlash);
    // Sampling over many frames avoids depending on the phase of the flash; both a blank and a
    // readable text must turn up.
    bool sawBlank = false, sawTime = false;
    for (int i = 0; i < 60; ++i) {
        engine->Frame();
        (world->clockText->text.empty() ? sawBlank : sawTime) = true;
    }
    EXPECT_TRUE(sawBlank);
    EXPECT_TRUE(sawTime);

    // The round ends in the first frame in which the clock shows 0.01 s or less.
    score = 23;
    // Holds the reading from before the latest frame. When the loop stops, before lies above 0.01
    // and timeLeft at or below it, which pins the end to the exact frame that crossed the limit.
    float before = clock.timeLeft;
    while (round.gameIsRunning) {
        before = clock.timeLeft;
        engine->Frame();
        // Stops a round that never ends from hanging the run. Even Relax, with 90 s plus the
        // lead-in, finishes far below 200.
        ASSERT_LT(engine::Time::GameSeconds(), 200.0f);
    }
    EXPECT_GT(before, 0.01f);
    EXPECT_LE(clock.timeLeft, 0.01f);
    EXPECT_TRUE(world->panel->IsActive());
    EXPECT_FALSE(world->slicer->IsActive());
    // Nothing was stored beforehand, so the final score of 23 becomes both the best score and the
    // whole experience.
    const std::string_view bestKey = c.mode == GameModes::Arcade ? Tags::highestArcadeScore : Tags::highestRelaxScore;
    EXPECT_EQ(engine::Preferences::GetInt(bestKey), 23);
    EXPECT_EQ(engine::Preferences::GetInt(Tags::experience), 23);

    score = 99;  // the score texts freeze at the end
    // The menu wait is bracketed like the lead-in: still closed 1 s after the end, open by 1.55 s.
    engine->RunSeconds(1);
    EXPECT_EQ(scoreText.text, "23");
    EXPECT_FALSE(world->menu->onlyMenuIsUp);
    engine->RunSeconds(0.55);
    EXPECT_TRUE(world->menu->onlyMenuIsUp) << "the game-over menu comes waitForMenuAtEnd after the end";
    EXPECT_FALSE(UIPause::m_paused);
    EXPECT_TRUE(world->pages->IsCurrMenu(typeid(UIPause)));

    // The clock runs on until it goes below zero, then stops itself; the flashing ends on
    // its blank half (the text is also switched off when the last check saw the time up).
    EXPECT_TRUE(clock.stop);
    EXPECT_EQ(clock.minutes, 0);
    EXPECT_EQ(clock.seconds, 0);
    EXPECT_EQ(world->clockText->text, "");
}

// The last argument turns the mode into the test name, so the cases can be filtered by mode. For
// Relax, 89 full seconds remain after the first step, hence 1:29.
INSTANTIATE_TEST_SUITE_P(ArcadeAndRelax, TimedRound,
                         ::testing::Values(TimedCase{GameModes::Arcade, 60, "0:59"}, TimedCase{GameModes::Relax, 90, "1:29"}),
                         [](const auto& info) { return std::string(ToString(info.param.mode)); });

// One stored best, one final score and the best expected afterwards. The score doubles as the
// experience gained.
struct BestCase {
    GameModes mode;
    int storedBest;  // -1: no key yet
    int score;
    int bestAfter;
};

std::ostream& operator<<(std::ostream& os, const BestCase& c) {
    return os << ToString(c.mode) << " best " << c.storedBest << " score " << c.score;
}

struct BestScore : Round, ::testing::WithParamInterface<BestCase> {};

TEST_P(BestScore, OnlyAHigherScoreIsStoredAndExperienceAlwaysGrows) {
    const BestCase& c = GetParam();
    const std::string_view key = c.mode == GameModes::Classic  ? Tags::highestClassicScore
                                 : c.mode == GameModes::Arcade ? Tags::highestArcadeScore
                                                               : Tags::highestRelaxScore;
    if (c.storedBest >= 0) engine::Preferences::SetInt(key, c.storedBest);
    engine::Preferences::SetInt(Tags::experience, 480);
    // Copies the stored values into the globals; without it the round would compare against
    // whatever an earlier test left there.
    GameVariables::Reload();

    Build(c.mode);
    engine->Frame();
    // The lead-in must pass before the score is set, or the round start would zero it.
    // PlayToTheEnd runs the same time again, harmless now that the round is under way.
    if (c.mode != GameModes::Classic) engine->RunSeconds(GameController::kLeadInSeconds + 0.1);
    int32_t& score = c.mode == GameModes::Classic  ? GameVariables::ClassicModeScore
                     : c.mode == GameModes::Arcade ? GameVariables::ArcadeModeScore
                                                   : GameVariables::RelaxModeScore;
    score = c.score;
    PlayToTheEnd(c.mode);

    // A first round that scores 0 beats nothing and must not create the key; any key stored
    // earlier stays.
    EXPECT_EQ(engine::Preferences::Has(key), c.storedBest >= 0 || c.bestAfter > 0);
    EXPECT_EQ(engine::Preferences::GetInt(key), c.bestAfter);
    EXPECT_EQ(engine::Preferences::GetInt(Tags::experience), 480 + c.score);
    EXPECT_EQ(GameVariables::Experience, 480 + c.score);
    // Integer division: a score of 11 gives 491 and level 0, a score of 40 gives 520 and level 1.
    EXPECT_EQ(GameVariables::Level(), (480 + c.score) / 500);
}

// Covers a higher, an equal and a lower score against a stored best, and a zero and a positive
// score with no best stored.
INSTANTIATE_TEST_SUITE_P(ByMode, BestScore,
                         ::testing::Values(BestCase{GameModes::Classic, 10, 11, 11}, BestCase{GameModes::Classic, 10, 10, 10},
                                           BestCase{GameModes::Arcade, 30, 12, 30}, BestCase{GameModes::Arcade, -1, 0, 0},
                                           BestCase{GameModes::Relax, -1, 40, 40}, BestCase{GameModes::Relax, 40, 40, 40}));

TEST_F(Round, BestScoreAndExperienceSurviveARestart) {
    const std::string file = prefs->File();
    Build(GameModes::Classic);
    engine->Frame();
    GameVariables::ClassicModeScore = 620;
    PlayToTheEnd(GameModes::Classic);

    // A new process: a fresh engine and a store opened from the same file.
    world.reset();
    engine.reset();
    engine::Preferences::Close();
    // Cleared by hand because globals survive within the test process; the values checked below
    // can then come only from the file.
    GameVariables::Experience = 0;
    GameVariables::ClassicModeHighestScore = 0;
    engine::Preferences::Open(file);
    GameVariables::Reload();
    EXPECT_EQ(GameVariables::Experience, 620);
    EXPECT_EQ(GameVariables::ClassicModeHighestScore, 620);
    EXPECT_EQ(GameVariables::Level(), 1);

    engine = std::make_unique<engine::Engine>();
    Build(GameModes::Classic);
    engine->Frame();
    EXPECT_EQ(world->scoreTexts[3]->text, "620") << "the stored best shows from the first frame";
    // Lower than the stored 620, so the best stays while experience still grows to 720.
    GameVariables::ClassicModeScore = 100;
    PlayToTheEnd(GameModes::Classic);
    EXPECT_EQ(engine::Preferences::GetInt(Tags::highestClassicScore), 620);
    EXPECT_EQ(engine::Preferences::GetInt(Tags::experience), 720);
}

// A round that ends between two slow updates shows the score it ends with, and from then until
// the game-over page opens neither the back key nor the HUD button pauses the finished round.
TEST_F(Round, EndShowsTheFinalScoreAndTakesNoPauseBeforeTheGameOverPage) {
    Build(GameModes::Classic);
    engine->RunSeconds(0.5);
    // Set right before the end, leaving no slow update in between; the end itself has to write the
    // final score to the texts.
    GameVariables::ClassicModeScore = 13;
    PlayToTheEnd(GameModes::Classic);
    EXPECT_EQ(world->scoreTexts[0]->text, "13");
    EXPECT_EQ(world->scoreTexts[3]->text, "13") << "the new best";

    engine->inputDevice().PressBack();
    // The key press is read during a frame, whereas the HUD button's handler is called directly on
    // the next line.
    engine->Frame();
    world->menu->CallPauseAndMenu();
    EXPECT_FALSE(world->menu->isPaused);
    EXPECT_EQ(engine::Time::Scale(), 1);
    engine->RunSeconds(world->controller->waitForMenuAtEnd + 0.1f);
    EXPECT_TRUE(world->menu->onlyMenuIsUp) << "the game-over page still comes";
    EXPECT_FALSE(world->menu->isPaused);
}

// Levels come from whole division by 500, so 499 is still level 0 and 500 is level 1. The overload
// with an argument goes the other way and sets the experience to level times 500.
TEST_F(Round, ExperienceGivesOneLevelPer500) {
    const std::pair<int, int> cases[] = {{0, 0}, {499, 0}, {500, 1}, {999, 1}, {1000, 2}};
    for (auto [experience, level] : cases) {
        GameVariables::Experience = experience;
        EXPECT_EQ(GameVariables::Level(), level) << experience;
    }
    GameVariables::Level(3);
    EXPECT_EQ(GameVariables::Experience, 1500);
}

// Only the seconds are padded to two digits: 0 and 7 give 0:07, while 12 minutes keep both digits.
TEST_F(Round, ClockTextShowsMinutesAndTwoDigitSeconds) {
    const std::tuple<int, int, const char*> cases[] = {{1, 0, "1:00"}, {0, 7, "0:07"}, {0, 59, "0:59"}, {12, 5, "12:05"}};
    for (auto [m, s, text] : cases) EXPECT_EQ(CountdownTimer::ClockText(m, s), text);
}

TEST_F(Round, MissingSceneReferenceOnlyStopsTheOperationThatUsesIt) {
    LogCapture errors;
    Build(GameModes::Classic);
    // Dropping the third marker makes the end of the round fail partway, and the failure is logged
    // once or more per frame over the three frames below.
    world->controller->blueXClassicMode.pop_back();  // a scene with two markers of each colour
    engine->Frame();
    GameVariables::FruitMissed = 3;
    engine->RunFrames(3);
    EXPECT_TRUE(world->controller->gameIsRunning) << "the end waits on the missing marker";
    EXPECT_GE(errors.lines.size(), 3u);
    // The miss count is still 3, so putting the marker back is enough for the next frame to finish
    // the round.
    world->controller->blueXClassicMode.emplace_back(world->blue[2]);
    engine->Frame();
    EXPECT_FALSE(world->controller->gameIsRunning) << "later frames try again";
}
