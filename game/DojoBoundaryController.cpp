/*
 * Turns objects that leave the arena into misses or plain removals. Fruit raises the shared miss
 * count in whatever mode is played, while the marker and the fail sound belong to a running
 * classic round. ShowMissMarker reports scene faults by throwing; OnOverlap logs them and carries
 * on with the count.
 */
#include "game/DojoBoundaryController.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/GameController.h"
#include "game/GameVariables.h"
#include "game/Tags.h"
#include "shell/SoundManager.h"

void DojoBoundaryController::OnOverlap(engine::Collider& other) {
    engine::SceneObject& object = other.sceneObject();
    if (object.HasTag(Tags::fruitTag)) {
        const GameController* round = GameController::GameControllerInstance.Get();
        // Tested before the increment below, so misses that find a count of 0, 1 or 2 get a marker
        // and a sound, and a fourth gets neither.
        if (round && round->gameModes == GameModes::Classic && GameVariables::FruitMissed <= 2 && round->gameIsRunning) {
            // The marker only shows the miss; a scene fault there must not cost the count.
            try {
                ShowMissMarker(object.transform().Position());
            } catch (const engine::MissingReferenceException& e) {
                engine::Log::Error(name() + ".OnOverlap: " + e.what());
            }
            if (SoundManager* sound = SoundManager::Instance())
                sound->PlaySound(SoundType::Fail, kFailVolume, engine::Vector3(0));
        }
        object.SetActive(false);
        object.transform().SetPosition(resetPosition);
        object.transform().SetEulerAngles(resetPosition);
        GameVariables::FruitMissed += 1;
    } else if (object.HasTag(kBombOrPowerUpTag)) {
        object.SetActive(false);
    }
}

void DojoBoundaryController::ShowMissMarker(const engine::Vector3& fruitPosition) {
    const engine::Camera* camera = engine::Camera::Primary();
    if (!camera) throw engine::MissingReferenceException("no main camera for the miss marker");
    const engine::Vector3 screen = camera->WorldToScreen(fruitPosition);
    // A fruit left of the view, say at x = -40, gets its marker at the left edge. The fruit's own
    // depth is kept for the way back to world space.
    const engine::Vector3 world = camera->ScreenToWorld(engine::Vector3(std::max(screen.x, 0.0f), redXHeight, screen.z));
    if (usedRedXs < 0 || static_cast<size_t>(usedRedXs) >= fruitMissedX.size())
        throw engine::MissingReferenceException("miss marker " + std::to_string(usedRedXs) + " is not set");
    engine::SceneObject& marker = *fruitMissedX[static_cast<size_t>(usedRedXs)];
    marker.transform().SetPosition(world);
    marker.SetActive(true);
    // Advanced last: a throw above leaves the index alone, so the next miss tries the same marker.
    usedRedXs += 1;
}
