// Frame loop cost with 10,000 live components, and heap allocations per steady frame.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "engine/Engine.h"

namespace {

// Times one engine frame over many live components, most doing a trivial update and the rest
// suspended in a timed coroutine wait. Warm-up frames run before timing, so start-up work stays
// out of the figures. Allocations are read around each timed frame, then averaged.
class Spinner : public engine::Component {
public:
    float angle = 0;
protected:
    void OnFrame() override { angle += 1.0f; }
};

class Waiter : public engine::Component {
public:
    int wakes = 0;
    engine::Routine Loop() {
        while (true) {
            co_await engine::Wait::Seconds(0.1f);
            ++wakes;
        }
    }
protected:
    void OnFirstFrame() override { StartRoutine(Loop()); }
};

void BM_FrameWith10kComponents(benchmark::State& state) {
    engine::Engine engine;
    constexpr int kComponents = 10000;
    // 1,000 objects with nine Spinners and one Waiter each; kComponents must stay a multiple of
    // ten or the per-component figure is off.
    for (int i = 0; i < kComponents / 10; ++i) {
        auto& o = engine::CreateObject("o");
        for (int c = 0; c < 9; ++c) o.Add<Spinner>();
        o.Add<Waiter>();
    }
    engine.RunFrames(10);  // starts, first waits
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = bench::Allocations();
        engine.Frame();
        allocations += bench::Allocations() - before;
    }
    // Inverted rate, elapsed seconds over frames times components: a 1 ms frame gives 100 ns.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kComponents, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWith10kComponents)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
