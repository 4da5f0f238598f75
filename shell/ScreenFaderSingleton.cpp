/*
 * Hides scene changes behind fades of one full-screen image. A sequence method only sets timers
 * and returns at once; the fades and the scene step then run one by one as their delays expire,
 * and starting another sequence cancels none of them. The scene steps read the active scene when
 * their timer fires, not when the sequence was asked for. Every fade ends in CrossFade, which
 * looks the image up again if it is still missing.
 */
#include "shell/ScreenFaderSingleton.h"

#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Scenes.h"
#include "game/GameTypes.h"
#include "game/GameVariables.h"
#include "shell/FaderReferenceSetup.h"
#include "shell/UIAlphaCrossFade.h"

namespace {
// Any negative value would do, since ScheduleFades tests only the sign; the screen then stays
// covered.
constexpr float kNoFadeIn = -1;
int ActiveBuildIndex() { return engine::Scenes::Active().buildIndex(); }
}  // namespace

void ScreenFaderSingleton::OnCreate() {
    Singleton<ScreenFaderSingleton>::OnCreate();
    if (!FaderReferenceSetup::ourFaderReference) {
        faderTemplate = GameVariables::FaderTemplate();
        if (faderTemplate) engine::Instantiate(*faderTemplate, transform().Position(), transform().Rotation());
    }
    // Asked for again because the instantiation above can have set the reference. If there is
    // still none, CrossFade retries at each fade.
    if (FaderReferenceSetup* reference = FaderReferenceSetup::ourFaderReference.Get())
        screenFadeTexture = reference->faderRawImage;
}

void ScreenFaderSingleton::OnFirstFrame() {
    if (ActiveBuildIndex() == static_cast<int>(Scene::LogoScene)) FadeAndLoadLevel();
}

void ScreenFaderSingleton::OnActivate() {
    s_live.Reset(this);
    FadeIn();
}
void ScreenFaderSingleton::OnDeactivate() {
    // Clears only its own entry: if another fader has become active since, that one stays
    // registered.
    if (s_live.Get() == this) s_live.Reset();
    // Torn down with its object: nothing is left to cover.
    if (!sceneObject().IsDestroyPending()) FadeOut();
}

// A fadeInAt of 0 still schedules a fade-in. Callers place the scene step between the two: with a
// fade-out at 0 and the default 0.95 s duration, a load at 1.0 comes just after the screen is
// covered, at time scale 1.
void ScreenFaderSingleton::ScheduleFades(float fadeOutAt, float fadeInAt) {
    CallLater([this] { FadeOut(); }, fadeOutAt);
    if (fadeInAt >= 0) CallLater([this] { FadeIn(); }, fadeInAt);
}

void ScreenFaderSingleton::FadeAndLoadLevel() {
    ScheduleFades(2.0f, 4.0f);
    CallLater([this] { LoadLevel(); }, 3.0f);
}

void ScreenFaderSingleton::FadeAndLoadLevelFaster() {
    ScheduleFades(0, 3.0f);
    CallLater([this] { LoadLevel(); }, 1.0f);
}

void ScreenFaderSingleton::FadeAndLoadSpecificLevel(int level) {
    // With the default durations the screen is covered from 1.95, the load starts at 2.2 and the
    // fade-in at 2.75.
    ScheduleFades(1.0f, 2.75f);
    StartRoutine(LoadLevelAfter(level, 2.2f));
}

void ScreenFaderSingleton::FadeAndLoadSpecificLevel(const std::string& level) {
    ScheduleFades(1.0f, 2.75f);
    StartRoutine(LoadLevelAfter(level, 2.2f));
}

void ScreenFaderSingleton::FadeAndLoadSpecificLevelFaster(int level) {
    ScheduleFades(0, 2.0f);
    StartRoutine(LoadLevelAfter(level, 1.0f));
}

void ScreenFaderSingleton::FadeAndLoadSpecificLevelFaster(const std::string& level) {
    ScheduleFades(0, 2.0f);
    StartRoutine(LoadLevelAfter(level, 1.0f));
}

