// A whole Arcade round played by the built-in player, headless at 60 Hz: logic and physics
// time per frame (mean and busiest frame) and heap allocations per frame once the pools are warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/AllocationCounter.h"
#include "bench/BenchFolders.h"
#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "services/ZvAdsHandler.h"

namespace {

constexpr int kWarmUpFrames = 20 * 60;  // the pools have grown to the round's needs by then
constexpr int kRoundFrames = 64 * 60;   // lead-in and the 60 s clock


void BM_ArcadeRoundWithAutoplay(benchmark::State& state) {
    const std::string folder = bench::PrivateFolder("round");
    const std::string data = folder + "/data";
    engine::Log::SetEnabled(false);
    for (auto _ : state) {
        bench::StartWithEmptyData(data);
        engine::Engine engine;
        engine::Random::Seed(7);
        content::RegisterContent(content::GameOptions{.autoplay = true, .autoplayMode = "Arcade", .seed = 7});
        engine::Scenes::LoadScene("ArcadeModeScene");
        double total = 0, busiest = 0;
        long long allocatingFrames = 0, allocations = 0;
        for (int frame = 0; frame < kRoundFrames; ++frame) {
            const long long before = bench::Allocations();
            const auto start = std::chrono::steady_clock::now();
            engine.Frame();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            total += seconds;
            if (frame < kWarmUpFrames) continue;
            busiest = std::max(busiest, seconds);
            const long long made = bench::Allocations() - before;
            allocations += made;
            allocatingFrames += made > 0;
        }
        state.SetIterationTime(total);
        const double measured = kRoundFrames - kWarmUpFrames;
        state.counters["mean_frame_ms"] = total / kRoundFrames * 1e3;
        state.counters["busiest_frame_ms"] = busiest * 1e3;
        state.counters["sim_seconds_per_wall_second"] = (kRoundFrames / 60.0) / total;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / measured;
        state.counters["allocating_frames_pct"] = 100.0 * static_cast<double>(allocatingFrames) / measured;
    }
    engine::Preferences::Close();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ArcadeRoundWithAutoplay)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The main menu with its services running (ads facade with the banner up and its creatives view,
// remote configuration, messaging, cross-promotion, the web client): heap allocations per frame
// once the menu has settled.
void BM_MainMenuWithServices(benchmark::State& state) {
    const std::string folder = bench::PrivateFolder("round");
    const std::string data = folder + "/data";
    engine::Log::SetEnabled(false);
    for (auto _ : state) {
        bench::StartWithEmptyData(data);
        engine::Engine engine;
        engine::Random::Seed(7);
        content::RegisterContent(content::GameOptions{.seed = 7});
        engine::Scenes::LoadScene("MainMenuScene");
        constexpr int kSettle = 10 * 60, kMeasured = 30 * 60;
        long long allocatingFrames = 0, allocations = 0;
        double total = 0;
        for (int frame = 0; frame < kSettle + kMeasured; ++frame) {
            const long long before = bench::Allocations();
            const auto start = std::chrono::steady_clock::now();
            engine.Frame();
            if (frame < kSettle) continue;
            total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const long long made = bench::Allocations() - before;
            allocations += made;
            allocatingFrames += made > 0;
        }
        state.SetIterationTime(total);
        state.counters["services"] = ZvAdsHandler::bInstalled && ZvAdsHandler::Instance()->VisibleBannerHeight() > 0 ? 1 : 0;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / kMeasured;
        state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
    }
    engine::Preferences::Close();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_MainMenuWithServices)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
