// Physics world timings: a fixed step of a busy arena and ray casts as the blade casts them.
// Allocations are counted with a replaced global operator new; the steady state must make none.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/Random.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace engine::physics;
using engine::Vector3;

Shape ShapeFor(int i, engine::RandomStream& rng) {
    switch (i % 10) {
        case 0: return Shape::Capsule(rng.Range(1.0f, 2.0f), rng.Range(4.0f, 7.0f), rng.Range(0, 3));
        case 1: return Shape::Box({rng.Range(2.0f, 5.0f), rng.Range(2.0f, 5.0f), rng.Range(2.0f, 5.0f)});
        default: return Shape::Sphere(rng.Range(1.5f, 3.0f));
    }
}

// Launch speed for a flight from the launch line up to about `height` above it, under g = 30.
Vector3 LaunchVelocity(engine::RandomStream& rng, float height) {
    const float top = std::sqrt(2 * 30 * height);
    return {rng.Range(-10.0f, 10.0f), rng.Range(0.5f * top, top), 0};
}

// Fruit, bombs and pieces in flight over an arena: bodies with one collider each (mostly balls,
// a tenth capsules, a tenth boxes), one in ten a trigger, plus the boundary volume below. Bodies
// that fall out are relaunched, as the launchers' pools do, so the arena stays busy however long
// the benchmark runs. The second argument is the arena's width in units: the game's view is about
// 150 wide with a few dozen objects; 500 objects in 120 units fill a third of the volume.
void BM_PhysicsStep(benchmark::State& state) {
    const int bodies = static_cast<int>(state.range(0));
    const float width = static_cast<float>(state.range(1));
    const float height = width * 0.5f, floor = -height * 0.5f;
    engine::RandomStream rng(2024);
    PhysicsWorld world(WorldDesc{.gravity = {0, -30, 0}});
    world.Reserve(bodies, bodies + 1);
    world.CreateCollider({.shape = Shape::Box({width * 3, 20, 60}), .pose = {{0, floor - 20, 0}}, .trigger = true});
    std::vector<BodyHandle> handles;
    for (int i = 0; i < bodies; ++i) {
        const BodyHandle b = world.CreateBody({.position = {rng.Range(-width / 2, width / 2), rng.Range(floor, floor + height), rng.Range(-5.0f, 5.0f)},
                                               .rotation = engine::EulerToQuaternion({rng.Range(0.0f, 360.0f), rng.Range(0.0f, 360.0f), 0}),
                                               .velocity = LaunchVelocity(rng, height),
                                               .spin = {rng.Range(0.0f, 6.0f), rng.Range(0.0f, 6.0f), rng.Range(0.0f, 6.0f)}});
        world.CreateCollider({.shape = ShapeFor(i, rng), .body = b, .layer = i % 4, .trigger = i % 10 == 5});
        handles.push_back(b);
    }
    for (int i = 0; i < 200; ++i) world.Step(kDefaultFixedStep);  // buffers grow here, not below

    size_t next = 0;
    long contacts = 0;
    const long long before = bench::Allocations();
    for (auto _ : state) {
        world.Step(kDefaultFixedStep);
        contacts += static_cast<long>(world.TriggerEnters().size());
        for (int k = 0; k < 25; ++k, next = (next + 1) % handles.size()) {
            if (world.GetPosition(handles[next]).y < floor - 10) {
                world.SetPosition(handles[next], {rng.Range(-width / 2, width / 2), floor, rng.Range(-5.0f, 5.0f)});
                world.SetVelocity(handles[next], LaunchVelocity(rng, height));
            }
        }
        benchmark::ClobberMemory();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(bench::Allocations() - before) / n;
    state.counters["enters_per_step"] = static_cast<double>(contacts) / n;
}
BENCHMARK(BM_PhysicsStep)->Args({500, 300})->Args({500, 120})->Args({60, 150})->Unit(benchmark::kMicrosecond);

// Static scene of 300 colliders over the arena plane; rays from the camera as the blade casts
// them, 100 units long, about one in three hitting something.
void BM_Raycast(benchmark::State& state) {
    const int colliders = static_cast<int>(state.range(0));
    engine::RandomStream rng(7);
    PhysicsWorld world;
    world.Reserve(0, colliders);
    for (int i = 0; i < colliders; ++i) {
        world.CreateCollider({.shape = ShapeFor(i, rng),
                              .pose = {{rng.Range(-80.0f, 80.0f), rng.Range(-45.0f, 45.0f), rng.Range(-4.0f, 4.0f)},
                                       engine::EulerToQuaternion({rng.Range(0.0f, 360.0f), rng.Range(0.0f, 360.0f), 0})},
                              .layer = i % 3});
    }
    const Vector3 camera{0, 0, -75};
    std::vector<Vector3> directions;
    for (int i = 0; i < 256; ++i) directions.push_back(Vector3(rng.Range(-80.0f, 80.0f), rng.Range(-45.0f, 45.0f), 0) - camera);

    size_t i = 0;
    long hits = 0;
    const long long before = bench::Allocations();
    for (auto _ : state) {
        RayHit hit;
        hits += world.Raycast(camera, directions[i], 100, LayerBit(0) | LayerBit(1), hit);
        benchmark::DoNotOptimize(hit);
        i = (i + 1) & 255;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_ray"] = static_cast<double>(bench::Allocations() - before) / n;
    state.counters["hit_ratio"] = static_cast<double>(hits) / n;
}
BENCHMARK(BM_Raycast)->Arg(300)->Unit(benchmark::kNanosecond);

// The bomb blast: everything within 48 units of a point among 300 colliders.
void BM_OverlapSphere(benchmark::State& state) {
    engine::RandomStream rng(9);
    PhysicsWorld world;
    for (int i = 0; i < 300; ++i)
        world.CreateCollider({.shape = ShapeFor(i, rng), .pose = {{rng.Range(-80.0f, 80.0f), rng.Range(-45.0f, 45.0f), 0}}});
    std::vector<ColliderHandle> found;
    found.reserve(300);
    const long long before = bench::Allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.SphereOverlap({rng.Range(-60.0f, 60.0f), rng.Range(-30.0f, 30.0f), 0}, 48, kAllLayers, found));
    }
    state.counters["allocs_per_query"] = static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
