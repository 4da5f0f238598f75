#pragma once
// A small arena for the blade tests: the arena camera, the scene's slicer, a stand-in round
// of a chosen mode, and fruit whose piece sets and slices are named by their orientation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Layers.h"
#include "content/scenes/SceneParts.h"
#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/DestroyFruit.h"
#include "game/GameController.h"
#include "game/GameVariables.h"
#include "game/QelTouchSlicer.h"
#include "game/Tags.h"

namespace slicetest {

/// The round the cut code reads its mode from; its object stays inactive, so no round runs.
inline GameController& StandInRound(GameModes mode) {
    engine::SceneObject& o = engine::CreateObject("StandInRound");
    o.SetActive(false);
    GameController& round = o.Add<GameController>();
    round.gameModes = mode;
    GameController::GameControllerInstance = round;
    GameVariables::ClassicModeScore = GameVariables::ArcadeModeScore = GameVariables::RelaxModeScore = 0;
    return round;
}

/// "Gibs0".."Gibs3" and "Slice0".."Slice3": empty objects named after their orientation.
inline void RegisterOrientationTemplates() {
    for (int o = 0; o < 4; ++o) {
        engine::Templates::Register("Gibs" + std::to_string(o), nullptr);
        engine::Templates::Register("Slice" + std::to_string(o), nullptr);
    }
}

inline int CountNamed(std::string_view name) {
    int n = 0;
    for (const auto& o : engine::Engine::Current().objects())
        if (o->name() == name && !o->IsDestroyPending()) ++n;
    return n;
}

inline engine::SceneObject* FindNamed(std::string_view name) {
    for (const auto& o : engine::Engine::Current().objects())
        if (o->name() == name && !o->IsDestroyPending()) return o.get();
    return nullptr;
}

struct SliceWorld {
    engine::Engine engine;
    engine::Camera* camera = nullptr;
    QelTouchSlicer* slicer = nullptr;
    engine::SceneObject* blade = nullptr;

    explicit SliceWorld(int maxQueueSize = 4) {
        RegisterOrientationTemplates();
        engine::Engine::ConstructionScope scope(engine);
        engine::Scene& scene = engine.activeScene();
        auto& cam = scene.CreateObject("Main Camera", std::string(Tags::cameraTag));
        cam.transform().SetPosition({0, 0, -content::kArenaCameraDistance});
        camera = &cam.Add<engine::Camera>();
        camera->fieldOfView = content::kArenaFieldOfView;
        blade = &content::BuildSlicer(scene);
        slicer = blade->Get<QelTouchSlicer>();
        slicer->maxQueueSize = maxQueueSize;
    }

    /// A still fruit with a trigger ball; its piece sets and slices name their orientation.
    engine::SceneObject& Fruit(const engine::Vector3& at, float radius = 1, bool withTemplates = true) {
        engine::SceneObject& o = engine::CreateObject("Fruit");
        o.SetTag(std::string(Tags::fruitTag));
        o.SetLayer(content::Layers::kSliceable);
        o.transform().SetPosition(at);
        auto& body = o.Add<engine::RigidBody>();
        body.SetGravityOn(false);
        auto& ball = o.Add<engine::SphereCollider>();
        ball.trigger = true;
        ball.SetRadius(radius);
        auto& cut = o.Add<DestroyFruit>();
        cut.inGameScene = true;
        if (withTemplates) {
            cut.gibsForVerticalCuts = engine::Templates::Find("Gibs0");
            cut.gibsForHorizontalCuts = engine::Templates::Find("Gibs1");
            cut.gibsFor1DiagonalCuts = engine::Templates::Find("Gibs2");
            cut.gibsForDiagonalCuts = engine::Templates::Find("Gibs3");
            cut.sliceForVerticalCuts = engine::Templates::Find("Slice0");
            cut.sliceForHorizontalCuts = engine::Templates::Find("Slice1");
            cut.sliceFor1DiagonalCuts = engine::Templates::Find("Slice2");
            cut.sliceForDiagonalCuts = engine::Templates::Find("Slice3");
        }
        return o;
    }

    engine::Vector2 Screen(const engine::Vector3& world) const {
        const engine::Vector3 s = camera->WorldToScreen(world);
        return {s.x, s.y};
    }

    /// Presses at the first point and drags through the others, one frame per point; the
    /// button stays held unless `release`.
    void Stroke(const std::vector<engine::Vector3>& points, bool release = true) {
        engine.inputDevice().PressMouse(Screen(points.front()));
        engine.Frame();
        for (size_t i = 1; i < points.size(); ++i) {
            engine.inputDevice().MoveMouse(Screen(points[i]));
            engine.Frame();
        }
        if (release) {
            engine.inputDevice().ReleaseMouse(Screen(points.back()));
            engine.Frame();
        }
    }

    /// Points from `from` to `to`, `step` world units apart (the last one lands on `to`).
    static std::vector<engine::Vector3> Line(const engine::Vector3& from, const engine::Vector3& to, float step) {
        std::vector<engine::Vector3> points{from};
        const float length = glm::distance(from, to);
        for (float t = step; t < length; t += step) points.push_back(from + (to - from) * (t / length));
        points.push_back(to);
        return points;
    }
};

}  // namespace slicetest
