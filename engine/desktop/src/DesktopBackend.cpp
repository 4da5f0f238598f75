#include "desktop/DesktopBackend.h"
// Sections, each opening with a "// [SECTION] " line: Window, Events, Pacing, Screenshots.

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <stb_image_write.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <thread>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "al/OpenALDevice.h"
#include "engine/audio/Audio.h"
#include "engine/AppPause.h"
#include "engine/Cursor.h"
#include "engine/platform/ShareSheet.h"
#include "gl/Renderer.h"

namespace engine {
namespace {
constexpr int kMaxWindowSide = 8192;
}  // namespace
namespace {

using Clock = std::chrono::steady_clock;

// Keeps the GL driver that the context loaded in memory for the life of the process. A window
// opened again (tests, benchmarks) then skips reloading it, and drivers that free only part of
// their state on unload no longer leave leaks behind for the sanitizers to report.
void PinGlDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libgallium") || std::strstr(name, "libglapi")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Milliseconds since the kernel started this process (10 ms steps), or -1 when unknown.
double MillisecondsSinceProcessStart() {
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char buffer[1024];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    // Field 22, counted after the parenthesised command name, which may hold spaces.
    const char* p = std::strrchr(buffer, ')');
    unsigned long long start = 0;
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu", &start) != 1)
        return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - static_cast<double>(start) / ticks) * 1000.0;
}

// What opening the window makes. Filled on the thread that opens it, where nothing else of the
// game is touched; the backend takes it over on the main thread.
struct OpenedWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_Sensor* accelerometer = nullptr;
    std::unique_ptr<gl::Renderer> renderer;
    bool vsync = false;
    int refreshRate = 0;
    std::string error;  // empty when the window is ready to draw
};

SDL_Sensor* OpenAccelerometer() {
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return nullptr;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        if (SDL_Sensor* sensor = SDL_SensorOpen(i)) {
            Log::Info(std::string("desktop: accelerometer ") + SDL_SensorGetName(sensor));
            return sensor;
        }
    }
    return nullptr;
}

// SDL, the GL context and the renderer's programs (the renderer itself is made on the main
// thread: its UI layout joins the engine's list); the context is left current on no thread.
// Whatever was made before a failure stays in `out` for the backend to free.
void OpenWindow(const DesktopOptions& options, const std::string& howToRun, const char* askedDriver, OpenedWindow& out) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        out.error = std::string("cannot open a window: no display (") + SDL_GetError() + "); " + howToRun;
        return;
    }
    // With no display SDL falls back to drawing off screen; that is only wanted when asked for
    // (tests and benchmarks set SDL_VIDEODRIVER=offscreen).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !(askedDriver && driver == askedDriver)) {
        out.error = std::string("cannot open a window: no display (SDL found only its ") + driver + " driver); " + howToRun;
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // drawing goes to the renderer's own target
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A window larger than the screen only costs memory and time (16384 squared takes gigabytes):
    // at most the display's size on a real display, 8192 where the driver has none.
    int width = std::max(1, options.width), height = std::max(1, options.height);
    int maxWidth = kMaxWindowSide, maxHeight = kMaxWindowSide;
    SDL_Rect display{};
    if (driver != "offscreen" && driver != "dummy" && SDL_GetDisplayBounds(0, &display) == 0 && display.w > 0 && display.h > 0) {
        maxWidth = std::min(maxWidth, display.w);
        maxHeight = std::min(maxHeight, display.h);
    }
    if (width > maxWidth || height > maxHeight) {
        Log::Warning("window: " + std::to_string(width) + "x" + std::to_string(height) + " is larger than the display; opening " +
                     std::to_string(std::min(width, maxWidth)) + "x" + std::to_string(std::min(height, maxHeight)));
        width = std::min(width, maxWidth);
        height = std::min(height, maxHeight);
    }
    // Without a window manager nobody resizes a fullscreen window, so it stays at its asked size
    // while SDL draws for the whole display and pointer events beyond it never arrive: open it at
    // the display's size in the first place.
    if (options.fullscreen && display.w > 0 && display.h > 0) {
        width = display.w;
        height = display.h;
    }
    out.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!out.window) {
        out.error = std::string("cannot open a window (") + SDL_GetError() + "); " + howToRun;
        return;
    }
    out.context = SDL_GL_CreateContext(out.window);
    if (!out.context) {
        out.error = std::string("cannot make an OpenGL ES 3.0 context (") + SDL_GetError() + "); " + howToRun;
        return;
    }
    SDL_GL_MakeCurrent(out.window, out.context);
    PinGlDriver();
    // GLX under Xvfb refuses swap intervals; the pacing sleeps instead.
    out.vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(out.window)), &mode) == 0) out.refreshRate = mode.refresh_rate;

    std::string reason;
    out.renderer->DrawFirstFrameStraightToWindow(options.firstFrameStraightToWindow);
    out.renderer->KeepProgramsIn(options.programFolder);
    if (!out.renderer->Init(reason)) {
        out.error = "cannot draw: " + reason + "; " + howToRun;
    } else {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(out.window, &w, &h);
        Log::Info(std::string("desktop: ") + driver + ", " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " + std::to_string(w) + "x" + std::to_string(h) +
                  (out.vsync ? ", vsync" : ""));
        out.accelerometer = OpenAccelerometer();
    }
    SDL_GL_MakeCurrent(out.window, nullptr);
}

