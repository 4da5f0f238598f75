#pragma once
// The cut of a fruit. In a mode scene the fruit is replaced by the piece set and slice
// object of the stroke's orientation, scores and goes back to its pool; on the main menu
// the fruit stands for a mode, and its cut loads that mode's scene.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/audio/Audio.h"
#include "game/GameTypes.h"

namespace engine {
struct Template;
class Transform;
class RigidBody;
class Animator;
class MeshRenderer;
class CapsuleCollider;
class SceneObject;
}  // namespace engine

class FruitDestroyCombo;
class TwoTimesScoreEffect;

class DestroyFruit : public engine::Component {
public:
    bool inGameScene = false;                                    // scene-set
    Scene m_sceneToLoad = Scene::MainMenuScene;                  // scene-set, menu fruit only
    const engine::Template* fruitExplosionParticleSystem = nullptr;  // scene-set
    engine::Ref<engine::RigidBody> thisRB;
    engine::Ref<FruitDestroyCombo> comboCounter;
    std::vector<engine::Ref<engine::MeshRenderer>> fruitChildMeshRenderers;
    engine::Vector3 resetPos{0};
    engine::Ref<engine::Animator> pineappleTweenIconAnim;
    engine::Ref<TwoTimesScoreEffect> twoXScore;
    engine::Ref<engine::AudioSource> gameSfxAudioSource;
    engine::Ref<engine::AudioSource> thisObjectsAudioSource;
    std::vector<engine::AudioClipPtr> splatSounds;               // scene-set
    float minClipPitch = 1.0f;
    float maxClipPitch = 1.2f;
    const engine::Template* gibsForVerticalCuts = nullptr;       // scene-set, orientation 0
    const engine::Template* gibsForHorizontalCuts = nullptr;     // scene-set, orientation 1
    const engine::Template* gibsFor1DiagonalCuts = nullptr;      // scene-set, orientation 2
    const engine::Template* gibsForDiagonalCuts = nullptr;       // scene-set, orientation 3
    const engine::Template* sliceForVerticalCuts = nullptr;      // scene-set
    const engine::Template* sliceForHorizontalCuts = nullptr;    // scene-set
    const engine::Template* sliceFor1DiagonalCuts = nullptr;     // scene-set
    const engine::Template* sliceForDiagonalCuts = nullptr;      // scene-set
    std::vector<const engine::Template*> listOfGibsAvailable;    // by orientation
    std::vector<const engine::Template*> listOfSlicesAvailable;  // by orientation
    std::vector<engine::Ref<engine::SceneObject>> menuFruits;    // menu only
    std::vector<engine::Ref<engine::CapsuleCollider>> fruitCollidersInScene;  // menu only

    /// How far ahead along the stroke the slice object lands, world units.
    static constexpr float kSliceLead = 4;
    /// The particle burst sits this far towards the camera.
    static constexpr float kParticleLift = 3;
    /// The speed factor of the fade into a chosen mode.
    static constexpr float kMenuFadeSpeedFactor = 0.25f;

    /// The cut along a stroke of orientation 0..3 (vertical, horizontal, rising, falling).
    void CutFruit(int fruitDebrisNum);
    /// Fills the two lists in the order vertical, horizontal, 1-diagonal, diagonal.
    void SetupFruitDebirsArray();
    void PlayFruitDestroyParticle(engine::Transform& parentGO);
    /// Plays one of the clips on the shared sound-effect source at a random pitch.
    void PlayRandomFruitSplatSound(const std::vector<engine::AudioClipPtr>& clips);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    void AddRoundPoints();
    void ChooseMenuMode();
};
