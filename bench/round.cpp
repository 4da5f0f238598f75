// Rounds played by the built-in player, headless at 60 Hz: logic and physics time per frame
// (mean and busiest frame) and heap allocations per frame once the pools are warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/BenchFolders.h"
#include "bench/BenchGame.h"
#include "content/Content.h"
#include "content/autoplay/Autoplayer.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "engine/Templates.h"
#include "game/CutEffectPool.h"
#include "game/GameController.h"
#include "game/GameTypes.h"
#include "game/ObjectPoolScript.h"
#include "game/RoundStats.h"
#include "services/ZvAdsHandler.h"

namespace {

// At 60 frames a second this is 1200 frames, or 20 s of play. Frames numbered below it are left
// out of the allocation figures.
constexpr int kWarmUpFrames = 20 * 60;  // the pools have grown to the round's needs by then
constexpr int kRoundFrames = 64 * 60;   // lead-in and the 60 s clock

// POMVANDER_ALLOC_TRACE=1: print the call stack of every allocation made in a counted frame.
bool Tracing() {
    // The static reads the environment once, on the first call, so later calls inside the frame
    // loops only return the stored flag. The test is for presence, so even the value 0 switches
    // tracing on.
    static const bool on = std::getenv("POMVANDER_ALLOC_TRACE") != nullptr;
    return on;
}

// POMVANDER_POOL_PEAKS=1: print, after each whole round, how many copies each pool made and the
// most it had out at once, to size what the scenes warm.
bool PrintingPeaks() {
    static const bool on = std::getenv("POMVANDER_POOL_PEAKS") != nullptr;
    return on;
}

void PrintPeaks(const std::string& round) {
    // With no effect pool alive, these lines are skipped and the object pools below are still
    // printed. Everything goes to stderr, which keeps it apart from the benchmark table on stdout.
    if (const CutEffectPool* effects = CutEffectPool::Instance.Get())
        for (const CutEffectPool::Usage& u : effects->Usages())
            std::fprintf(stderr, "peak %s %s copies=%d peak=%d\n", round.c_str(), u.effect->name.c_str(), u.copies, u.peak);
    for (const ObjectPoolScript* pool : engine::FindAll<ObjectPoolScript>(true))
        std::fprintf(stderr, "peak %s %s copies=%zu peak=%d\n", round.c_str(),
                     pool->pooledObject ? pool->pooledObject->name.c_str() : "?", pool->pooledObjects.size(), pool->MostInUse());
}

void BM_ArcadeRoundWithAutoplay(benchmark::State& state) {
    // The game's data lives in a subfolder, so it can be emptied before each iteration while the
    // enclosing folder stays until the single removal at the end.
    const std::string folder = bench::PrivateFolder("round");
    const std::string data = folder + "/data";
    engine::Log::SetEnabled(false);
    for (auto _ : state) {
        bench::StartWithEmptyData(data);
        // Declared inside the loop, so each round gets its own engine, which is destroyed before
        // the next iteration empties the data folder. The fixed seed below gives every iteration
        // the same starting options.
        engine::Engine engine;
        bench::StartGame(content::GameOptions{.autoplay = true, .autoplayMode = "Arcade", .seed = 7});
        engine::Scenes::LoadScene("ArcadeModeScene");
        double total = 0, busiest = 0;
        long long allocatingFrames = 0, allocations = 0;
        for (int frame = 0; frame < kRoundFrames; ++frame) {
            // The allocation counter is read before the clock starts and again after it stops, so
            // the counter reads stay outside the timed span.
            const long long before = bench::Allocations();
            if (Tracing() && frame >= kWarmUpFrames) bench::SetTracing(true);
            const auto start = std::chrono::steady_clock::now();
            engine.Frame();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Tracing is switched off after every frame, whether or not it was on, so the
            // harness's own work between frames never lands in the trace.
            bench::SetTracing(false);
            total += seconds;
            // Warm-up frames have already been added to total but go no further. The mean
            // therefore covers all 3840 frames, while the busiest frame and the allocation figures
            // cover only the later ones.
            if (frame < kWarmUpFrames) continue;
            busiest = std::max(busiest, seconds);
            const long long made = bench::Allocations() - before;
            allocations += made;
            // The comparison adds 1 for a frame that allocated at all and 0 otherwise, however
            // many allocations it made.
            allocatingFrames += made > 0;
        }
        state.SetIterationTime(total);
        // 3840 - 1200 = 2640 counted frames. With 66 allocating frames among them,
        // allocating_frames_pct would be 2.5.
        const double measured = kRoundFrames - kWarmUpFrames;
        state.counters["mean_frame_ms"] = total / kRoundFrames * 1e3;
        state.counters["busiest_frame_ms"] = busiest * 1e3;
        // This is simulated time over time spent in the frames: 64 s of play computed in 0.32 s
        // gives 200.
        state.counters["sim_seconds_per_wall_second"] = (kRoundFrames / 60.0) / total;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / measured;
        state.counters["allocating_frames_pct"] = 100.0 * static_cast<double>(allocatingFrames) / measured;
    }
    if (Tracing()) bench::PrintTraces();
    // Preferences are closed before their folder is deleted. The error_code overload below reports
    // a failed removal instead of throwing, and the result is deliberately dropped.
    engine::Preferences::Close();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
// Manual time makes the library report the sum handed to SetIterationTime, so starting the game
// and loading the scene are excluded. One iteration is a whole round, hence a small fixed count.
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
        bench::StartGame(content::GameOptions{.seed = 7});
        engine::Scenes::LoadScene("MainMenuScene");
        // 600 frames to settle, then 1800 measured, so the loop runs 2400 frames.
        constexpr int kSettle = 10 * 60, kMeasured = 30 * 60;
        long long allocatingFrames = 0, allocations = 0;
        double total = 0;
        for (int frame = 0; frame < kSettle + kMeasured; ++frame) {
            const long long before = bench::Allocations();
            const auto start = std::chrono::steady_clock::now();
            engine.Frame();
            // The skip comes before the time is added, so here total holds only the measured
            // frames, unlike the Arcade benchmark above, whose total includes the warm-up.
            if (frame < kSettle) continue;
            total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const long long made = bench::Allocations() - before;
            allocations += made;
            allocatingFrames += made > 0;
        }
        state.SetIterationTime(total);
        // This qualifies the allocation figures: 1 means the facade was installed and a banner had
        // height when the run ended. The && keeps Instance() from being called when the facade is
        // not installed.
        state.counters["services"] = ZvAdsHandler::bInstalled && ZvAdsHandler::Instance()->VisibleBannerHeight() > 0 ? 1 : 0;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / kMeasured;
        state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
    }
    engine::Preferences::Close();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_MainMenuWithServices)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Whole rounds of each mode, to their end and a few seconds of the results after it, with the
