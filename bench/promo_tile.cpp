// Main-thread cost of a frame that shows the promotion tile playing a 320x240 video (the frame
// handed to the texture and uploaded by the desktop renderer), against the same frame with the
// tile showing a still picture; and heap allocations per steady frame while the video plays.
// The cost is the main thread's own CPU time: the software GL's drawing threads and the
// decoder's worker are not the main thread's, and their wall time swings with the machine's load.
// Run under Xvfb or with SDL_VIDEODRIVER=offscreen; needs the ffmpeg command for its clip.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "desktop/DesktopBackend.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"
#include "engine/video/VideoPlayback.h"
#include "services/ZvStreamVideo.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 320, kHeight = 240;

double g_tileMedian = 0, g_stillMedian = 0, g_tileAllocations = -1, g_uploadsPerFrame = 0;

std::string Clip() {
    const std::string path = (std::filesystem::temp_directory_path() / "pomvander-bench-tile-320x240.mp4").string();
    if (std::filesystem::exists(path)) return path;
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=60 -t 4 "
                            "-c:v mpeg4 -q:v 4 -pix_fmt yuv420p '" + path + ".tmp.mp4' && mv '" + path + ".tmp.mp4' '" + path + "'";
    return std::system(cmd.c_str()) == 0 ? path : "";
}

std::unique_ptr<engine::Backend> OpenBackend(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::DesktopOptions options;
    options.vsync = false;
    options.audio = false;
    options.pauseWhenInactive = false;
    std::string error;
    auto backend = engine::CreateDesktopBackend(options, error);
    if (!backend) state.SkipWithError(error.c_str());
    return backend;
}

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A canvas with one 320x240 raw image, playing the clip or showing a still picture.
void Run(benchmark::State& state, bool video) {
    const std::string clip = Clip();
    if (clip.empty()) return state.SkipWithError("no clip (is ffmpeg installed?)");
    auto backend = OpenBackend(state);
    if (!backend) return;
    engine::EngineConfig config;
    config.backend = std::move(backend);
    engine::Engine engine(std::move(config));
    engine::Time::SetTargetFps(0);  // unpaced; each frame still advances 1/60 s of video
    auto& canvas = engine::CreateObject("Canvas");
    canvas.Add<engine::ui::Canvas>();
    auto& tile = engine::CreateObject("Tile", &canvas.transform());
    tile.Add<engine::ui::UIRect>().size = {kWidth, kHeight};
    auto& image = tile.Add<engine::ui::RawImage>();
    Zv::ZvStreamVideo* player = nullptr;
    if (video) {
        player = &tile.Add<Zv::ZvStreamVideo>();
        player->m_frameImage = image;
        player->frameWidth = kWidth;
        player->frameHeight = kHeight;
        player->PlayVideo(clip, true);
    } else {
        auto still = std::make_shared<engine::Texture>();
        still->width = kWidth;
        still->height = kHeight;
        still->rgba.assign(static_cast<size_t>(kWidth * kHeight * 4), 128);
        image.texture = still;
    }
    for (int i = 0; i < 600 && player && player->State() != engine::VideoState::Playing; ++i) engine.Frame();
    if (player && player->State() != engine::VideoState::Playing) return state.SkipWithError("the clip did not play");
    engine.RunFrames(60);
    std::vector<double> frames, wall;
    frames.reserve(200000);
    wall.reserve(200000);
    long long allocations = 0;
    const long long shownBefore = player ? player->FramesShown() : 0;
    for (auto _ : state) {
        const long long before = bench::Allocations();
        const auto start = Clock::now();
        const double cpu = ThreadMs();
        engine.Frame();
        frames.push_back(ThreadMs() - cpu);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        allocations += bench::Allocations() - before;
    }
    const double perFrame = static_cast<double>(allocations) / static_cast<double>(std::max<size_t>(1, frames.size()));
    state.counters["main_thread_ms"] = Median(frames);
    state.counters["wall_ms"] = Median(wall);
    state.counters["allocs_per_frame"] = perFrame;
    if (video) {
        g_tileMedian = Median(frames);
        g_tileAllocations = perFrame;
        g_uploadsPerFrame = static_cast<double>(player->FramesShown() - shownBefore) / static_cast<double>(std::max<size_t>(1, frames.size()));
        state.counters["uploads_per_frame"] = g_uploadsPerFrame;
    } else {
        g_stillMedian = Median(frames);
    }
}

void BM_TilePlayingVideo(benchmark::State& state) { Run(state, true); }
void BM_TileStillPicture(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_TilePlayingVideo)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TileStillPicture)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_tileMedian > 0 && g_stillMedian > 0) {
        std::printf("main-thread CPU per frame, median: playing tile %.3f ms, still picture (bare baseline) %.3f ms, ratio %.2f, added %.3f ms "
                    "(target under 0.3), %.2f new video frames per frame, %.2f heap allocations per frame (target 0)\n",
                    g_tileMedian, g_stillMedian, g_tileMedian / g_stillMedian, g_tileMedian - g_stillMedian, g_uploadsPerFrame,
                    g_tileAllocations);
    }
    return 0;
}