class DesktopBackend final : public Backend {
public:
    ~DesktopBackend() override;
    /// Checks what can be checked at once and starts opening the window, on its own thread
    /// when `inBackground` (the game meanwhile starts its first scene), else here.
    bool Start(const DesktopOptions& options, bool inBackground, std::string& error);
    /// Waits for the window and takes it over on this thread; false with the reason when it
    /// could not open.
    bool Finish(std::string& error);

    const char* Name() const override { return "desktop"; }
    bool IsHeadless() const override { return false; }
    int ScreenWidth() const override { return m_drawableWidth; }
    int ScreenHeight() const override { return m_drawableHeight; }
    bool PollEvents() override;
    double TakeHeldSeconds() override;
    void Render(Engine& engine) override;
    void Present(int targetFrameRate) override;
    std::string_view Failure() const override { return m_failure; }

    bool ReadFramePixels(int& width, int& height, std::vector<uint8_t>& rgba) override {
        return m_renderer && m_renderer->ReadPixels(width, height, rgba);
    }
    gl::Renderer& renderer() { return *m_renderer; }

private:
    /// Waits for the opening thread and keeps what it made; false when it failed.
    bool TakeOpened();
    bool Handle(const SDL_Event& e);
    void HandleWindow(const SDL_WindowEvent& e);
    void SetInactive(bool inactive);
    void UpdateSizes();
    void ToggleFullscreen();
    Vector2 FromWindowPoint(int x, int y) const;
    int FingerIndex(SDL_FingerID id, bool add);
    void ReleaseFinger(SDL_FingerID id);
    void InstallAudio();
    void Pace(int targetFrameRate);

    DesktopOptions m_options;
    std::string m_howToRun;
    enum class Stage { Closed, Opening, Open, Failed };
    Stage m_stage = Stage::Closed;
    // An SDL thread rather than a std::thread: SDL frees what it keeps per thread only for its own.
    SDL_Thread* m_opening = nullptr;  // fills m_opened
    const char* m_askedDriver = nullptr;
    OpenedWindow m_opened;  // taken over by Finish
    std::string m_failure;
    std::jthread m_audioOpening;  // fills m_audioDevice and m_audioError
    std::unique_ptr<AudioDevice> m_audioDevice;
    std::string m_audioError;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    SDL_Sensor* m_accelerometer = nullptr;
    std::unique_ptr<gl::Renderer> m_renderer;
    bool m_audioInstalled = false;
    int m_windowWidth = 0, m_windowHeight = 0;
    int m_drawableWidth = 1, m_drawableHeight = 1;
    bool m_fullscreen = false;
    bool m_vsync = false;
    int m_refreshRate = 0;
    bool m_minimised = false, m_unfocused = false, m_inactive = false;
    bool m_exposed = false;  // the window system asked for the picture again
    bool m_cursorShown = true;
    double m_heldSeconds = 0;  // spent waiting in the background since the engine last asked
    std::vector<std::pair<SDL_FingerID, int>> m_fingers;
    Clock::time_point m_deadline{};
    bool m_shownFirstFrame = false;
};

// [SECTION] Window

DesktopBackend::~DesktopBackend() {
    // A window still opening is waited for, so that what it made can be freed.
    if (m_stage == Stage::Opening) TakeOpened();
    if (m_audioInstalled) AudioDevice::Install(nullptr);  // back to the silent device before OpenAL goes
    if (m_audioOpening.joinable()) m_audioOpening.join();
    m_audioDevice.reset();
    ShareSheet::SetClipboard(nullptr);
    if (m_renderer && m_context) SDL_GL_MakeCurrent(m_window, m_context);
    m_renderer.reset();
    if (m_accelerometer) SDL_SensorClose(m_accelerometer);
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_SENSOR);
}

