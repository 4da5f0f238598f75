/*
 * Holds the per-frame behaviour of mesh tinting, trails, particles and trigger-driven animation.
 * Trails and particles age their entries each frame and drop the spent ones before adding new
 * ones. Particle bursts and steady emission both go through Emit, which enforces the particle
 * limit. The animator plays one state at a time, calling its apply function with progress from 0
 * to 1.
 */
#include "engine/render/Renderers.h"

#include <algorithm>
#include <cmath>

#include "engine/Random.h"
#include "engine/Time.h"

namespace engine {
namespace {
// Effects draw from a stream of their own, so that tuning a burst never shifts the game's draws.
RandomStream& EffectsRandom() {
    static RandomStream stream(0x5EED);
    return stream;
}
}  // namespace

// The first call replaces the material with a private copy, so changes made through the result do
// not reach other renderers that share the original; later calls return the same copy.
Material& MeshRenderer::OwnMaterial() {
    if (!m_ownsMaterial) {
        material = std::make_shared<Material>(material ? *material : Material());
        m_ownsMaterial = true;
    }
    return *material;
}

Color MeshRenderer::DrawnColor() const {
    const Color c = material ? material->color() : Color::White();
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

void TrailRenderer::OnLateFrame() {
    const double now = Time::GameSecondsExact();
    const auto expired = [&](const Point& p) { return now - p.bornAt >= lifetime; };
    // Runs even when not emitting, so an existing trail still fades out after emission is switched
    // off.
    m_points.erase(std::remove_if(m_points.begin(), m_points.end(), expired), m_points.end());
    if (!emitting || lifetime <= 0) return;
    const Vector3 here = transform().Position();
    if (m_points.empty() || glm::distance(m_points.back().position, here) >= minPointSpacing) {
        if (m_points.size() == m_points.capacity()) m_points.reserve(std::max<size_t>(64, m_points.size() * 2));
        m_points.push_back({here, now});
    }
}

void ParticleSystem::OnCreate() { m_particles.reserve(static_cast<size_t>(std::max(0, maxParticles))); }

void ParticleSystem::OnActivate() {
    if (playOnCreate) Play();
}

void ParticleSystem::Play() {
    m_playing = true;
    m_cycleTime = 0;
    m_emitDebt = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop() { m_playing = false; }

void ParticleSystem::Emit(int n) {
    const Vector3 origin = worldSpace ? transform().Position() : Vector3(0);
    // A full system drops the rest of the request, and a count of zero or less emits nothing.
    for (int i = 0; i < n && static_cast<int>(m_particles.size()) < maxParticles; ++i) {
        Vector3 dir = EffectsRandom().PointInBall();
        if (glm::length(dir) < 1e-4f) dir = Vector3(0, 1, 0);
        Particle p;
        p.position = origin + dir * shapeRadius;
        // A zero shapeDirection sends particles out all around; the longer it is, the more they
        // bunch along it. If the two cancel out, the sum is left as it is, since normalizing a
        // zero vector gives NaN.
        Vector3 heading = glm::normalize(dir) + shapeDirection;
        if (glm::length(heading) > 1e-4f) heading = glm::normalize(heading);
        p.velocity = heading * EffectsRandom().Range(startSpeedMin, startSpeedMax);
        p.color = startColor;
        p.size = EffectsRandom().Range(startSizeMin, startSizeMax);
        p.age = 0;
        p.lifetime = EffectsRandom().Range(startLifetimeMin, startLifetimeMax);
        p.rotation = EffectsRandom().Range(0.0f, 360.0f);
        m_particles.push_back(p);
    }
}

void ParticleSystem::OnFrame() {
    const float dt = Time::Delta();
    const Vector3 gravity = Vector3(0, -9.81f, 0) * gravityScale;
    // Moved and the spent ones closed up in one pass, in order.
    size_t kept = 0;
    for (size_t i = 0, n = m_particles.size(); i < n; ++i) {
        Particle& p = m_particles[i];
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        if (p.age >= p.lifetime) continue;
        if (kept != i) m_particles[kept] = p;
        ++kept;
    }
    m_particles.resize(kept);
    // Particles already out keep moving after Stop; only new emission ends here.
    if (!m_playing) return;
    m_cycleTime += dt;
    if (emissionRate > 0) {
        m_emitDebt += emissionRate * dt;
        const int n = static_cast<int>(m_emitDebt);
        // The fraction carries over, so low rates still emit: at 30 per second and 0.05 s frames,
        // 1.5 emits 1 and keeps 0.5, then 2.0 emits 2.
        m_emitDebt -= static_cast<float>(n);
        Emit(n);
    }
    if (m_cycleTime >= duration) {
        if (looping) {
            // Keeps the overshoot so cycles do not drift: 2.1 s into a 2 s cycle restarts at 0.1.
            // The lower bound prevents a NaN from a zero duration.
            m_cycleTime = std::fmod(m_cycleTime, std::max(duration, 1e-3f));
            Emit(burstCount);
        } else {
            m_playing = false;
        }
    }
}

int Animator::HashOf(std::string_view name) {
    // FNV-1a: stable across runs and machines.
    uint32_t h = 2166136261u;
    // Reading bytes as unsigned gives non-ASCII names the same hash whether or not char is signed
    // on the platform.
    for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
    return static_cast<int>(h);
}

void Animator::AddTrigger(std::string_view trigger, State state) { m_states.insert_or_assign(HashOf(trigger), std::move(state)); }

void Animator::SetTrigger(int hash) {
    auto it = m_states.find(hash);
    if (it == m_states.end()) return;
    m_current = &it->second;
    m_currentHash = hash;
    m_time = 0;
    // Applies the starting pose at once instead of waiting for the next OnFrame; triggering the
    // running state again restarts it.
    if (m_current->apply) m_current->apply(sceneObject(), 0);
}

void Animator::OnFrame() {
    if (!m_current) return;
    m_time += Time::Delta();
    // A duration of zero or less counts as finished, so the end pose is applied on the next frame.
    const float t = m_current->duration > 0 ? std::min(1.0f, m_time / m_current->duration) : 1.0f;
    if (m_current->apply) m_current->apply(sceneObject(), t);
    if (t >= 1) m_current = nullptr;
}

}  // namespace engine
