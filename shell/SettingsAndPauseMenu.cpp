#include "shell/SettingsAndPauseMenu.h"

#include <algorithm>
#include <string>
#include <typeinfo>

#include "engine/AppPause.h"
#include "engine/Cursor.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/Scenes.h"
#include "engine/Time.h"
#include "game/FreezeEffect.h"
#include "game/GameController.h"
#include "game/GameTypes.h"
#include "game/GameVariables.h"
#include "game/QelTouchSlicer.h"
#include "shell/FadeOutScreen.h"
#include "shell/ScreenFaderSingleton.h"
#include "shell/UIPause.h"
#include "shell/ZvMusicSave.h"
#include "ui/UIHandler.h"

namespace {

constexpr float kResetGuardSeconds = 0.5f;
constexpr float kReplayFadeFactor = 1.5f;
constexpr float kHomeFadeFactor = 1.0f;

// A faded change, or a plain one once the overlay is gone (shutdown), so the button still works.
void ChangeScene(const std::string& scene, float factor) {
    if (FadeOutScreen* fader = FadeOutScreen::Instance())
        fader->LoadScene(scene, factor);
    else
        engine::Scenes::LoadScene(scene);
}


bool FaderChangePending() {
    const FadeOutScreen* fader = FadeOutScreen::Instance();
    return fader && fader->m_async;
}

}  // namespace

void SettingsAndPauseMenu::OnCreate() {
    instance = this;
    // The switch starts as stored, so its first toggle is a change.
    muteAudio = engine::Preferences::GetInt(kMutedAudioKey, 0) == 1;
    ApplyMusicSwitch();
    m_appPauseListener = engine::App::OnPause([self = engine::Ref<SettingsAndPauseMenu>(this)](bool paused) {
        if (SettingsAndPauseMenu* menu = self.Get()) menu->OnAppPause(paused);
    });
}

void SettingsAndPauseMenu::OnDestroyed() {
    if (m_appPauseListener >= 0) engine::App::RemovePauseListener(m_appPauseListener);
    engine::Cursor::SetVisible(true);
    if (instance.Get() == this) instance.Reset();
}

void SettingsAndPauseMenu::OnLateFrame() {
    // After this frame's pauses and round ends: the blade is the pointer while a round runs,
    // pages need the arrow.
    engine::Cursor::SetVisible(isPaused || onlyMenuIsUp || GameController::RoundIsOver() ||
                               engine::Scenes::Active().name() == ToString(Scene::MainMenuScene));
}

void SettingsAndPauseMenu::OnAppPause(bool paused) {
    if (!paused || isPaused || BackKeyBlocked()) return;
    readyToMove = !readyToMove;
    PauseGame();
}

void SettingsAndPauseMenu::OnFirstFrame() {
    _transform = pauseMenu;
    lastRealTime = static_cast<float>(engine::Time::RealSeconds());
    if (useScreenSizeCalculations) {
        const engine::Backend& screen = engine::Engine::Current().backend();
        const int width = screen.ScreenWidth(), height = screen.ScreenHeight();
        slideToPosition = {static_cast<float>(width / 2), static_cast<float>(height / 2), 0};
        slideFromPosition = {static_cast<float>(width / 2), static_cast<float>(-height), 0};
    }
    ApplyMusicSwitch();  // again: the switches may have been read after this menu woke
    if (engine::ui::Slider* slider = musicOnOffSlider.Get()) slider->SetValue(muteAudio ? 1.0f : 0.0f);
}

void SettingsAndPauseMenu::OnFrame() {
    MoveMenuWhenReady();
    if (!engine::GetInput().BackPressed() || BackKeyBlocked()) return;
    readyToMove = !readyToMove;
    PauseGame();
    // Play goes on: the pause page must not stay over the arena with the sound paused.
    if (!isPaused)
        if (UIHandler* pages = UIHandler::I().Get(); pages && pages->IsCurrMenu(typeid(UIPause))) pages->PopMenu();
}

bool SettingsAndPauseMenu::BackKeyBlocked() const {
    // A scene change under way is not interrupted by a pause, which would stop the overlay.
    return theGameIsResetting || onlyMenuIsUp || GameController::RoundIsOver() || FaderChangePending() ||
           engine::Scenes::Active().name() == ToString(Scene::MainMenuScene);
}

