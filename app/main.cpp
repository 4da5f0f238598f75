// pomvander: parses the command line, picks a backend, runs the frame loop, writes the report.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/Folders.h"
#include "content/Content.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "desktop/DesktopBackend.h"
#include "engine/Log.h"
#include "engine/Modules.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/render/ScreenCapture.h"
#include "engine/Report.h"
#include "engine/Time.h"
#include "services/ServiceActions.h"
#include "services/ServiceSettings.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "pomvander: %s\n", message.c_str());
    return 2;
}

// Files the run writes at exit: refused at start when something other than a regular file is in
// their place (a FIFO would hold the exit, a device would be replaced by the rename).
std::string CheckOutputFile(const char* option, const std::string& path) {
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return {};
    return std::string(option) + " " + path + ": not a regular file";
}

// The screenshot is the one result of a windowed run: its outcome is said on standard error
// whatever the game's log switch says.
int WriteScreenshot(engine::Backend& backend, const std::string& path) {
    if (backend.IsHeadless()) {
        std::fprintf(stderr, "pomvander: --screenshot %s: cannot capture in a headless run, nothing is drawn\n", path.c_str());
        return 0;
    }
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string error = "no frame was drawn";
    if (engine::ScreenCapture::ReadPixels(width, height, rgba) &&
        engine::ScreenCapture::WritePng(path, width, height, rgba, error)) {
        std::fprintf(stderr, "pomvander: screenshot %s (%dx%d)\n", path.c_str(), width, height);
        return 0;
    }
    std::fprintf(stderr, "pomvander: --screenshot %s not written: %s\n", path.c_str(), error.c_str());
    return 1;
}

std::unique_ptr<engine::Backend> MakeBackend(const app::Options& options, std::string& error) {
    if (options.headless) return std::make_unique<engine::HeadlessBackend>(options.width, options.height);
    engine::DesktopOptions desktop;
    desktop.width = options.width;
    desktop.height = options.height;
    desktop.fullscreen = options.fullscreen;
    desktop.title = "Pomvander";
    desktop.programName = "pomvander";
    // The screenshot at exit reads the last frame after it was shown.
    desktop.firstFrameStraightToWindow = options.screenshot.empty();
    desktop.programFolder = engine::App::DataFolder() + "/programs";
    // The window's libraries (SDL2, GL, OpenAL, fonts) come with the desktop module, so a headless
    // run never maps them.
    auto create = reinterpret_cast<engine::DesktopEntry>(engine::Modules::Entry("desktop", engine::kDesktopEntry, error));
    if (!create) return (error = "cannot open a window: " + error), nullptr;
    return std::unique_ptr<engine::Backend>(create(&desktop, &error));
}

// Every line goes to the file whatever the game's log switch says; standard error keeps its rule
// (errors always, the rest only while the log is on).
void LogToFile(std::FILE* file) {
    engine::Log::SetSink([file](engine::Log::Level level, std::string_view line) {
        static constexpr const char* kPrefix[] = {"", "warning: ", "error: "};
        const char* prefix = kPrefix[static_cast<int>(level)];
        const int length = static_cast<int>(line.size());
        std::fprintf(file, "%s%.*s\n", prefix, length, line.data());
        std::fflush(file);
        if (level == engine::Log::Level::Error || engine::Log::Enabled())
            std::fprintf(stderr, "%s%.*s\n", prefix, length, line.data());
    });
}

// Game time, except that paused frames count their real time, so a paused run still ends.
double PlayTimeOfFrame() {
    return engine::Time::Scale() > 0 ? engine::Time::Delta() : engine::Time::RealDelta();
}

}  // namespace

