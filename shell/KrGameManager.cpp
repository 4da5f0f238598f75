/*
 * Lets the base manager start the video and returns its answer unchanged, adding a popup only on
 * failure.
 */
#include "shell/KrGameManager.h"

#include "ui/UITextPopupMenu.h"

void KrGameManager::OnCreate() {
    ZvGameManager::OnCreate();
    I = this;
}

void KrGameManager::OnDestroyed() {
    // A later instance may have replaced I, which must then stay set.
    if (I == this) I = nullptr;
    ZvGameManager::OnDestroyed();
}

bool KrGameManager::ShowVideoAds(int p, int extraData) {
    const bool started = ZvGameManager::ShowVideoAds(p, extraData);
    if (!started && UITextPopupMenu::instance) UITextPopupMenu::instance->ShowText(kNoAdsText, false);
    return started;
}

void KrGameManager::OnRewared(bool success) { ZvGameManager::OnRewared(success); }
