#pragma once
// A timed cross-fader on the full-screen image of the fader reference: each operation schedules
// its fade-out, scene step and fade-in at fixed delays of game time from the moment it is called;
// the cross-fades themselves run on real time. In the first scene (build index 0) it advances to
// the next scene by itself.
#include <string>
#include <variant>

#include "core/Singleton.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Templates.h"
#include "engine/ui/UI.h"

class ScreenFaderSingleton : public Singleton<ScreenFaderSingleton> {
public:
    engine::Ref<engine::ui::Image> screenFadeTexture;  // from the fader reference
    float fadeInDuration = 0.85f;   // real seconds to fadeInAlpha
    float fadeOutDuration = 0.95f;  // real seconds to fadeOutAlpha
    float fadeInAlpha = 0;          // scene visible
    float fadeOutAlpha = 1;         // screen covered
    /// The template instantiated when no fader reference exists (GameVariables' fader template).
    const engine::Template* faderTemplate = nullptr;

    // Timed sequences (seconds of game time after the call).
    void FadeAndLoadLevel();                                  // out 2.0, LoadLevel 3.0, in 4.0
    void FadeAndLoadLevelFaster();                            // out 0, LoadLevel 1.0, in 3.0
    void FadeAndLoadSpecificLevel(int level);                 // out 1.0, load after 2.2, in 2.75
    void FadeAndLoadSpecificLevel(const std::string& level);
    void FadeAndLoadSpecificLevelFaster(int level);           // out 0, load after 1.0, in 2.0
    void FadeAndLoadSpecificLevelFaster(const std::string& level);
    void FadeAndReloadLevel();        // out 0, scores zeroed 0.15, reload 0.25, in 1.25
    void FadeAndLoadPreviousLevel();  // out 0, scores zeroed 1.15, back 1.25, in 2.25
    void FadeAndGoBack();             // out 0, back 1.25, in 2.0
    void FadeAndLoadMainMenu();       // out 0, main menu 1.0, in 3.0
    void FadeAndQuitApplication();    // out 0, quit 1.25
    void DelayedFadeOut();            // out 1.1

    // Scene steps.
    /// One step along the start-up chain: index 0 to 1, or 1 to 2; elsewhere nothing.
    void LoadLevel();
    void ReloadCurrentLevel();
    /// From the main menu (index 2) back to the loading scene; elsewhere nothing.
    void ReturnToPreviousScene();
    void LoadMainMenu();
    void ZeroOutPlayerScore();
    void ExitApplication();

    void FadeIn();
    void FadeOut();
    /// Does nothing: calling it makes sure the fader exists.
    void DebugSpawn() {}


    /// The live fader, if any; never creates one (the pointer gate asks every frame).
    static ScreenFaderSingleton* Live() { return s_live.Get(); }
protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    using Level = std::variant<int, std::string>;
    void CrossFade(float alpha, float duration);
    void ScheduleFades(float fadeOutAt, float fadeInAt);
    engine::Routine LoadLevelAfter(Level level, float seconds);
    static inline engine::Ref<ScreenFaderSingleton> s_live;
};
