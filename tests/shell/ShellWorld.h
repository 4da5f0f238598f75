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
#include "engine/ui/UILayout.h"
#include "game/GameTypes.h"
#include "game/GameVariables.h"
#include "shell/LoadingGame.h"
#include "shell/UIPause.h"
#include "shell/ZvMusicSave.h"
#include "tests/support/TestStore.h"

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

/// Collects the log lines of one level while it lives.
class LogCapture {
public:
    explicit LogCapture(engine::Log::Level level = engine::Log::Level::Error) {
        engine::Log::SetSink([this, level](engine::Log::Level l, std::string_view line) {
            if (l == level) lines.emplace_back(line);
        });
    }
    ~LogCapture() { engine::Log::SetSink({}); }
    bool Has(std::string_view part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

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

/// The centre of a live UI object on the screen; false when it is not laid out this frame.
inline bool ScreenCentre(engine::Engine& e, const engine::SceneObject& target, engine::Vector2& at) {
    engine::ui::UILayout layout;
    layout.Build(e);
    for (size_t c = 0; c < layout.CanvasCount(); ++c)
        for (const engine::ui::UIElement& el : layout.Canvases()[c].elements)
            if (el.object == &target) {
                at = {el.screen.x + el.screen.width / 2, el.screen.y + el.screen.height / 2};
                return true;
            }
    return false;
}

/// Presses and releases the mouse on the centre of a UI object, a frame each.
inline void Click(engine::Engine& e, const engine::SceneObject& target) {
    engine::Vector2 at;
    ASSERT_TRUE(ScreenCentre(e, target, at)) << target.name() << " is not laid out";
    e.inputDevice().PressMouse(at);
    e.Frame();
    e.inputDevice().ReleaseMouse(at);
    e.Frame();
}

/// The first live object of that name anywhere, inactive ones included; null when there is none.
inline engine::SceneObject* FindNamed(std::string_view name) {
    for (const auto& o : engine::Engine::Current().objects())
        if (!o->IsDestroyPending() && o->name() == name) return o.get();
    return nullptr;
}

}  // namespace shelltest
