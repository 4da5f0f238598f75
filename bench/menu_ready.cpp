// From the end of the logo's hold (the frame the logo scene is replaced) to the first frame in
// which the main menu takes a cut or a tap, beside the same engine making the same two switches
// (a plain load, then a held background load released at 85 %) between empty scenes.
//
// Each iteration is a fresh process (fork), so process-wide content starts empty as at a launch;
// the data folder's generated-content cache is filled by one unmeasured run first, as after a
// first launch. Headless at a fixed 60 Hz; with POMVANDER_BENCH_WINDOWED=1 on the desktop backend
// (run it under Xvfb or SDL_VIDEODRIVER=offscreen), each frame's work timed without the
// backend's pacing sleep and then paced to 60 Hz here.
//
// The hold's frames are paced to 60 Hz in both backends, so work made ahead on other threads has the
// time it has at a launch.
//
// Figures per run (then the longest frame of an Arcade round loaded from that menu): frames and game seconds from the hold's end to ready, the time a 60 Hz display
// would take for them (each frame at least 1/60 s, longer when its work is), the longest of those
// frames, and, separately, when the fade overlays first let input through (the scene flow holds
// the cover until its fixed fade-in, which no loading work can shorten).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchFolders.h"
#include "bench/BenchGame.h"
#include "content/Ahead.h"
#include "content/Content.h"
#include "desktop/DesktopBackend.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Scenes.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/EventDispatch.h"
#include "game/QelTouchSlicer.h"
#include "shell/LoadingGame.h"
#include "shell/PointerGate.h"

namespace {

constexpr double kPeriod = 1.0 / 60;
constexpr int kMaxFrames = 60 * 20;

bool Windowed() { return std::getenv("POMVANDER_BENCH_WINDOWED") != nullptr; }

struct Result {
    int frames = -1;           // hold end to ready
    double gameSeconds = 0;    // the same span on the game clock
    double pacedSeconds = 0;   // on a 60 Hz display
    double longestFrame = 0;   // seconds
    double uncoveredGameSeconds = -1;  // hold end to the first frame input passes the overlays
    double roundLongestFrame = 0;      // seconds, an Arcade round loaded from the menu
    double roundMedianFrame = 0;       // seconds, the median of the same 60 frames
};

// The desktop backend with its own pacing switched off: it sleeps out the rest of a frame, a
// whole period after a long one, and that sleep is not work. Measure() paces instead.
class Unpaced final : public engine::Backend {
public:
    explicit Unpaced(std::unique_ptr<engine::Backend> inner) : m_inner(std::move(inner)) {}
    const char* Name() const override { return m_inner->Name(); }
    bool IsHeadless() const override { return false; }
    int ScreenWidth() const override { return m_inner->ScreenWidth(); }
    int ScreenHeight() const override { return m_inner->ScreenHeight(); }
    bool PollEvents() override { return m_inner->PollEvents(); }
    double TakeHeldSeconds() override { return m_inner->TakeHeldSeconds(); }
    void Render(engine::Engine& engine) override { m_inner->Render(engine); }
    void Present(int) override { m_inner->Present(0); }
    bool ReadFramePixels(int& width, int& height, std::vector<uint8_t>& rgba) override {
        return m_inner->ReadFramePixels(width, height, rgba);
    }

private:
    std::unique_ptr<engine::Backend> m_inner;
};

engine::EngineConfig Config() {
    engine::EngineConfig config;
    if (!Windowed()) return config;
    engine::DesktopOptions desktop;
    desktop.width = 1280;
    desktop.height = 720;
    desktop.title = "bench";
    std::string error;
    auto backend = engine::CreateDesktopBackend(desktop, error);
    if (!backend) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        std::_Exit(3);
    }
    config.backend = std::make_unique<Unpaced>(std::move(backend));
    config.fixedFrameDelta = 0;
    return config;
}

// Sleeps out the rest of a 60 Hz frame that took `work` seconds.
void PaceRest(double work) {
    if (work < kPeriod) std::this_thread::sleep_for(std::chrono::duration<double>(kPeriod - work));
}

// Runs frames until `ready` after the active scene stops being `holdScene`, then on until
// `uncovered`.
template <class Ready, class Uncovered>
Result Measure(engine::Engine& engine, const std::string& holdScene, Ready ready, Uncovered uncovered) {
    Result result;
    double holdEnd = -1;
    bool isReady = false;
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        engine.Frame();
        const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (holdEnd < 0) {
            if (engine::Scenes::Active().name() == holdScene) {
                PaceRest(work);
                continue;
            }
            // The switch happened at the start of this frame.
            holdEnd = engine::Time::GameSecondsExact() - engine::Time::Delta();
            result.frames = 0;
        }
        if (Windowed()) PaceRest(work);
        const double since = engine::Time::GameSecondsExact() - holdEnd;
        if (!isReady) {
            ++result.frames;
            result.pacedSeconds += std::max(kPeriod, work);
            result.longestFrame = std::max(result.longestFrame, work);
            isReady = ready();
            if (isReady) result.gameSeconds = since;
        }
        if (isReady && uncovered()) {
            result.uncoveredGameSeconds = since;
            return result;
        }
    }
    result.frames = -1;
    return result;
}

