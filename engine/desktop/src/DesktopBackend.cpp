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

class DesktopBackend final : public Backend {
public:
    ~DesktopBackend() override;
    bool Open(const DesktopOptions& options, std::string& error);

    const char* Name() const override { return "desktop"; }
    bool IsHeadless() const override { return false; }
    int ScreenWidth() const override { return m_drawableWidth; }
    int ScreenHeight() const override { return m_drawableHeight; }
    bool PollEvents() override;
    double TakeHeldSeconds() override;
    void Render(Engine& engine) override;
    void Present(int targetFrameRate) override;

    bool ReadFramePixels(int& width, int& height, std::vector<uint8_t>& rgba) override {
        return m_renderer && m_renderer->ReadPixels(width, height, rgba);
    }
    gl::Renderer& renderer() { return *m_renderer; }

private:
    bool Handle(const SDL_Event& e);
    void HandleWindow(const SDL_WindowEvent& e);
    void SetInactive(bool inactive);
    void UpdateSizes();
    void ToggleFullscreen();
    Vector2 FromWindowPoint(int x, int y) const;
    int FingerIndex(SDL_FingerID id, bool add);
    void ReleaseFinger(SDL_FingerID id);
    void OpenAccelerometer();
    void Pace(int targetFrameRate);

    DesktopOptions m_options;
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
    if (m_audioInstalled) AudioDevice::Install(nullptr);  // back to the silent device before OpenAL goes
    ShareSheet::SetClipboard(nullptr);
    m_renderer.reset();
    if (m_accelerometer) SDL_SensorClose(m_accelerometer);
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_SENSOR);
}

bool DesktopBackend::Open(const DesktopOptions& options, std::string& error) {
    m_options = options;
    const std::string howToRunText = "run " + options.programName + " in a desktop session, or with --headless";
    const char* howToRun = howToRunText.c_str();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
#if defined(__linux__) && !defined(__ANDROID__)
    // Said before SDL tries Wayland and X11 in turn and they print their own complaints.
    if (!asked && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set); " + std::string(howToRun);
        return false;
    }
#endif
    // Opening the sound device takes as long as a small part of the window's opening and has
    // nothing to do with it: both go at once. Declared before the thread, so that a return
    // on the way joins the thread before the results go.
    std::unique_ptr<AudioDevice> audioDevice;
    std::string audioError;
    std::jthread audioOpening;
    if (options.audio) audioOpening = std::jthread([&] { audioDevice = al::CreateOpenALDevice(audioError); });
    // Without a session bus, D-Bus would start dbus-launch through PATH to make one: the game starts no programs.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: no display (") + SDL_GetError() + "); " + howToRun;
        return false;
    }
    // With no display SDL falls back to drawing off screen; that is only wanted when asked for
    // (tests and benchmarks set SDL_VIDEODRIVER=offscreen).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        error = std::string("cannot open a window: no display (SDL found only its ") + driver + " driver); " + howToRun;
        return false;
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
    m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!m_window) {
        error = std::string("cannot open a window (") + SDL_GetError() + "); " + howToRun;
        return false;
    }
    m_fullscreen = options.fullscreen;
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        error = std::string("cannot make an OpenGL ES 3.0 context (") + SDL_GetError() + "); " + howToRun;
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    PinGlDriver();
    // GLX under Xvfb refuses swap intervals; the pacing sleeps instead.
    m_vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(m_window)), &mode) == 0) m_refreshRate = mode.refresh_rate;
    UpdateSizes();

    m_renderer = std::make_unique<gl::Renderer>();
    std::string reason;
    if (!m_renderer->Init(reason)) {
        error = "cannot draw: " + reason + "; " + howToRun;
        return false;
    }
    OpenAccelerometer();
    // The share stand-in leaves text and link where the user can paste them.
    ShareSheet::SetClipboard([](const std::string& text) { SDL_SetClipboardText(text.c_str()); });
    if (options.audio) {
        audioOpening.join();
        if (audioDevice) {
            AudioDevice::Install(std::move(audioDevice));
            m_audioInstalled = true;
        } else {
            Log::Warning("sound: " + audioError + "; the game runs silent");
        }
    }
    Log::Info(std::string("desktop: ") + SDL_GetCurrentVideoDriver() + ", " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " + std::to_string(m_drawableWidth) + "x" +
              std::to_string(m_drawableHeight) + (m_vsync ? ", vsync" : ""));
    return true;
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

void DesktopBackend::OpenAccelerometer() {
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        m_accelerometer = SDL_SensorOpen(i);
        if (m_accelerometer) {
            Log::Info(std::string("desktop: accelerometer ") + SDL_SensorGetName(m_accelerometer));
            return;
        }
    }
}

void DesktopBackend::Render(Engine& engine) {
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
    m_renderer->Present(m_drawableWidth, m_drawableHeight);
    SDL_GL_SwapWindow(m_window);
    if (!m_shownFirstFrame) {
        m_shownFirstFrame = true;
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
    if (!backend->Open(options, error)) return nullptr;
    return backend;
}

extern "C" __attribute__((visibility("default"))) Backend* pomvander_desktop_backend(const DesktopOptions* options, std::string* error) {
    return CreateDesktopBackend(*options, *error).release();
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
