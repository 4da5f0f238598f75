#pragma once
// What the scene-flow and pause tests share: a preference store of their own, the process-wide
// switches put back afterwards, scenes named as the game's build list with small builders, clicks
// on laid-out UI objects and frames run until something holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/Scenes.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "game/GameTypes.h"
#include "game/GameVariables.h"
#include "shell/LoadingGame.h"
#include "shell/UIPause.h"
#include "shell/ZvMusicSave.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestStore.h"
#include "tests/support/UITap.h"

namespace shelltest {


/// A store file per test and the process-wide switches as a fresh process has them, before and
/// after: the game loader switches logging off and the pause page pauses all audio.
class ProcessState {
public:
    ProcessState() : m_store("pomvander-shell-") { Restore(); }
    ~ProcessState() { Restore(); }

private:
    static void Restore() {
        engine::Log::SetEnabled(true);
        engine::Audio::SetPaused(false);
        ZvMusicSave::SoundIsOn = ZvMusicSave::MusicIsOn = true;
        UIPause::m_paused = false;
        LoadingGame::IsGameLoaded = false;
    }
    testsupport::TestStore m_store;
};

using testsupport::LogCapture;
using testsupport::ScreenCentre;

using Builder = std::function<void(engine::Scene&)>;

/// The six scenes of the game's build order, each built by `build` (or left empty), so that the
/// names and indexes the shell tests for are the game's.
inline void AddGameBuildList(const std::function<Builder(Scene)>& build) {
    for (int i = 0; i < kSceneCount; ++i) {
        const Scene scene = static_cast<Scene>(i);
        Builder builder = build ? build(scene) : Builder{};
        engine::Scenes::AddToBuildList(std::string(ToString(scene)), [builder](engine::Scene& s) {
            if (builder) builder(s);
        });
    }
}

inline std::string ActiveScene() { return engine::Scenes::Active().name(); }

/// Runs frames until `done` holds or `maxSeconds` of frame time have passed; true when it held.
inline bool RunUntil(engine::Engine& e, const std::function<bool()>& done, double maxSeconds) {
    const int frames = static_cast<int>(maxSeconds * 60);
    for (int i = 0; i < frames && !e.QuitRequested(); ++i) {
        if (done()) return true;
        e.Frame();
    }
    return done();
}

/// Presses and releases the mouse on the centre of a UI object, a frame each.
inline void Click(engine::Engine& e, const engine::SceneObject& target) { testsupport::Tap(e, target); }

/// The first live object of that name anywhere, inactive ones included; null when there is none.
inline engine::SceneObject* FindNamed(std::string_view name) {
    for (const auto& o : engine::Engine::Current().objects())
        if (!o->IsDestroyPending() && o->name() == name) return o.get();
    return nullptr;
}

}  // namespace shelltest