bool DesktopBackend::Start(const DesktopOptions& options, bool inBackground, std::string& error) {
    m_options = options;
    m_howToRun = "run " + options.programName + " in a desktop session, or with --headless";
    // Until the window says otherwise, the screen is the size asked for.
    m_drawableWidth = m_windowWidth = std::max(1, options.width);
    m_drawableHeight = m_windowHeight = std::max(1, options.height);
    const char* asked = std::getenv("SDL_VIDEODRIVER");
#if defined(__linux__) && !defined(__ANDROID__)
    // Said before SDL tries Wayland and X11 in turn and they print their own complaints.
    if (!asked && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set); " + m_howToRun;
        return false;
    }
#endif
    // Without a session bus, D-Bus would start dbus-launch through PATH to make one: the game
    // starts no programs. Set here, before any other thread reads the environment.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    // Nothing in the game takes typed text, so X's input method needs no compose sequences:
    // reading the locale's table (half a megabyte, a character at a time) was the largest part
    // of SDL's start on X11. A table the user names stays theirs.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    // Opening the sound device has nothing to do with the window: both go at once.
    if (options.audio) m_audioOpening = std::jthread([this] { m_audioDevice = al::CreateOpenALDevice(m_audioError); });
    m_fullscreen = options.fullscreen;
    m_stage = Stage::Opening;
    m_askedDriver = asked;
    m_opened.renderer = std::make_unique<gl::Renderer>();
    const auto open = [](void* backend) {
        auto& self = *static_cast<DesktopBackend*>(backend);
        OpenWindow(self.m_options, self.m_howToRun, self.m_askedDriver, self.m_opened);
        return 0;
    };
    if (inBackground) m_opening = SDL_CreateThread(open, "window", this);
    if (!m_opening) open(this);  // in the foreground, or no thread to be had
    return inBackground || Finish(error);
}

bool DesktopBackend::TakeOpened() {
    if (m_opening) SDL_WaitThread(std::exchange(m_opening, nullptr), nullptr);
    m_window = std::exchange(m_opened.window, nullptr);
    m_context = std::exchange(m_opened.context, nullptr);
    m_accelerometer = std::exchange(m_opened.accelerometer, nullptr);
    m_renderer = std::move(m_opened.renderer);
    m_vsync = m_opened.vsync;
    m_refreshRate = m_opened.refreshRate;
    m_failure = std::move(m_opened.error);
    m_stage = m_failure.empty() ? Stage::Open : Stage::Failed;
    return m_stage == Stage::Open;
}

bool DesktopBackend::Finish(std::string& error) {
    if (m_stage != Stage::Opening) {
        error = m_failure;
        return m_stage == Stage::Open;
    }
    const Clock::time_point waitFrom = Clock::now();
    if (!TakeOpened()) {
        error = m_failure;
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    InstallAudio();
    // The share stand-in leaves text and link where the user can paste them.
    ShareSheet::SetClipboard([](const std::string& text) { SDL_SetClipboardText(text.c_str()); });
    UpdateSizes();
    m_heldSeconds += std::chrono::duration<double>(Clock::now() - waitFrom).count();
    return true;
}

// Sound starts with the first picture: anything played before it waits, paused.
void DesktopBackend::InstallAudio() {
    if (!m_audioOpening.joinable()) return;
    m_audioOpening.join();
    if (m_audioDevice) {
        AudioDevice::Install(std::move(m_audioDevice));
        m_audioInstalled = true;
        if (!m_shownFirstFrame) AudioDevice::Current().SetPaused(true);
    } else {
        Log::Warning("sound: " + m_audioError + "; the game runs silent");
    }
}

void DesktopBackend::UpdateSizes() {
    SDL_GetWindowSize(m_window, &m_windowWidth, &m_windowHeight);
    const int oldWidth = m_drawableWidth, oldHeight = m_drawableHeight;
    SDL_GL_GetDrawableSize(m_window, &m_drawableWidth, &m_drawableHeight);
    m_drawableWidth = std::max(1, m_drawableWidth);
    m_drawableHeight = std::max(1, m_drawableHeight);
    if (m_drawableWidth != oldWidth || m_drawableHeight != oldHeight) Screen::NotifyResized(m_drawableWidth, m_drawableHeight);
}

void DesktopBackend::ToggleFullscreen() {
    m_fullscreen = !m_fullscreen;
    if (SDL_SetWindowFullscreen(m_window, m_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("desktop: fullscreen switch failed: ") + SDL_GetError());
        m_fullscreen = !m_fullscreen;
    }
    UpdateSizes();
}

void DesktopBackend::Render(Engine& engine) {
    std::string error;
    if (m_stage != Stage::Open && !Finish(error)) return;
    UpdateSizes();
    m_renderer->Render(engine, m_drawableWidth, m_drawableHeight);
}

// [SECTION] Events

Vector2 DesktopBackend::FromWindowPoint(int x, int y) const {
    // Window points to drawable pixels, with y turned to run up from the bottom.
    const float sx = static_cast<float>(m_drawableWidth) / static_cast<float>(std::max(1, m_windowWidth));
    const float sy = static_cast<float>(m_drawableHeight) / static_cast<float>(std::max(1, m_windowHeight));
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(m_windowHeight - y) - 0.5f) * sy};
}

