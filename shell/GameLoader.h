#pragma once
// The game's loader: multi-touch off and the game sound manager, then the framework's services,
// then the audio pause from the stored sound switch.
#include "engine/Templates.h"
#include "shell/ZvGameLoader.h"

class GameLoader : public ZvGameLoader {
public:
    /// Scene-set: the SoundManager with its sound table.
    const engine::Template* m_soundManagerTemplate = nullptr;

protected:
    void OnCreate() override;
};
