#include "shell/FaderCaller.h"

#include "shell/FadeOutScreen.h"
#include "shell/ScreenFaderSingleton.h"

void FaderCaller::OnFirstFrame() {
    // The interstitial request comes with the ads facade.
    // The overlay starts black: made now it reveals this scene, while made lazily by the first
    // scene change it would cut to black instead of fading.
    FadeOutScreen::Initialize();
    if (ScreenFaderSingleton* fader = ScreenFaderSingleton::Instance()) fader->DebugSpawn();
}
