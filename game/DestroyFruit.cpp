/*
 * Handles the cut of a fruit, both in a round and on the menu, where cutting a fruit chooses the
 * scene to load. OnCreate only reserves room; OnFirstFrame fills the lists and looks up the scene
 * objects that CutFruit later uses. CutFruit spawns debris, a slice and juice through
 * CutEffectPool and plays a sound in either case. After that inGameScene decides: a round adds
 * points and switches the fruit off for reuse, while the menu starts the fade and hides the fruit.
 */
#include "game/DestroyFruit.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderers.h"
#include "game/CutEffectPool.h"
#include "game/FruitDestroyCombo.h"
#include "game/GameController.h"
#include "game/GameVariables.h"
#include "game/QelTouchSlicer.h"
#include "game/RoundStats.h"
#include "game/Tags.h"
#include "game/TwoTimesScoreEffect.h"
#include "shell/FadeOutScreen.h"

namespace {

template <class T>
T* ComponentOnTagged(std::string_view tag) {
    engine::SceneObject* holder = engine::FindByTag(tag);
    return holder ? holder->Get<T>() : nullptr;
}

// A stroke with no length yet (a tap, an empty history) puts the slice where the fruit was.
engine::Vector3 NormalisedOrZero(const engine::Vector3& v) {
    // The threshold keeps a zero or tiny stroke from being divided by its own length, which would
    // give NaN or a meaningless direction.
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : engine::Vector3(0);
}

// Filled and copied at once: one list for every fruit.
std::vector<engine::MeshRenderer*>& RendererScratch() {
    static std::vector<engine::MeshRenderer*> scratch;
    return scratch;
}

}  // namespace

// Room for the lists that the first frame fills, made while the fruit pool is warmed rather than
// when a fruit is first thrown.
void DestroyFruit::OnCreate() {
    // Four is the number of cut orientations, so the assignments in SetupFruitDebirsArray fit in
    // this room without allocating.
    listOfGibsAvailable.reserve(4);
    listOfSlicesAvailable.reserve(4);
    std::vector<engine::MeshRenderer*>& renderers = RendererScratch();
    renderers.clear();
    sceneObject().GetAllInChildren(renderers, true);
    fruitChildMeshRenderers.reserve(renderers.size());
}

void DestroyFruit::OnFirstFrame() {
    SetupFruitDebirsArray();
    resetPos = engine::Vector3(0);
    // A round needs the icon, combo and double-score objects, the menu needs its fruits'
    // colliders; the branch not taken leaves its members unfilled, so they are tested or looped
    // over when used.
    if (inGameScene) {
        pineappleTweenIconAnim = ComponentOnTagged<engine::Animator>(Tags::PineappleTweenIcon);
        comboCounter = ComponentOnTagged<FruitDestroyCombo>(Tags::comboCanvasTag);
        twoXScore = ComponentOnTagged<TwoTimesScoreEffect>(Tags::twoTimesScoreEffectGameObjectTag);
    } else {
        std::vector<engine::SceneObject*> fruits;
        engine::FindAllByTag(Tags::fruitTag, fruits);
        menuFruits.clear();
        fruitCollidersInScene.clear();
        for (engine::SceneObject* fruit : fruits) {
            menuFruits.emplace_back(fruit);
            if (auto* capsule = fruit->Get<engine::CapsuleCollider>()) fruitCollidersInScene.emplace_back(capsule);
        }
    }
    std::vector<engine::MeshRenderer*>& renderers = RendererScratch();
    renderers.clear();
    sceneObject().GetAllInChildren(renderers, true);
    fruitChildMeshRenderers.assign(renderers.begin(), renderers.end());
    thisRB = Get<engine::RigidBody>();
    gameSfxAudioSource = ComponentOnTagged<engine::AudioSource>(Tags::GameSfxAudio);
    thisObjectsAudioSource = Get<engine::AudioSource>();
}

void DestroyFruit::SetupFruitDebirsArray() {
    // The order is a contract: 0 vertical, 1 horizontal, 2 and 3 the two diagonals. CutFruit uses
    // one number to index both lists and RoundStats::cutsByOrientation, so reordering one means
    // reordering all, along with whatever callers pass in.
    listOfGibsAvailable = {gibsForVerticalCuts, gibsForHorizontalCuts, gibsFor1DiagonalCuts, gibsForDiagonalCuts};
    listOfSlicesAvailable = {sliceForVerticalCuts, sliceForHorizontalCuts, sliceFor1DiagonalCuts, sliceForDiagonalCuts};
}