// built-in player careful while the pools warm and then going for bombs as well, so that the
// counted frames hold cuts, combos, bomb cuts, power-ups (frenzy, freeze, double score) and the
// round's end. The counters beside allocs_per_frame say which of those a run reached.
struct RoundCase {
    // The text serves both as the autoplay mode and as the start of the scene name, so "Relax"
    // loads "RelaxModeScene". A new mode needs a scene that follows this pattern.
    const char* mode;
    uint64_t seed;
    int seekBombsFrom;  // frame; a Classic round ends at its first game-over bomb
};
// Classic rounds seek bombs from frame 3600, which leaves 2400 counted frames before a bomb is
// sought. The other modes seek them from frame 1200, exactly when counting starts.
constexpr RoundCase kRoundCases[] = {
    {"Classic", 1, 60 * 60}, {"Classic", 2, 60 * 60}, {"Classic", 3, 60 * 60},
    {"Arcade", 1, kWarmUpFrames}, {"Arcade", 2, kWarmUpFrames}, {"Arcade", 3, kWarmUpFrames},
    {"Relax", 1, kWarmUpFrames}, {"Relax", 2, kWarmUpFrames}, {"Relax", 3, kWarmUpFrames},
};
// A limit of three minutes of play, so a round that never ends still finishes the benchmark.
constexpr int kMaxRoundFrames = 180 * 60;
constexpr int kAfterEndFrames = 5 * 60;

