#include "shell/FaderCaller.h"

#include "services/ZvAdsHandler.h"
#include "shell/FadeOutScreen.h"
#include "shell/ScreenFaderSingleton.h"

void FaderCaller::OnFirstFrame() {
    if (ZvAdsHandler::bInstalled)
        if (ZvAdsHandler* ads = ZvAdsHandler::Instance()) ads->RequestInterstitial();
    // The overlay starts black: made now it reveals this scene, while made lazily by the first
    // scene change it would cut to black instead of fading.
    FadeOutScreen::Initialize();
    if (ScreenFaderSingleton* fader = ScreenFaderSingleton::Instance()) fader->DebugSpawn();
}
