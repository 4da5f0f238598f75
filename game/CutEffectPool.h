#pragma once
// Cut effects (piece sets, splatters, bursts) kept for reuse while a mode scene runs. A
// spawned copy behaves as a fresh instance of its template: its removal parks it inactive,
// and the next spawn puts back the transforms and tints the template gave it. Without a live
// pool (menu, tests of single parts) a spawn is a plain instantiation.
#include <cstddef>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/render/Material.h"

namespace engine {
class SceneObject;
class Transform;
class MeshRenderer;
struct Template;
}  // namespace engine

class PooledEffect;

class CutEffectPool : public engine::Component {
public:
    struct Warm {
        const engine::Template* effect = nullptr;
        int count = 0;
    };
    std::vector<Warm> warm;  // scene-set: made, inactive, when the scene starts

    static engine::Ref<CutEffectPool> Instance;

    /// Routine frames kept ready at the scene's load: sizes up to this many bytes ...
    static constexpr std::size_t kRoutineFrameBytes = 512;
    /// ... and this many of each size.
    static constexpr int kRoutineFramesPerSize = 48;

    /// A copy of the template at that pose, from the live pool if there is one.
    static engine::SceneObject& Spawn(const engine::Template& effect, const engine::Vector3& position,
                                      const engine::Quaternion& rotation);
    /// Removes an effect after delaySeconds of game time: parks a pooled copy, destroys any other.
    static void Remove(engine::SceneObject& effect, float delaySeconds);

    /// Copies made so far of that template, busy or free.
    int Size(const engine::Template& effect) const;
    /// The most copies of that template busy at once so far: what its warm count must cover.
    int Peak(const engine::Template& effect) const;

    struct Usage {
        const engine::Template* effect;
        int copies, peak;
    };
    /// Every template the pool keeps, in the order first asked for.
    std::vector<Usage> Usages() const;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    struct Shelf {
        const engine::Template* effect = nullptr;
        std::vector<engine::Ref<PooledEffect>> copies;
        int peak = 0;
    };
    Shelf& ShelfOf(const engine::Template& effect);
    PooledEffect* Make(Shelf& shelf);
    engine::Ref<engine::SceneObject> m_parking;  // inactive parent that keeps new copies from waking
    std::vector<Shelf> m_shelves;
    size_t m_looksShown = 0;
};

/// Copies made so far by the cut-effect pool and the launchers' object pools: more at a round's end
/// than after its load means a pool was not warm enough and grew in play.
long long PooledCopiesMade();

/// Wakes an inactive effect once without playing its particles and puts it back to sleep, so
/// that its particle room is made at the scene's load rather than in the frame it first shows.
void WakeUnplayed(engine::SceneObject& effect);

/// Added to the root of every pooled copy: what the template made, to put back on reuse.
class PooledEffect : public engine::Component {
public:
    bool IsFree() const { return m_free; }

protected:
    void OnFrame() override;
    void OnLateFrame() override;

private:
    friend class CutEffectPool;
    struct Pose {
        engine::Transform* transform;
        engine::Transform* parent;
        engine::Vector3 position;
        engine::Quaternion rotation;
        engine::Vector3 scale;
        bool active;
    };
    void Record();
    void Restore();
    void Retire();
    void Park();

    std::vector<Pose> m_poses;
    struct Look {
        engine::MeshRenderer* renderer;
        engine::Color tint;
        engine::MaterialPtr material;
    };
    std::vector<Look> m_looks;
    bool m_free = true;
    double m_retireAt = -1;     // game seconds, -1 while no removal is due
    bool m_beginPending = false;
    long long m_beginFrame = 0;
};
