// The longest main-thread frame while a scene loads, headless at 60 Hz: the main menu from a
// cold start, then an Arcade round loaded from it. Content is generated in this process (a fresh
// data folder each iteration), so the figure includes what a first launch makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchFolders.h"
#include "bench/BenchGame.h"
#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"

namespace {


// The longest of `frames` frames, in milliseconds.
double LongestFrame(engine::Engine& engine, int frames) {
    double longest = 0;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        engine.Frame();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return longest;
}

void BM_LongestSceneLoadFrame(benchmark::State& state) {
    const std::string folder = bench::PrivateFolder("scene-load");
    const std::string data = folder + "/data";
    engine::Log::SetEnabled(false);
    for (auto _ : state) {
        bench::StartWithEmptyData(data);
        engine::Engine engine;
        bench::StartGame(content::GameOptions{.seed = 7});
        engine::Scenes::LoadScene("MainMenuScene");
        const double menu = LongestFrame(engine, 60);
        engine::Scenes::LoadScene("ArcadeModeScene");
        const double round = LongestFrame(engine, 60);
        state.SetIterationTime((menu + round) / 1e3);
        state.counters["menu_load_longest_frame_ms"] = menu;
        state.counters["arcade_load_longest_frame_ms"] = round;
    }
    engine::Preferences::Close();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_LongestSceneLoadFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
