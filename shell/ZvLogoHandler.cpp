/*
 * Moves on to m_nextScene through the fader; without a fader nothing loads.
 */
#include "shell/ZvLogoHandler.h"

#include "shell/FadeOutScreen.h"

void ZvLogoHandler::OnFirstFrame() {
    if (FadeOutScreen* fader = FadeOutScreen::Instance()) fader->LoadScene(m_nextScene, 1.0f);
}
