/*
 * Sets up input, sound and services in one creation call; with no SoundManager and no template
 * set, it carries on without one.
 */
#include "shell/GameLoader.h"

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "shell/SoundManager.h"
#include "shell/ZvMusicSave.h"

void GameLoader::OnCreate() {
    engine::GetInput().SetMultiTouchEnabled(false);
    if (!SoundManager::Instance() && m_soundManagerTemplate) engine::Instantiate(*m_soundManagerTemplate);
    LoadFramework();
    engine::Audio::SetPaused(!ZvMusicSave::SoundIsOn);
}