void ScreenFaderSingleton::FadeAndReloadLevel() {
    ScheduleFades(0, 1.25f);
    // Zeroed 0.1 s ahead of the reload, so the fresh scene starts from cleared scores.
    CallLater([this] { ZeroOutPlayerScore(); }, 0.15f);
    CallLater([this] { ReloadCurrentLevel(); }, 0.25f);
}

void ScreenFaderSingleton::FadeAndLoadPreviousLevel() {
    ScheduleFades(0, 2.25f);
    CallLater([this] { ZeroOutPlayerScore(); }, 1.15f);
    CallLater([this] { ReturnToPreviousScene(); }, 1.25f);
}

void ScreenFaderSingleton::FadeAndGoBack() {
    ScheduleFades(0, 2.0f);
    CallLater([this] { ReturnToPreviousScene(); }, 1.25f);
}

void ScreenFaderSingleton::FadeAndLoadMainMenu() {
    ScheduleFades(0, 3.0f);
    CallLater([this] { LoadMainMenu(); }, 1.0f);
}

void ScreenFaderSingleton::FadeAndQuitApplication() {
    // No fade-in follows; the quit comes 0.3 s after the default fade-out ends at 0.95.
    ScheduleFades(0, kNoFadeIn);
    CallLater([this] { ExitApplication(); }, 1.25f);
}

void ScreenFaderSingleton::DelayedFadeOut() { ScheduleFades(1.1f, kNoFadeIn); }

void ScreenFaderSingleton::LoadLevel() {
    // A load takes effect after this frame, so the second test still sees the first scene: one
    // call moves one step.
    if (ActiveBuildIndex() == static_cast<int>(Scene::LogoScene))
        engine::Scenes::LoadScene(static_cast<int>(Scene::LoadingScene));
    if (ActiveBuildIndex() == static_cast<int>(Scene::LoadingScene))
        engine::Scenes::LoadScene(static_cast<int>(Scene::MainMenuScene));
}

void ScreenFaderSingleton::ReloadCurrentLevel() { engine::Scenes::LoadScene(ActiveBuildIndex()); }

void ScreenFaderSingleton::ReturnToPreviousScene() {
    if (ActiveBuildIndex() == static_cast<int>(Scene::MainMenuScene))
        engine::Scenes::LoadScene(static_cast<int>(Scene::LoadingScene));
}

void ScreenFaderSingleton::LoadMainMenu() { engine::Scenes::LoadScene(ToString(Scene::MainMenuScene)); }

void ScreenFaderSingleton::ZeroOutPlayerScore() {
    // Clears the score of each mode, so callers need not know which one was played.
    GameVariables::ArcadeModeScore = 0;
    GameVariables::ClassicModeScore = 0;
    GameVariables::RelaxModeScore = 0;
}

void ScreenFaderSingleton::ExitApplication() { engine::App::Quit(); }

void ScreenFaderSingleton::FadeIn() { CrossFade(fadeInAlpha, fadeInDuration); }
void ScreenFaderSingleton::FadeOut() { CrossFade(fadeOutAlpha, fadeOutDuration); }

void ScreenFaderSingleton::CrossFade(float alpha, float duration) {
    if (!screenFadeTexture) {
        if (FaderReferenceSetup* reference = FaderReferenceSetup::ourFaderReference.Get())
            screenFadeTexture = reference->faderRawImage;
        // Tested only when the image had to be looked up: during shutdown no fade starts on an
        // image found this late.
        if (FaderReferenceSetup::IsApplicationQuiting()) return;
    }
    // Without an image the fade is dropped silently, while the scene steps, on their own timers,
    // still run.
    if (engine::ui::Image* image = screenFadeTexture.Get()) UIAlphaCrossFade::CrossFade(*image, alpha, duration);
}

// The level is taken by value because the routine outlives the call that started it; a reference
// to the caller's string could dangle by the time the wait ends.
engine::Routine ScreenFaderSingleton::LoadLevelAfter(Level level, float seconds) {
    co_await engine::Wait::Seconds(seconds);
    if (const int* index = std::get_if<int>(&level))
        engine::Scenes::LoadScene(*index);
    else
        engine::Scenes::LoadScene(std::get<std::string>(level));
    co_await engine::Wait::NextFrame();
}
