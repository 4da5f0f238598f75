// The heaviest moment of a round on the real Arcade scene: 40 whole fruit, about 220 cut
// pieces and 600-800 particles in flight at once, headless at 60 Hz. Logic and physics time
// per frame beside a bare struct-of-arrays loop that moves, spins and ages the same number of
// bodies and particles, timed in the same run (`ratio_to_bare`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "content/Content.h"
#include "content/templates/GameplayTemplates.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"
#include "engine/Templates.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"

namespace {

// Together with the 220 halves below, this sets the intended number of fruit and pieces in one
// load.
constexpr int kFruit = 40;
constexpr int kPieceSets = 110;     // two halves each
constexpr int kParticleGoal = 850;  // at spawn; about 600-800 on average over the frames
// Half a second at 60 Hz. After that many frames the load is thrown away and built again, before
// the particle count drops too far.
constexpr int kFramesPerLoad = 30;  // the bursts' particles live 0.4-0.9 s

std::string PrivateFolder() {
    // mkdtemp replaces the X characters in place, so the string must be writable, and it then
    // holds the real folder name that is returned.
    std::string pattern = (std::filesystem::temp_directory_path() / "pomvander-bench-worst-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("bench: mkdtemp");
        std::exit(1);
    }
    return pattern;
}

// The bare loop: what the frame must do at the least, in flat arrays.
struct BareWorld {
    std::vector<float> px, py, pz, vx, vy, vz, qw, qx, qy, qz, wx, wy, wz;
    std::vector<float> ppx, ppy, ppz, pvx, pvy, pvz, age, life;
    void Resize(size_t bodies, size_t particles) {
        // Non-zero starting values give every term of the loop real work. Calling this again
        // resets all values, so each load starts the bare world afresh at the new counts.
        for (auto* v : {&px, &py, &pz, &vx, &vy, &vz, &qx, &qy, &qz, &wx, &wy, &wz}) v->assign(bodies, 0.1f);
        qw.assign(bodies, 1.0f);
        for (auto* v : {&ppx, &ppy, &ppz, &pvx, &pvy, &pvz, &age}) v->assign(particles, 0.1f);
        life.assign(particles, 1e9f);
    }
    void Frame(float dt) {
        const size_t n = px.size();
        for (size_t i = 0; i < n; ++i) {
            // Velocity is updated before position, so the position step below already uses this
            // frame's gravity.
            vy[i] -= 9.81f * dt;
            px[i] += vx[i] * dt, py[i] += vy[i] * dt, pz[i] += vz[i] * dt;
            // The rate of change of a rotation quaternion is half the product of spin and
            // quaternion, which is where the 0.5 comes from.
            const float hw = 0.5f * dt;
            // All four changes are computed from the old quaternion before any is added. Updating
            // a component early would feed the new value into the others.
            const float dw = -hw * (wx[i] * qx[i] + wy[i] * qy[i] + wz[i] * qz[i]);
            const float dx = hw * (wx[i] * qw[i] + wy[i] * qz[i] - wz[i] * qy[i]);
            const float dy = hw * (wy[i] * qw[i] + wz[i] * qx[i] - wx[i] * qz[i]);
            const float dz = hw * (wz[i] * qw[i] + wx[i] * qy[i] - wy[i] * qx[i]);
            qw[i] += dw, qx[i] += dx, qy[i] += dy, qz[i] += dz;
            // Adding the small step makes the quaternion slightly longer than 1, so it is scaled
            // back every frame to remain a pure rotation.
            const float k = 1.0f / std::sqrt(qw[i] * qw[i] + qx[i] * qx[i] + qy[i] * qy[i] + qz[i] * qz[i]);
            qw[i] *= k, qx[i] *= k, qy[i] *= k, qz[i] *= k;
        }
        // Particles move and age but are never removed, so the bare loop keeps its spawn count for
        // the whole load.
        const size_t m = ppx.size();
        for (size_t i = 0; i < m; ++i) {
            pvy[i] -= 9.81f * dt;
            ppx[i] += pvx[i] * dt, ppy[i] += pvy[i] * dt, ppz[i] += pvz[i] * dt;
            age[i] += dt;
        }
    }
    // Reads one body and one particle so the results are used. Together with DoNotOptimize at the
    // call, this keeps the compiler from dropping the loop. Empty arrays contribute 0.
    float Checksum() const { return (px.empty() ? 0 : px[0] + qw[0]) + (ppx.empty() ? 0 : ppx[0] + age[0]); }
};

struct Load {
    std::vector<engine::Ref<engine::SceneObject>> roots;
    size_t bodies = 0, particles = 0;
};

engine::Vector3 OnScreen(float x, float y) {
    const engine::Camera* cam = engine::Camera::Primary();
    if (!cam) return {0, 0, 0};
    // The distance from the camera to the plane z = 0 for a camera looking along z. A camera at z
    // = -10 gives a depth of 10, which puts the spawned objects on that plane.
    const float depth = -cam->transform().Position().z;
    return cam->ViewportToWorld({x, y, depth});
}

// Counts over every live particle system in the engine, so systems belonging to the scene itself
// are included, not only the bursts spawned here.
size_t CountParticles(engine::Engine& e) {
    size_t n = 0;
    for (const engine::ParticleSystem* p : e.Live<engine::ParticleSystem>()) n += p->particles().size();
    return n;
}

void Spawn(engine::Engine& e, Load& load) {
    // A reference may no longer lead to an object by now, so each one is checked before it is
    // destroyed.
    for (auto& r : load.roots)
        if (engine::SceneObject* o = r.Get()) engine::Destroy(*o);
    load.roots.clear();
    // A frame runs between removing the old load and building the new one, so the scene has
    // stepped before anything is added or counted.
    e.Frame();
    const std::vector<std::string> fruit = content::FruitTemplateNames();
    // The fruit form a row from x = 0.1 to 0.1 + 0.02 * 39 = 0.88 of the view, going round the
    // template names in turn. The name list must not be empty, because its size is the divisor.
    for (int i = 0; i < kFruit; ++i) {
        const engine::Template* t = engine::Templates::Find(fruit[static_cast<size_t>(i) % fruit.size()]);
        engine::SceneObject& o = engine::Instantiate(*t, OnScreen(0.1f + 0.02f * static_cast<float>(i), 0.55f));
        if (auto* rb = o.Get<engine::RigidBody>()) {
            // The upward speed and the spin keep the fruit in flight and turning during the
            // measured frames.
            rb->SetVelocity({0, 8, 0});
            rb->SetSpin({1, 2, 0.5f});
        }
        load.roots.emplace_back(o);
    }
    const auto kinds = content::procedural::FruitLooks();
    for (int i = 0; i < kPieceSets; ++i) {
        const auto kind = kinds[static_cast<size_t>(i) % kinds.size()].kind;
        // The last argument runs through 0 to 3, so neighbouring sets use different pieces
        // templates. The result is dereferenced directly, so these templates must be registered
        // before Spawn runs.
        const engine::Template* t = engine::Templates::Find(content::FruitPiecesTemplateName(kind, i % 4));
        load.roots.emplace_back(engine::Instantiate(*t, OnScreen(0.1f + 0.007f * static_cast<float>(i), 0.6f)));
    }
    // Bursts are added until the goal is reached, with a limit of 200 so the loop ends even if
    // they emit too little. Their positions repeat every 20 bursts, from x = 0.2 to 0.77.
    for (int i = 0; CountParticles(e) < kParticleGoal && i < 200; ++i) {
        const auto kind = kinds[static_cast<size_t>(i) % kinds.size()].kind;
        const engine::Template* t = engine::Templates::Find(content::FruitBurstTemplateName(kind));
        load.roots.emplace_back(engine::Instantiate(*t, OnScreen(0.2f + 0.03f * static_cast<float>(i % 20), 0.5f)));
        e.Frame();  // a burst emits on its first frames
    }
    size_t bodies = 0;
    // Bodies are counted from the objects that still exist after the burst frames rather than from
    // the constants, so the bare loop gets the number really present.
    for (const auto& r : load.roots)
        if (const engine::SceneObject* o = r.Get()) {
            std::vector<engine::RigidBody*> found;
            o->GetAllInChildren(found, true);
            bodies += found.size();
        }
    load.bodies = bodies;
    load.particles = CountParticles(e);
}

void BM_WorstLoadArcade(benchmark::State& state) {
    const std::string folder = PrivateFolder();
    engine::Log::SetEnabled(false);
    engine::App::SetDataFolder(folder);
    engine::Preferences::Close();
    double engineSeconds = 0, bareSeconds = 0, bodies = 0, particles = 0;
    long long frames = 0;
    {
        // The inner scope destroys the engine before preferences are closed and the data folder is
        // removed below.
        engine::Engine engine;
        bench::StartGame(content::GameOptions{.seed = 7});
        engine::Scenes::LoadScene("ArcadeModeScene");
        engine.RunFrames(4 * 60);  // past the lead-in: the round runs
        Load load;
        BareWorld bare;
        float sink = 0;
        // Starting at the limit makes the first iteration build a load before anything is timed.
        int frameInLoad = kFramesPerLoad;
        for (auto _ : state) {
            if (frameInLoad == kFramesPerLoad) {
                // Building the load happens before the clock starts, so its cost enters neither
                // the engine time nor the bare time.
                Spawn(engine, load);
                bare.Resize(load.bodies, load.particles);
                frameInLoad = 0;
            }
            ++frameInLoad;
            auto start = std::chrono::steady_clock::now();
            engine.Frame();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            start = std::chrono::steady_clock::now();
            // The bare loop runs right after each engine frame, so both sides of the ratio are
            // measured under similar machine conditions.
            bare.Frame(1.0f / 60.0f);
            sink += bare.Checksum();
            bareSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(sink);
            // Only the engine frame is given to the library as the iteration time; the bare loop
            // appears solely in the counters.
            state.SetIterationTime(seconds);
            engineSeconds += seconds;
            bodies += static_cast<double>(load.bodies);
            // Particles are recounted after every frame because they expire, while the body count
            // is the one taken at spawn. The reported particle average can therefore lie below the
            // spawn figure.
            particles += static_cast<double>(CountParticles(engine));
            ++frames;
        }
    }
    // The lower bound of 1 avoids a division by zero when no frame was run.
    const double n = static_cast<double>(std::max(1LL, frames));
    state.counters["frame_us"] = engineSeconds / n * 1e6;
    state.counters["bare_us"] = bareSeconds / n * 1e6;
    state.counters["ratio_to_bare"] = bareSeconds > 0 ? engineSeconds / bareSeconds : 0;
    state.counters["bodies"] = bodies / n;
    state.counters["particles"] = particles / n;
    engine::Preferences::Close();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
// 600 iterations at 30 frames a load make exactly 20 full loads, so each load age weighs the same
// in the mean. Each of the five repetitions calls the function again with a new engine and folder.
BENCHMARK(BM_WorstLoadArcade)->UseManualTime()->Iterations(600)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