int main(int argc, char** argv) {
    const app::ParseResult parsed = app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.status == app::ParseResult::Status::Help) {
        std::fputs(parsed.message.c_str(), stdout);
        return 0;
    }
    if (parsed.status == app::ParseResult::Status::Error) return Fail(parsed.message + " (see pomvander --help)");
    const app::Options& options = parsed.options;
    // A closed standard error (`2>&1 | true`) must not kill the run before its report is written.
    std::signal(SIGPIPE, SIG_IGN);
    for (const std::string& bad : {CheckOutputFile("--record", options.record), CheckOutputFile("--screenshot", options.screenshot)})
        if (!bad.empty()) return Fail(bad);

    engine::App::SetDataFolder(app::DataFolder(options.dataDir));
    engine::Assets::SetFolder(app::ResourceFolder(argv[0]));
    std::FILE* logFile = nullptr;
    if (!options.log.empty()) {
        logFile = std::fopen(options.log.c_str(), "w");
        if (!logFile) return Fail(options.log + ": cannot be written");
        LogToFile(logFile);
    }
    std::vector<services::TimedAction> actions;
    if (!options.actions.empty()) {
        std::string error;
        if (!services::LoadActions(options.actions, actions, error)) return Fail(error);
    }
    services::ApplyWebSettings();
    engine::InputScript replay;
    if (!options.inputScript.empty()) {
        engine::InputScriptError error;
        if (!engine::InputScript::Load(options.inputScript, replay, error))
            return Fail(options.inputScript + (error.line > 0 ? ":" + std::to_string(error.line) : "") + ": " + error.message);
    }

    // A headless run is never heard: its clips need only their lengths.
    content::ConfigureGeneratedContent(engine::App::DataFolder(), options.headless);
    // Generating the first scene's sounds takes about as long as opening the window: do both at once.
    std::jthread pregenerate([scene = options.scene] { content::PregenerateStartAssets(scene); });
    std::string backendError;
    std::unique_ptr<engine::Backend> backend = MakeBackend(options, backendError);
    if (!backend) {
        std::fprintf(stderr, "pomvander: %s\n", backendError.c_str());
        return 1;
    }
    pregenerate.join();
    engine::EngineConfig config;
    config.fixedFrameDelta = options.headless ? 1.0 / options.frameRate : 0.0;
    config.backend = std::move(backend);
    engine::Engine engine(std::move(config));
    engine::Random::Seed(options.seed);
    if (!options.report.empty()) engine::Physics::TrackDrawnMotion(true);
    content::RegisterContent(content::GameOptions{.autoplay = options.autoplay, .autoplayMode = options.autoplayMode, .seed = options.seed});

    const std::string startScene = options.scene.empty() ? engine::Scenes::NameOfBuildIndex(0) : options.scene;
    if (engine::Scenes::BuildIndexOf(startScene) < 0) return Fail("no scene named '" + startScene + "'");
    engine::Scenes::LoadScene(startScene);
    if (!options.inputScript.empty()) engine.inputDevice().StartReplay(std::move(replay));
    if (!options.record.empty()) engine.inputDevice().StartRecording();
    services::RegisterBuiltInActions();
    services::StartActions(std::move(actions));

    double playTime = 0;
    while (!engine.QuitRequested()) {
        if (options.frames && engine::Time::FrameNumber() >= *options.frames) break;
        if (options.seconds && playTime >= *options.seconds - 1e-9) break;
        services::RunDueActions(engine::Time::FrameNumber() + 1);
        engine.Frame();
        playTime += PlayTimeOfFrame();
    }
    // The window opens while the first frame's logic runs, so it may fail only now.
    if (const std::string_view failure = engine.backend().Failure(); !failure.empty()) {
        std::fprintf(stderr, "pomvander: %.*s\n", static_cast<int>(failure.size()), failure.data());
        return 1;
    }

    int status = 0;
    std::string error;
    if (!options.record.empty() && !engine.inputDevice().StopRecording().Save(options.record, error)) {
        engine::Log::Error(error);
        status = 1;
    }
    if (!options.report.empty() && !engine::Report::Write(options.report, error)) {
        engine::Log::Error(error);
        status = 1;
    }
    if (!options.screenshot.empty() && WriteScreenshot(engine.backend(), options.screenshot) != 0) status = 1;
    // The log file stays open: the engine's teardown after this still logs into it.
    return status;
}