int DesktopBackend::FingerIndex(SDL_FingerID id, bool add) {
    for (const auto& [sdl, index] : m_fingers)
        if (sdl == id) return index;
    if (!add) return -1;
    // The lowest free id, as phones number fingers.
    int index = 0;
    while (std::any_of(m_fingers.begin(), m_fingers.end(), [&](const auto& f) { return f.second == index; })) ++index;
    m_fingers.emplace_back(id, index);
    return index;
}

void DesktopBackend::ReleaseFinger(SDL_FingerID id) {
    std::erase_if(m_fingers, [id](const auto& f) { return f.first == id; });
}

void DesktopBackend::SetInactive(bool inactive) {
    if (!m_options.pauseWhenInactive || inactive == m_inactive) return;
    m_inactive = inactive;
    // Resuming honours a pause the game set itself.
    AudioDevice::Current().SetPaused(inactive || Audio::Paused());
    App::NotifyPause(inactive);
    m_deadline = {};
}

void DesktopBackend::HandleWindow(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateSizes(); break;
        case SDL_WINDOWEVENT_MINIMIZED: m_minimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            m_minimised = false;
            m_exposed = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED: m_exposed = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: m_unfocused = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: m_unfocused = false; break;
        default: break;
    }
    SetInactive(m_minimised || m_unfocused);
}

