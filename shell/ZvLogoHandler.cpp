#include "shell/ZvLogoHandler.h"

#include "shell/FadeOutScreen.h"

void ZvLogoHandler::Start() {
    if (FadeOutScreen* fader = FadeOutScreen::Instance()) fader->LoadScene(m_nextScene, 1.0f);
}
