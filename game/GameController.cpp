/*
 * Runs one round from start to result. The first frame starts the mode's opening routine and the
 * periodic text refresh; from then on MonitorGameState, called each frame while the round runs,
 * either lets the launchers work or calls RoundEnd. Classic ends on the shared miss count, Arcade
 * and Relax on the round timer. The methods that end a game early do not call RoundEnd themselves:
 * they change that count or timer and leave the ending to the monitor.
 */
#include "game/GameController.h"

#include <string>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"
#include "game/CountdownTimer.h"
#include "game/GameVariables.h"
#include "game/LauncherController.h"
#include "game/RoundStats.h"
#include "game/Tags.h"
#include "shell/SettingsAndPauseMenu.h"
#include "shell/UIHud.h"
#include "shell/UIPause.h"
#include "ui/UIHandler.h"

namespace {
// A marker array shorter than three is a scene fault: report it like a missing reference
// instead of reading past the end.
engine::SceneObject& Marker(const std::vector<engine::Ref<engine::SceneObject>>& markers, size_t index) {
    if (index >= markers.size())
        throw engine::MissingReferenceException("life marker " + std::to_string(index) + " is not set");
    return *markers[index];
}

void CallLaunchScheduler() { LauncherController::LaunchControllerInstance->ReduceLaunchTimersAndLaunchObjects(); }
}  // namespace

void GameController::OnCreate() {
    GameControllerInstance = this;
    roundTimer = Get<CountdownTimer>();
    GameVariables::Initialise();
    // True before play has really begun: gameHasStarted follows later. The two flags together tell
    // a round in its lead-in from one that is over.
    gameIsRunning = true;
    gameOverPanel->SetActive(false);
}

void GameController::OnActivate() {
    // Misses and scores live outside this object and would otherwise carry over from the previous
    // round.
    GameVariables::FruitMissed = 0;
    GameVariables::ClassicModeScore = 0;
    GameVariables::ArcadeModeScore = 0;
    GameVariables::RelaxModeScore = 0;
    RoundStats::Reset();
}

void GameController::OnFirstFrame() {
    StartRoutine(ChooseGameModeAndCallRoundStart());
    // Score texts are refreshed at this slower period rather than each frame, so they can lag
    // behind the counters for a moment.
    CallRepeating([this] { Qel_SlowUpdate(); }, kSlowUpdatePeriod, kSlowUpdatePeriod);
    UIHandler::I()->HideAllMenus();
    UIHandler::I()->GotoMenu(typeid(UIHud), false, false);
    UpdateUIText();  // the stored best from the first frame, not after the first slow update
}

void GameController::OnFrame() {
    if (gameIsRunning) MonitorGameState();
}

engine::Routine GameController::ChooseGameModeAndCallRoundStart() {
    switch (gameModes) {
        case GameModes::Classic:
            // Classic has no lead-in and no clock: it counts as started at once, and the timer
            // text is hidden.
            GameVariables::ClassicModeScore = 0;
            roundTimer->DisableTimerText();
            gameHasStarted = true;
            for (const auto& marker : blueXClassicMode) marker->SetActive(true);
            break;
        case GameModes::Arcade:
            co_await engine::Wait::Seconds(kLeadInSeconds);
            // Cleared again after the lead-in, so points scored during the wait do not count
            // towards the round.
            GameVariables::ArcadeModeScore = 0;
            StartArcadeModeGame(true, kArcadeRoundSeconds);
            break;
        case GameModes::Relax:
            co_await engine::Wait::Seconds(kLeadInSeconds);
            GameVariables::RelaxModeScore = 0;
            StartRelaxModeGame(true, kRelaxRoundSeconds);
            break;
    }
    co_await engine::Wait::NextFrame();
}

void GameController::Qel_SlowUpdate() {
    if (gameIsRunning) UpdateUIText();
}

void GameController::UpdateUIText() {
    arcadeText->SetText(std::to_string(GameVariables::ArcadeModeScore));
    classicText->SetText(std::to_string(GameVariables::ClassicModeScore));
    relaxText->SetText(std::to_string(GameVariables::RelaxModeScore));
    arcadeHighestText->SetText(std::to_string(static_cast<int32_t>(GameVariables::ArcadeModeHighestScore)));
    classicHighestText->SetText(std::to_string(static_cast<int32_t>(GameVariables::ClassicModeHighestScore)));
    relaxHighestText->SetText(std::to_string(static_cast<int32_t>(GameVariables::RelaxModeHighestScore)));
}

// Runs again on each frame while the miss count stays the same, so it may only set states and must
// not toggle or count anything. The marker index is one less than the number of misses.
void GameController::LoseLife(size_t marker) {
    Marker(blueXClassicMode, marker).SetActive(false);
    Marker(redXClassicMode, marker).SetActive(true);
}

