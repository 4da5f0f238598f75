#pragma once
// Components that put something on screen. They hold what to draw; the backend's renderer
// draws every enabled one on a live object, and the headless backend draws nothing.
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/render/Material.h"

namespace engine {

class MeshRenderer : public Component {
public:
    MeshPtr mesh;
    /// Shared with other renderers until OwnMaterial() makes a copy of its own.
    MaterialPtr material;

    /// This renderer's own material: copied from the shared one on first use, so that
    /// changing it (a fade, a tint) leaves other renderers alone.
    Material& OwnMaterial();
    /// Multiplies the material's colour for this renderer alone: a fade or a tint without a
    /// material of its own, so the material stays shared.
    Color tint = Color::White();
    /// The material's colour times the tint, as it is drawn (white without a material).
    Color DrawnColor() const;

private:
    bool m_ownsMaterial = false;
};

/// A flat textured quad in its object's x-y plane, facing the default camera (banners, screen tints).
class Sprite : public Component {
public:
    TexturePtr sprite;  // null: a plain quad of `color`
    Color color = Color::White();
    /// World units at scale 1.
    Vector2 size{1, 1};
    /// Higher draws later, over lower.
    int drawOrder = 0;
    bool additive = false;
};

/// How a trail looks; the defaults make a white strip one unit wide that fades to nothing.
struct TrailDesc {
    /// Seconds a point stays; 0 drops every point at the next update.
    float lifetime = 0.2f;
    float startWidth = 1, endWidth = 0;
    Color startColor = Color::White(), endColor{1, 1, 1, 0};
    /// New points are added only this far (world units) from the last one.
    float minPointSpacing = 0.1f;
    bool emitting = true;
    MaterialPtr material;
};

/// A camera-facing strip through the recent positions of its object (the blade).
class TrailRenderer : public Component, public TrailDesc {
public:
    /// Takes every setting of `desc` at once; the points already laid stay.
    void Apply(const TrailDesc& desc) { static_cast<TrailDesc&>(*this) = desc; }

    struct Point {
        Vector3 position;
        double bornAt;  // game time
    };
    const std::vector<Point>& points() const { return m_points; }
    /// Forgets every point.
    void Clear() { m_points.clear(); }

protected:
    void OnLateFrame() override;
    void OnDeactivate() override { m_points.clear(); }

private:
    std::vector<Point> m_points;
};

/// How a particle system emits; the defaults make one burst of 20 white particles that fade.
struct ParticleSystemDesc {
    float duration = 1;          ///< seconds of emission per cycle
    bool looping = false;
    bool playOnCreate = true;
    float emissionRate = 0;      ///< particles per second while emitting
    int burstCount = 20;         ///< particles emitted at the start of each cycle
    float startLifetimeMin = 0.5f, startLifetimeMax = 1;
    float startSpeedMin = 2, startSpeedMax = 6;
    float startSizeMin = 0.3f, startSizeMax = 0.6f;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};  ///< colour at the end of a particle's life
    float endSizeFactor = 0.5f;
    float gravityScale = 0;      ///< times the physics gravity
    float shapeRadius = 0.5f;    ///< particles start inside this sphere, moving outwards
    Vector3 shapeDirection{0};   ///< non-zero: added to the outward direction
    int maxParticles = 200;
    bool worldSpace = true;
    MaterialPtr material;
};

/// A small particle emitter simulated on game time: bursts and a steady rate.
class ParticleSystem : public Component, public ParticleSystemDesc {
public:
    struct Particle {
        Vector3 position, velocity;
        Color color;
        float size, age, lifetime, rotation;
    };

    /// Takes every setting of `desc` at once; live particles keep going.
    void Apply(const ParticleSystemDesc& desc) { static_cast<ParticleSystemDesc&>(*this) = desc; }
    void Play();
    void Stop();
    void Clear() { m_particles.clear(); }
    /// Emits n particles now.
    void Emit(int n);
    bool IsPlaying() const { return m_playing; }
    /// Playing or with particles still alive.
    bool IsAlive() const { return m_playing || !m_particles.empty(); }
    const std::vector<Particle>& particles() const { return m_particles; }

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFrame() override;

private:
    std::vector<Particle> m_particles;
    bool m_playing = false;
    float m_cycleTime = 0;
    float m_emitDebt = 0;
};

/// What an animator layer is playing.
struct AnimatorState {
    /// Hash of the state's name, 0 when idle.
    int stateHash = 0;
};

/// Plays short procedural animations when triggers are set ("CutFruit", "PlayComboTween").
class Animator : public Component {
public:
    /// Applies the clip at normalised time t (0..1) to the animated object.
    using Clip = std::function<void(SceneObject& target, float t)>;
    struct State {
        float duration = 0.3f;
        Clip apply;
    };

    /// A stable hash of a trigger or state name.
    static int HashOf(std::string_view name);

    /// The state a trigger plays; its hash is that of the trigger's name.
    void AddTrigger(std::string_view trigger, State state);
    /// Starts the trigger's clip from its beginning; unknown triggers are ignored.
    void SetTrigger(std::string_view trigger) { SetTrigger(HashOf(trigger)); }
    void SetTrigger(int hash);
    bool IsPlaying() const { return m_current != nullptr; }
    /// Hash of the state playing, 0 when idle.
    int CurrentStateHash() const { return m_current ? m_currentHash : 0; }
    /// The animator has one layer; any other layer reads as idle.
    AnimatorState CurrentState() const {
        return {CurrentStateHash()};
    }

protected:
    void OnFrame() override;

private:
    std::map<int, State> m_states;
    const State* m_current = nullptr;
    int m_currentHash = 0;
    float m_time = 0;
};

}  // namespace engine