void DestroyFruit::CutFruit(int fruitDebrisNum) {
    engine::Transform& own = transform();
    const engine::Vector3 p = thisRB ? thisRB->Position() : own.Position();
    // Recorded first, while the fruit is still where it was cut; further down the body is moved to
    // resetPos.
    if (inGameScene && comboCounter) comboCounter->CheckTimeAndRecordFruit(p);

    // A missing template skips its own spawn; the cut itself always completes.
    const auto index = static_cast<size_t>(fruitDebrisNum);
    // The sign is tested as well because a negative number turns into a huge index when cast to
    // size_t.
    const bool known = fruitDebrisNum >= 0 && index < listOfGibsAvailable.size() && index < listOfSlicesAvailable.size();
    if (known && listOfGibsAvailable[index])
        CutEffectPool::Spawn(*listOfGibsAvailable[index], own.Position(), engine::kIdentityRotation);
    engine::Vector3 stroke(0);
    if (const QelTouchSlicer* slicer = QelTouchSlicer::currentSlicer.Get()) stroke = NormalisedOrZero(slicer->GetSlicerDirection());
    // Behind the fruit (the camera looks along +z), so juice never paints over fruit still in flight.
    const float depth = engine::Random::Range(9.8f, 10.0f);
    // A fruit at the origin cut along +x leaves its slice kSliceLead to the right and 9.8 to 10
    // units deeper. The depth is drawn even when no slice is spawned, so a missing template does
    // not shift the random numbers that follow.
    if (known && listOfSlicesAvailable[index])
        CutEffectPool::Spawn(*listOfSlicesAvailable[index], own.Position() + kSliceLead * stroke + engine::Vector3(0, 0, depth),
                            engine::kIdentityRotation);
    PlayFruitDestroyParticle(own);
    PlayRandomFruitSplatSound(splatSounds);

    if (inGameScene) {
        if (known) ++RoundStats::cutsByOrientation[index];
        AddRoundPoints();
        if (engine::Animator* icon = pineappleTweenIconAnim.Get()) icon->SetTrigger(Tags::cutFruitAnimationTrigger);
        sceneObject().SetActive(false);
        if (engine::RigidBody* body = thisRB.Get()) {
            // resetPos is zero and serves as the velocity too, so the body is parked at the origin
            // at rest. Giving it another value would also set the parked fruit moving.
            body->SetPosition(resetPos);
            body->SetVelocity(resetPos);
        }
    } else {
        ChooseMenuMode();
    }
}

void DestroyFruit::AddRoundPoints() {
    const GameController* round = GameController::GameControllerInstance.Get();
    if (!round) return;
    switch (round->gameModes) {
        case GameModes::Classic:
            GameVariables::ClassicModeScore += 1;
            break;
        case GameModes::Arcade: {
            const TwoTimesScoreEffect* doubled = twoXScore.Get();
            // Without the effect object a fruit counts 1, the same as while the effect is off.
            GameVariables::ArcadeModeScore += doubled && doubled->twoTimesScoreIsOn ? 2 : 1;
            break;
        }
        case GameModes::Relax:
            GameVariables::RelaxModeScore += 1;
            break;
    }
}

void DestroyFruit::ChooseMenuMode() {
    if (FadeOutScreen* fader = FadeOutScreen::Instance())
        fader->LoadScene(std::string(ToString(m_sceneToLoad)), kMenuFadeSpeedFactor);
    // Colliders of all the menu fruits found go off, not just this one's, so that a second fruit
    // cannot be hit while the fade to the chosen scene runs.
    for (const auto& capsule : fruitCollidersInScene)
        if (engine::CapsuleCollider* c = capsule.Get()) c->SetEnabled(false);
    if (engine::AudioSource* own = thisObjectsAudioSource.Get(); own && own->clip) own->Play();
    // The menu fruit is hidden through its renderers and its object stays active, unlike in a
    // round, while its own sound plays.
    for (const auto& renderer : fruitChildMeshRenderers)
        if (engine::MeshRenderer* r = renderer.Get()) r->SetEnabled(false);
}

void DestroyFruit::PlayFruitDestroyParticle(engine::Transform& parentGO) {
    if (!fruitExplosionParticleSystem) return;
    // The burst sits on the camera's side of the fruit, opposite to the slice, and takes the
    // fruit's rotation, where debris and slice spawn unrotated.
    CutEffectPool::Spawn(*fruitExplosionParticleSystem, parentGO.Position() + engine::Vector3(0, 0, -kParticleLift),
                         parentGO.Rotation());
}

void DestroyFruit::PlayRandomFruitSplatSound(const std::vector<engine::AudioClipPtr>& clips) {
    engine::AudioSource* source = gameSfxAudioSource.Get();
    if (!source || clips.empty()) return;
    // Relies on the integer Range leaving out its upper bound: with three clips the pick is 0, 1
    // or 2.
    const auto pick = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())));
    source->pitch = engine::Random::Range(minClipPitch, maxClipPitch);
    source->clip = clips[pick];
    if (source->clip) source->Play();
}
