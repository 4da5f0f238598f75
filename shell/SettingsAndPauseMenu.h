#pragma once
// Pause state and time scale of a round, the settings panel that slides in over a darkened
// backdrop, the device back key, and the faded exits (replay, main menu, quit). One per scene that
// offers pausing.
//
// States: playing (time scale 1, or 0.6 while a freeze is on) <-> paused (0, pause page up);
// playing -> game over (menu up without a pause); any -> leaving (time scale 1, fader running).
// The panel is in exactly while the menu is up: every way in or out toggles it together with the
// pause, and the exits slide it out.
#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/audio/Audio.h"
#include "engine/ui/UI.h"

class SettingsAndPauseMenu : public engine::Component {
public:
    engine::Ref<engine::SceneObject> tintedColorBG;  // scene-set: backdrop shown while the panel is in or moving
    engine::Ref<engine::SceneObject> pauseMenu;      // scene-set: the sliding panel
    bool ignoreGameTime = false;                     // scene-set: slide on real time
    bool useScreenSizeCalculations = false;          // scene-set: slide from below the screen to its centre
    std::function<float(float)> slideCurve;          // scene-set: progress to interpolation factor; empty is linear
    float moveSpeed = 1.0f;                          // progress per second

    /// The menu of the current scene, or empty.
    static inline engine::Ref<SettingsAndPauseMenu> instance;

    bool theGameIsResetting = false;  // the back key is ignored while set
    engine::Vector3 slideFromPosition{0};  // panel's local position out of view
    engine::Vector3 slideToPosition{0};    // panel's local position in view
    float step = 0;          // slide progress, 0..1
    float deltaTime = 0;     // time step of the last slide update
    float lastRealTime = 0;  // real time of the last slide update
    engine::Ref<engine::SceneObject> _transform;  // the panel whose transform moves
    bool readyToMove = false;  // true slides the panel in, false out
    bool isPaused = false;
    engine::Ref<engine::AudioSource> musicASource;     // scene-set: the music, muted by the switches
    bool muteAudio = false;                            // the mute switch, stored under kMutedAudioKey
    engine::Ref<engine::ui::Slider> musicOnOffSlider;  // scene-set, optional: shows the stored mute state
    bool onlyMenuIsUp = false;  // game over: the menu is up without a pause

    static constexpr const char* kMutedAudioKey = "mutedAudio";
    static constexpr float kFreezeResumeTimeScale = 0.6f;

    /// Toggles the pause: paused opens the pause page and stops game time; resumed restores it.
    void PauseGame();
    /// Panel and pause together; ignored at game over.
    void CallPauseAndMenu();
    /// Game over: the pause page as game-over page, the panel in, no pause.
    void CallMenuOnly();
    /// Blocks the back key for 0.5 s of game time.
    void TheGameIsResetting();
    void TheGameIsDoneResetting() { theGameIsResetting = false; }
    /// Toggles the music mute switch and stores it.
    void MuteAudio();
    /// Mutes the music while the mute switch or the stored music switch says so.
    void ApplyMusicSwitch();

    // The faded exits.
    void FaderReloadLevel();
    void FaderLoadMainMenu();
    void FaderExitApplication();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnDestroyed() override;

private:
    void MoveMenuWhenReady();
    void LeaveRound();
    bool BackKeyBlocked() const;
    /// Going to the background pauses a running round as the back key does, so the player comes
    /// back to the pause page; coming back leaves it up.
    void OnAppPause(bool paused);
    int m_appPauseListener = -1;
};
