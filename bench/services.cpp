// Per-frame cost of the services: the web client's poll with nothing in flight, and the ads
// facade (its frame hook, the creatives view and a banner on screen) measured as the extra time
// of a headless frame over the same frame without it. Each prints its ratio to a bare baseline
// timed in the same run, and whether it stays under a microsecond.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/ads/HouseAdView.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"
#include "engine/platform/HouseAdNetwork.h"
#include "engine/web/WebClient.h"
#include "services/ZvAdsHandler.h"

namespace {

using Clock = std::chrono::steady_clock;

[[gnu::noinline]] void Bare() { benchmark::ClobberMemory(); }

// Seconds per call of f, over enough calls to take about 50 ms.
template <class F>
double SecondsPerCall(F&& f) {
    long long calls = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    while (elapsed < 0.05) {
        for (int i = 0; i < 1000; ++i) f();
        calls += 1000;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return elapsed / static_cast<double>(calls);
}

void Report(benchmark::State& state, double seconds, double bare) {
    state.counters["ns_per_frame"] = seconds * 1e9;
    state.counters["bare_ns"] = bare * 1e9;
    state.counters["ratio_to_bare"] = seconds / bare;
    state.counters["under_1us"] = seconds < 1e-6 ? 1 : 0;
}

std::string PrivateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pomvander-bench-services-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("bench: mkdtemp");
        std::exit(1);
    }
    return pattern;
}

void BM_WebPollNothingInFlight(benchmark::State& state) {
    engine::Log::SetEnabled(false);
    engine::web::Poll();  // the client's first use sets it up
    double poll = 0, bare = 0;
    for (auto _ : state) {
        bare = SecondsPerCall(Bare);
        poll = SecondsPerCall([] { engine::web::Poll(); });
    }
    Report(state, poll, bare);
}
BENCHMARK(BM_WebPollNothingInFlight)->Iterations(5)->Unit(benchmark::kMillisecond);

// The baseline is a headless frame of an engine with one idle object; the measure is the same
// frame with the facade, its creatives view and the banner on screen.
void BM_AdsFacadePerFrame(benchmark::State& state) {
    engine::Log::SetEnabled(false);
    const std::string folder = PrivateFolder();
    engine::App::SetDataFolder(folder);
    content::ads::RegisterHouseAdView();
    double withFacade = 0, bare = 0;
    for (auto _ : state) {
        {
            engine::Engine engine;
            engine.CreateObject("Idle");
            for (int i = 0; i < 120; ++i) engine.Frame();
            bare = SecondsPerCall([&] { engine.Frame(); });
        }
        {
            engine::Engine engine;
            engine.CreateObject("Idle");
            ZvAdsHandler* ads = ZvAdsHandler::Instance();
            for (int i = 0; i < 10; ++i) {
                engine::ads::WaitForEvents();
                engine.Frame();
            }
            ads->ShowBanner();
            for (int i = 0; i < 120; ++i) {
                engine::ads::WaitForEvents();
                engine.Frame();
            }
            if (ads->VisibleBannerHeight() <= 0) state.SkipWithError("no banner on screen");
            withFacade = SecondsPerCall([&] { engine.Frame(); });
        }
    }
    engine::Preferences::Close();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    Report(state, withFacade - bare, bare);
    state.counters["frame_with_facade_ns"] = withFacade * 1e9;
}
BENCHMARK(BM_AdsFacadePerFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