void BM_WholeRound(benchmark::State& state, RoundCase round) {
    const std::string folder = bench::PrivateFolder("round");
    const std::string data = folder + "/data";
    const std::string mode = round.mode;
    engine::Log::SetEnabled(false);
    for (auto _ : state) {
        bench::StartWithEmptyData(data);
        engine::Engine engine;
        bench::StartGame(content::GameOptions{.autoplay = true, .autoplayMode = mode, .seed = round.seed});
        engine::Scenes::LoadScene(mode + "ModeScene");
        long long allocatingFrames = 0, allocations = 0, measured = 0;
        // Holds the frame on which the round was first seen to be over; -1 means not yet.
        int endedAt = -1;
        double total = 0;
        long long copiesAtLoad = 0;
        for (int frame = 0; frame < kMaxRoundFrames; ++frame) {
            // Taken after frames 0 and 1 have run, so copies made while loading and starting up
            // are not charged to play in copies_made_in_play.
            if (frame == 2) copiesAtLoad = PooledCopiesMade();
            // The switch happens before the frame runs, so that frame is already played with it
            // on. If no player is found, the round goes on unchanged.
            if (frame == round.seekBombsFrom)
                if (auto* player = engine::FindFirst<content::Autoplayer>()) player->seeksBombs = true;
            const long long before = bench::Allocations();
            const bool counted = frame >= kWarmUpFrames;
            if (Tracing() && counted) bench::SetTracing(true);
            const auto start = std::chrono::steady_clock::now();
            engine.Frame();
            total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            bench::SetTracing(false);
            if (counted) {
                const long long made = bench::Allocations() - before;
                allocations += made;
                allocatingFrames += made > 0;
                ++measured;
            }
            const GameController* controller = GameController::GameControllerInstance.Get();
            // Requiring gameHasStarted keeps the frames before the start, when the round may not
            // be running either, from being taken for its end. The endedAt < 0 test keeps the
            // first such frame.
            if (endedAt < 0 && controller && controller->gameHasStarted && !controller->gameIsRunning) endedAt = frame;
            // An end seen at frame 5000 breaks the loop after frame 5300, so 300 frames of results
            // are run and counted too.
            if (endedAt >= 0 && frame - endedAt >= kAfterEndFrames) break;
        }
        state.SetIterationTime(total);
        int cuts = 0;
        for (int c : RoundStats::cutsByOrientation) cuts += c;
        const auto powerups = [](ObjectType t) { return RoundStats::powerupsCut[static_cast<size_t>(t)]; };
        // Measured stays 0 when the loop breaks before frame 1200, which happens if the round
        // ended at frame 899 or earlier. The guard then reports 0 instead of dividing by zero.
        state.counters["allocs_per_frame"] = measured ? static_cast<double>(allocations) / static_cast<double>(measured) : 0;
        state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
        state.counters["counted_frames"] = static_cast<double>(measured);
        state.counters["cuts"] = cuts;
        state.counters["combos"] = RoundStats::combos;
        state.counters["bombs_cut"] = RoundStats::bombsCut;
        state.counters["frenzy"] = powerups(ObjectType::FrenzyBanana);
        state.counters["freeze"] = powerups(ObjectType::FreezeBanana);
        state.counters["double_score"] = powerups(ObjectType::TwoTimesScoreBanana);
        // An end during the warm-up gives 0, just as reaching the frame limit does, so 1 means the
        // moment of ending itself fell in the counted frames.
        state.counters["ended"] = endedAt >= kWarmUpFrames ? 1 : 0;
        state.counters["copies_made_in_play"] = static_cast<double>(PooledCopiesMade() - copiesAtLoad);
        // Printed inside the iteration, while this round's engine and its pools still exist.
        if (PrintingPeaks()) PrintPeaks(mode + "/" + std::to_string(round.seed));
    }
    if (Tracing()) bench::PrintTraces();
    engine::Preferences::Close();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    // POMVANDER_ROUND_SEEDS=N plays seeds 1..N of each mode instead of 1..3.
    std::vector<RoundCase> rounds(std::begin(kRoundCases), std::end(kRoundCases));
    if (const char* seeds = std::getenv("POMVANDER_ROUND_SEEDS")) {
        // atoi gives 0 for text that is not a number, and then the built-in table stays in use.
        const int count = std::atoi(seeds);
        if (count > 0) {
            std::vector<RoundCase> more;
            for (const char* mode : {"Classic", "Arcade", "Relax"}) {
                // Each mode's first table entry serves as the pattern, so its bomb frame carries
                // over to every new seed. The comparison goes through std::string because == on
                // two char pointers compares addresses. Every mode listed here must have an entry
                // in kRoundCases, since the result is dereferenced.
                const RoundCase& like = *std::find_if(rounds.begin(), rounds.end(),
                                                      [&](const RoundCase& r) { return std::string(r.mode) == mode; });
                for (int seed = 1; seed <= count; ++seed) more.push_back({like.mode, static_cast<uint64_t>(seed), like.seekBombsFrom});
            }
            rounds = std::move(more);
        }
    }
    // Registered at run time because the list depends on the environment, and before the
    // benchmarks are run below. Five seeds give 15 entries, the last named
    // BM_WholeRound/Relax/seed:5.
    for (const RoundCase& round : rounds)
        benchmark::RegisterBenchmark(("BM_WholeRound/" + std::string(round.mode) + "/seed:" + std::to_string(round.seed)).c_str(),
                                     BM_WholeRound, round)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