void SettingsAndPauseMenu::MoveMenuWhenReady() {
    if (ignoreGameTime) {
        const float now = static_cast<float>(engine::Time::RealSeconds());
        deltaTime = now - lastRealTime;
        lastRealTime = now;
    } else {
        deltaTime = engine::Time::Delta();
    }
    if (engine::SceneObject* panel = _transform.Get()) {
        const float k = slideCurve ? slideCurve(step) : step;
        panel->transform().SetLocalPosition(slideFromPosition + (slideToPosition - slideFromPosition) * k);
        // Out of view only holds for the screen it was measured on: at rest out, the panel is off,
        // so no resize can bring it into sight.
        panel->SetActive(readyToMove || step > 0);
    }
    engine::SceneObject* backdrop = tintedColorBG.Get();
    if (readyToMove) {
        if (backdrop) backdrop->SetActive(true);
        step = std::min(1.0f, step + moveSpeed * deltaTime);
    } else {
        step -= moveSpeed * deltaTime;
        if (step <= 0) {
            step = 0;
            if (backdrop) backdrop->SetActive(false);
        }
    }
}

void SettingsAndPauseMenu::PauseGame() {
    isPaused = !isPaused;
    // Game time stops, but the blade reads the pointer every frame: it must not cut frozen fruit.
    if (QelTouchSlicer* slicer = QelTouchSlicer::currentSlicer.Get()) slicer->SetEnabled(!isPaused);
    if (isPaused) {
        UIPause::m_paused = true;
        if (UIHandler* pages = UIHandler::I().Get()) pages->GotoMenu(typeid(UIPause), false, false);
        engine::Time::SetScale(0);
        return;
    }
    const FreezeEffect* freeze = FreezeEffect::instance.Get();
    engine::Time::SetScale(freeze && freeze->freezeEffectIsOn ? kFreezeResumeTimeScale : 1.0f);
}

void SettingsAndPauseMenu::CallPauseAndMenu() {
    if (onlyMenuIsUp || GameController::RoundIsOver()) return;
    readyToMove = !readyToMove;
    PauseGame();
}

void SettingsAndPauseMenu::CallMenuOnly() {
    onlyMenuIsUp = true;
    readyToMove = !readyToMove;
    UIPause::m_paused = false;
    if (UIHandler* pages = UIHandler::I().Get()) pages->GotoMenu(typeid(UIPause), false, false);
}

void SettingsAndPauseMenu::TheGameIsResetting() {
    theGameIsResetting = true;
    CallLater([this] { TheGameIsDoneResetting(); }, kResetGuardSeconds);
}

void SettingsAndPauseMenu::MuteAudio() {
    muteAudio = !muteAudio;
    ApplyMusicSwitch();
    engine::Preferences::SetInt(kMutedAudioKey, muteAudio ? 1 : 0);
    if (engine::ui::Slider* slider = musicOnOffSlider.Get())
        slider->SetValue(static_cast<float>(engine::Preferences::GetInt(kMutedAudioKey, 0)));
}

void SettingsAndPauseMenu::ApplyMusicSwitch() {
    if (engine::AudioSource* music = musicASource.Get()) {
        music->mute = muteAudio || !ZvMusicSave::MusicIsOn;
        music->Apply();
    }
}

void SettingsAndPauseMenu::LeaveRound() {
    readyToMove = !readyToMove;
    onlyMenuIsUp = false;
    GameVariables::FruitMissed = 0;
}

void SettingsAndPauseMenu::FaderReloadLevel() {
    TheGameIsResetting();
    if (isPaused) PauseGame();
    engine::Time::SetScale(1);  // the overlay fades on scaled time
    LeaveRound();
    ChangeScene(engine::Scenes::Active().name(), kReplayFadeFactor);
}

void SettingsAndPauseMenu::FaderLoadMainMenu() {
    if (isPaused) PauseGame();
    engine::Time::SetScale(1);
    LeaveRound();
    ChangeScene(std::string(ToString(Scene::MainMenuScene)), kHomeFadeFactor);
}

void SettingsAndPauseMenu::FaderExitApplication() {
    TheGameIsResetting();
    if (isPaused) PauseGame();
    LeaveRound();
    if (ScreenFaderSingleton* fader = ScreenFaderSingleton::Instance())
        fader->FadeAndQuitApplication();
    else
        engine::App::Quit();
}
