#pragma once
// Runs the round of a mode scene: how it starts, the lives of Classic and the clock of the
// timed modes, the launch schedule while it runs, and the end with scores and experience.
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "game/GameTypes.h"

namespace engine {
class SceneObject;
namespace ui {
class Text;
}
}  // namespace engine

class CountdownTimer;

class GameController : public engine::Component {
public:
    /// The controller created last; the other gameplay components reach the round through it.
    static inline engine::Ref<GameController> GameControllerInstance;

    engine::Ref<CountdownTimer> roundTimer;
    GameModes gameModes = GameModes::Classic;                  // scene-set
    engine::Ref<engine::SceneObject> gameOverPanel;            // scene-set
    std::vector<engine::Ref<engine::SceneObject>> blueXClassicMode;  // scene-set, 3: alive look
    std::vector<engine::Ref<engine::SceneObject>> redXClassicMode;   // scene-set, 3: lost look
    engine::Ref<engine::ui::Text> classicText, arcadeText, relaxText;                      // scene-set
    engine::Ref<engine::ui::Text> classicHighestText, arcadeHighestText, relaxHighestText;  // scene-set
    engine::Ref<engine::SceneObject> slicerGO;                 // scene-set
    bool gameHasStarted = false;
    bool gameIsRunning = false;
    float waitForMenuAtEnd = 0;                                // scene-set, seconds

    static constexpr float kLeadInSeconds = 3.5f;
    static constexpr float kArcadeRoundSeconds = 60;
    static constexpr float kRelaxRoundSeconds = 90;
    static constexpr float kSlowUpdatePeriod = 0.33f;
    /// What a game-over bomb sets the miss count to.
    static constexpr int32_t kGameOverMisses = 5;

    void Qel_SlowUpdate();
    void UpdateUIText();
    void MonitorGameState();
    void UpdatePlayerExperienceAndLevel(int fruitDestroyed);
    void UpdateHighestScore(int amt);
    void StartClassicModeGame(bool hasTimer, float gameTime);
    void StartArcadeModeGame(bool hasTimer, float gameTime);
    void StartRelaxModeGame(bool hasTimer, float gameTime);
    /// The game-over bomb's entry: the round ends on the next frame.
    void TakeFruitAndEndGame();
    void ZeroGameTimeAndEndGame();
    void StopTime();
    /// Brings up the pause menu as the game-over page.
    void LocalPauseAndSettingsMenuCall();
    /// The live round of the scene has ended (its game-over page may still be to come).
    static bool RoundIsOver();

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Routine ChooseGameModeAndCallRoundStart();
    void StartTimedGame(bool hasTimer, float gameTime);
    void RoundEnd(int32_t score);
    void LoseLife(size_t marker);
    long long m_endDeferredFrame = -1;  // frame of a game-over bomb cut, which ends nothing yet
};