Result RunGame(const std::string& data, bool ahead) {
    engine::App::SetDataFolder(data);
    content::ConfigureGeneratedContent(data, !Windowed());
    content::SetMakingAhead(ahead);
    engine::Engine engine(Config());
    bench::StartGame(content::GameOptions{.seed = 7});
    engine::Scenes::LoadScene("LogoScene");
    const auto menuTakesInput = [] {
        const QelTouchSlicer* slicer = QelTouchSlicer::currentSlicer.Get();
        // The pointer gate switches the event system off while an overlay covers the scene.
        const auto* events = engine::FindFirst<engine::ui::EventSystem>(true);
        return engine::Scenes::Active().name() == "MainMenuScene" && slicer && slicer->IsLive() && events;
    };
    Result result = Measure(engine, "LogoScene", menuTakesInput, [] { return PointerGate::SceneVisible(); });
    engine::Scenes::LoadScene("ArcadeModeScene");
    double frames[60];
    for (double& work : frames) {
        const auto start = std::chrono::steady_clock::now();
        engine.Frame();
        work = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.roundLongestFrame = std::max(result.roundLongestFrame, work);
        if (Windowed()) PaceRest(work);
    }
    // A steady frame of the round for scale: what every frame costs, load or not.
    std::nth_element(frames, frames + 30, frames + 60);
    result.roundMedianFrame = frames[30];
    return result;
}

// The hold lasts as long as the game's; the next scene loads the last one as the loading screen does.
class Marker : public engine::Component {};

class SwitchAfter : public engine::Component {
public:
    double seconds = 3;
protected:
    void OnFrame() override {
        if (engine::Time::GameSecondsExact() >= seconds && !m_asked) {
            m_asked = true;
            engine::Scenes::LoadScene(1);
        }
    }
private:
    bool m_asked = false;
};

Result RunBare() {
    engine::Engine engine(Config());
    engine::Scenes::AddToBuildList("Hold", [](engine::Scene& scene) { scene.CreateObject("Switch").Add<SwitchAfter>(); });
    engine::Scenes::AddToBuildList("Loading", [](engine::Scene& scene) {
        scene.CreateObject("Loader").Add<LoadingGame>().m_nextScene = "Empty";
    });
    engine::Scenes::AddToBuildList("Empty", [](engine::Scene& scene) { scene.CreateObject("Marker").Add<Marker>(); });
    engine::Scenes::LoadScene("Hold");
    const auto ready = [] {
        const engine::Scene& active = engine::Scenes::Active();
        return active.name() == "Empty";
    };
    return Measure(engine, "Hold", ready, [] { return true; });
}

// The child's result comes back through a pipe; a child that fails gives frames -1.
template <class Run>
Result InChild(Run run) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        engine::Log::SetEnabled(false);
        const Result r = run();
        if (write(fds[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) std::_Exit(1);
        std::_Exit(0);
    }
    close(fds[1]);
    Result r;
    if (read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = Result{};
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return r;
}

void BM_MenuReadyAfterLogo(benchmark::State& state) {
    const std::string folder = bench::PrivateFolder("menu-ready");
    const std::string data = folder + "/data";
    std::filesystem::create_directories(data);
    InChild([&] { return RunGame(data, false); });  // fills the content cache, as a first launch does
    for (auto _ : state) {
        const Result game = InChild([&] { return RunGame(data, state.range(0) != 0); });
        const Result bare = InChild([] { return RunBare(); });
        if (game.frames < 0 || bare.frames < 0) {
            state.SkipWithError("a run did not reach its ready frame");
            break;
        }
        state.SetIterationTime(game.pacedSeconds);
        state.counters["frames"] = game.frames;
        state.counters["game_s"] = game.gameSeconds;
        state.counters["paced_s"] = game.pacedSeconds;
        state.counters["longest_frame_ms"] = game.longestFrame * 1e3;
        state.counters["uncovered_game_s"] = game.uncoveredGameSeconds;
        state.counters["arcade_longest_frame_ms"] = game.roundLongestFrame * 1e3;
        state.counters["arcade_median_frame_ms"] = game.roundMedianFrame * 1e3;
        state.counters["bare_frames"] = bare.frames;
        state.counters["bare_paced_s"] = bare.pacedSeconds;
        state.counters["ratio_to_bare"] = game.pacedSeconds / bare.pacedSeconds;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
// ahead:0 makes everything where it is first used, for comparison.
BENCHMARK(BM_MenuReadyAfterLogo)->ArgName("ahead")->Arg(1)->Arg(0)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