void GameController::MonitorGameState() {
    if (gameModes == GameModes::Classic) {
        switch (GameVariables::FruitMissed) {
            case 0:
                CallLaunchScheduler();
                break;
            case 1:
                LoseLife(0);
                CallLaunchScheduler();
                break;
            case 2:
                LoseLife(1);
                CallLaunchScheduler();
                break;
            // Three misses or more. RoundEnd clears gameIsRunning, which keeps this branch from
            // being reached again on later frames.
            default:
                LoseLife(2);
                // When TakeFruitAndEndGame ran earlier in this same frame the numbers match and
                // the end waits; on the next frame they differ and the round closes.
                if (m_endDeferredFrame != engine::Time::FrameNumber()) RoundEnd(GameVariables::ClassicModeScore);
                break;
        }
    }
    if (gameModes == GameModes::Arcade) {
        // Until gameHasStarted is set the time left means nothing, so the launchers already work
        // during the lead-in and an idle timer cannot end the round. Afterwards a remainder of
        // 0.01 or less counts as run out.
        if (static_cast<double>(roundTimer->timeLeft) > 0.01 || !gameHasStarted)
            CallLaunchScheduler();
        else
            RoundEnd(GameVariables::ArcadeModeScore);
    }
    if (gameModes == GameModes::Relax) {
        if (static_cast<double>(roundTimer->timeLeft) > 0.01 || !gameHasStarted)
            CallLaunchScheduler();
        else
            RoundEnd(GameVariables::RelaxModeScore);
    }
}

void GameController::RoundEnd(int32_t score) {
    gameOverPanel->SetActive(true);
    slicerGO->SetActive(false);
    // Only books the menu; the steps below still run now, well before it opens if waitForMenuAtEnd
    // is long.
    CallLater([this] { LocalPauseAndSettingsMenuCall(); }, waitForMenuAtEnd);
    GameVariables::StoreRoundResult(gameModes, score);
    UpdateUIText();  // cuts since the last slow update count in what the player sees
    // Stops both the monitoring and the periodic text refresh, and makes RoundIsOver true for a
    // round that had started.
    gameIsRunning = false;
}

void GameController::UpdatePlayerExperienceAndLevel(int fruitDestroyed) {
    GameVariables::Experience += fruitDestroyed;
    // Saves the new total, not the amount gained, so the stored value can be loaded as it is.
    engine::Preferences::SetInt(Tags::experience, GameVariables::Experience);
}

// Does not compare amt with the old best: a lower value would replace it, so the caller has to
// decide whether it is a record.
void GameController::UpdateHighestScore(int amt) {
    // The stored value is amt itself, so the field and its key can never disagree.
    switch (gameModes) {
        case GameModes::Classic:
            GameVariables::ClassicModeHighestScore = amt;
            engine::Preferences::SetInt(Tags::highestClassicScore, amt);
            break;
        case GameModes::Arcade:
            GameVariables::ArcadeModeHighestScore = amt;
            engine::Preferences::SetInt(Tags::highestArcadeScore, amt);
            break;
        case GameModes::Relax:
            GameVariables::RelaxModeHighestScore = amt;
            engine::Preferences::SetInt(Tags::highestRelaxScore, amt);
            break;
    }
}

void GameController::StartTimedGame(bool hasTimer, float gameTime) {
    // Without a timer the time left stays as it was.
    if (hasTimer) roundTimer->StartTimer(gameTime);
}

void GameController::StartClassicModeGame(bool hasTimer, float gameTime) {
    StartTimedGame(hasTimer, gameTime);
    roundTimer->DisableTimerText();
    gameHasStarted = true;
}

void GameController::StartArcadeModeGame(bool hasTimer, float gameTime) {
    // The timer goes first because a started round with no time left is taken as finished by
    // MonitorGameState.
    StartTimedGame(hasTimer, gameTime);
    gameHasStarted = true;
}

void GameController::StartRelaxModeGame(bool hasTimer, float gameTime) {
    StartTimedGame(hasTimer, gameTime);
    gameHasStarted = true;
}

void GameController::TakeFruitAndEndGame() {
    GameVariables::FruitMissed = kGameOverMisses;
    // The slicer may cut before this controller's frame: the round still ends on the next one.
    m_endDeferredFrame = engine::Time::FrameNumber();
    // The other modes do not look at the miss count, so for them this call does not end the round.
    if (gameModes != GameModes::Classic) return;
    slicerGO->SetActive(false);
    // The count can jump from 0 straight to the end, and LoseLife would then switch only the third
    // marker. Setting them all here shows every life as lost.
    for (const auto& marker : blueXClassicMode)
        if (marker->IsActive()) marker->SetActive(false);
    for (const auto& marker : redXClassicMode)
        if (!marker->IsActive()) marker->SetActive(true);
}

void GameController::ZeroGameTimeAndEndGame() {
    // The monitor sees the empty timer on its next pass and ends a started Arcade or Relax round;
    // Classic does not read the timer.
    roundTimer->timeLeft = 0;
    slicerGO->SetActive(false);
}

bool GameController::RoundIsOver() {
    const GameController* round = GameControllerInstance.Get();
    // With no controller, or during the lead-in, the answer is false: a round that has not started
    // is not over. FrenzyEffect relies on this to stop its flashing.
    return round && round->IsLive() && round->gameHasStarted && !round->gameIsRunning;
}

void GameController::StopTime() { engine::Time::SetScale(0); }

// Reached through the delayed call in RoundEnd, by which time the game-over panel has been up for
// waitForMenuAtEnd.
void GameController::LocalPauseAndSettingsMenuCall() {
    UIPause::m_paused = false;
    SettingsAndPauseMenu::instance->CallMenuOnly();
}