bool DesktopBackend::Handle(const SDL_Event& e) {
    Engine* engine = Engine::TryCurrent();
    InputDevice* input = engine ? &engine->inputDevice() : nullptr;
    switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_WINDOWEVENT: HandleWindow(e.window); break;
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)))
                ToggleFullscreen();
            else if ((key == SDLK_ESCAPE || key == SDLK_AC_BACK) && input)
                input->PressBack();
            break;
        }
        case SDL_MOUSEMOTION:
            if (input) input->MoveMouse(FromWindowPoint(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (input && e.button.button == SDL_BUTTON_LEFT) input->PressMouse(FromWindowPoint(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (input && e.button.button == SDL_BUTTON_LEFT) input->ReleaseMouse(FromWindowPoint(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Vector2 at{e.tfinger.x * static_cast<float>(m_drawableWidth), (1 - e.tfinger.y) * static_cast<float>(m_drawableHeight)};
            const int finger = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (finger < 0 || !input) break;
            if (e.type == SDL_FINGERDOWN) input->BeginTouch(finger, at);
            else if (e.type == SDL_FINGERMOTION) input->MoveTouch(finger, at);
            else {
                input->EndTouch(finger, at);
                ReleaseFinger(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_SENSORUPDATE:
            if (input && m_accelerometer && e.sensor.which == SDL_SensorGetInstanceID(m_accelerometer)) {
                // SDL reports the reaction to gravity in m/s²; the game reads the device's
                // acceleration in g, which is its opposite (lying flat, screen up: z = -1).
                const float g = SDL_STANDARD_GRAVITY;
                input->SetAcceleration({-e.sensor.data[0] / g, -e.sensor.data[1] / g, -e.sensor.data[2] / g});
            }
            break;
        default: break;
    }
    return true;
}

bool DesktopBackend::PollEvents() {
    if (m_stage == Stage::Failed) return false;
    // The first frame's logic runs while the window opens; only its sound is needed now.
    if (m_stage == Stage::Opening) {
        InstallAudio();
        return true;
    }
    SDL_Event e;
    if (Cursor::Visible() != m_cursorShown) {
        m_cursorShown = Cursor::Visible();
        SDL_ShowCursor(m_cursorShown ? SDL_ENABLE : SDL_DISABLE);
    }
    while (SDL_PollEvent(&e))
        if (!Handle(e)) return false;
    // In the background the game stands still: wait here for the window to come back.
    const Clock::time_point heldFrom = Clock::now();
    while (m_inactive) {
        if (SDL_WaitEventTimeout(&e, 250) && !Handle(e)) return false;
        // Shown again but not focused: put the last frame back rather than leave the window black.
        if (std::exchange(m_exposed, false) && m_inactive && m_shownFirstFrame) {
            m_renderer->Present(m_drawableWidth, m_drawableHeight);
            SDL_GL_SwapWindow(m_window);
        }
    }
    m_heldSeconds += std::chrono::duration<double>(Clock::now() - heldFrom).count();
    return true;
}

double DesktopBackend::TakeHeldSeconds() { return std::exchange(m_heldSeconds, 0.0); }

// [SECTION] Pacing

void DesktopBackend::Present(int targetFrameRate) {
    if (m_stage != Stage::Open) return;
    m_renderer->Present(m_drawableWidth, m_drawableHeight);
    SDL_GL_SwapWindow(m_window);
    if (!m_shownFirstFrame) {
        m_shownFirstFrame = true;
        if (m_audioInstalled) AudioDevice::Current().SetPaused(m_inactive || Audio::Paused());
        // Straight to stderr: the game switches its log off while it loads, and start-up time
        // is still wanted from a release run.
        std::fprintf(stderr, "desktop: first frame shown %d ms after the process started\n",
                     static_cast<int>(MillisecondsSinceProcessStart()));
    }
    Pace(targetFrameRate);
}

void DesktopBackend::Pace(int targetFrameRate) {
    if (targetFrameRate <= 0) return;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate));
    const Clock::time_point now = Clock::now();
    // Behind by more than a frame: start afresh rather than rush to catch up.
    if (m_deadline == Clock::time_point{} || now > m_deadline + period) m_deadline = now;
    m_deadline += period;
    // A swap that waited for the display already paced the frame; only sleep when it came back
    // early, as it does on drivers that accept a swap interval but do not honour it.
    const bool vsyncPaces = m_vsync && m_refreshRate > 0 && std::abs(m_refreshRate - targetFrameRate) <= 1;
    if (vsyncPaces && m_deadline - now < period / 4) return;
    std::this_thread::sleep_until(m_deadline);
}

}  // namespace

std::unique_ptr<Backend> CreateDesktopBackend(const DesktopOptions& options, std::string& error) {
    auto backend = std::make_unique<DesktopBackend>();
    if (!backend->Start(options, false, error)) return nullptr;
    return backend;
}

std::unique_ptr<Backend> StartDesktopBackend(const DesktopOptions& options, std::string& error) {
    auto backend = std::make_unique<DesktopBackend>();
    if (!backend->Start(options, true, error)) return nullptr;
    return backend;
}

extern "C" __attribute__((visibility("default"))) Backend* pomvander_desktop_backend(const DesktopOptions* options, std::string* error) {
    return StartDesktopBackend(*options, *error).release();
}

// [SECTION] Screenshots

bool ReadFramePixels(Backend& backend, int& width, int& height, std::vector<uint8_t>& rgba) {
    auto* desktop = dynamic_cast<DesktopBackend*>(&backend);
    return desktop && desktop->renderer().ReadPixels(width, height, rgba);
}

bool CaptureScreen(Backend& backend, Texture& out) {
    int w = 0, h = 0;
    if (!ReadFramePixels(backend, w, h, out.rgba)) return false;
    out.width = w;
    out.height = h;
    out.version += 1;
    return true;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no pixels to write";
        return false;
    }
    stbi_flip_vertically_on_write(0);
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool SaveScreenshot(Backend& backend, const std::string& path) {
    if (backend.IsHeadless()) {
        Log::Info("screenshot: the " + std::string(backend.Name()) + " backend draws nothing; " + path + " is not written");
        return false;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!ReadFramePixels(backend, w, h, rgba)) {
        Log::Warning("screenshot: no frame has been drawn yet; " + path + " is not written");
        return false;
    }
    std::string error;
    if (!WritePng(path, w, h, rgba, error)) {
        Log::Error("screenshot: " + error);
        return false;
    }
    Log::Info("screenshot: " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    return true;
}

}  // namespace engine
