#pragma once
// The desktop backend: an SDL2 window with an OpenGL ES 3 context, input from mouse, touch,
// keyboard and the accelerometer, OpenAL sound, and frame pacing.
//
// Implements: resizable, high-DPI window with the title it is given; F11 and Alt+Enter toggle fullscreen;
// Escape and the Android back key are the back key; touches from SDL finger events; the
// accelerometer from an SDL sensor when there is one (else zero); pacing at the target frame
// rate, on vsync when the driver offers it; while the window is minimised or loses focus the
// frame loop waits, sound pauses and the application pause notification says so.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/render/Mesh.h"

namespace engine {

struct DesktopOptions {
    std::string title = "Untitled";      ///< the window's title
    std::string programName = "program";  ///< named in the line said when there is no display
    int width = 1280, height = 720;  ///< window size in screen points
    bool fullscreen = false;
    bool vsync = true;
    /// Minimised or unfocused: hold the frame loop and sound until the window comes back.
    bool pauseWhenInactive = true;
    /// No visible window (tests and benchmarks); everything else works as usual.
    bool hidden = false;
    /// Open an OpenAL device; without one (or when it fails) sound is silent but keeps time.
    bool audio = true;
    /// A first frame of UI alone skips the frame target and goes straight into the window, as a
    /// launch wants; that frame cannot be read back once shown.
    bool firstFrameStraightToWindow = false;
    /// The driver's linked programs are kept here between runs, so a later start need not
    /// compile them; empty: compiled every run.
    std::string programFolder;
};

/// Opens the window. Null with a one-line `error` when there is no display or no usable GL.
std::unique_ptr<Backend> CreateDesktopBackend(const DesktopOptions& options, std::string& error);

/// Starts opening the window on a thread of its own and returns at once, so that the first
/// frame's logic runs meanwhile: its first Render waits for the window. Null with `error` only
/// for what shows at once (no display at all); a later failure is the backend's Failure().
/// Sound is installed at the first PollEvents and starts with the first picture.
std::unique_ptr<Backend> StartDesktopBackend(const DesktopOptions& options, std::string& error);

/// StartDesktopBackend from the desktop module (libpomvander_desktop.so), for programs that load
/// the backend only when they open a window: the module's one entry point, and its type. The
/// caller owns the backend it returns.
inline constexpr const char* kDesktopEntry = "pomvander_desktop_backend";
using DesktopEntry = Backend* (*)(const DesktopOptions* options, std::string* error);

/// Writes the last drawn frame as a PNG file (the --screenshot option). A backend that draws
/// nothing logs that and returns false, as does a file that cannot be written.
bool SaveScreenshot(Backend& backend, const std::string& path);

/// The last drawn frame, RGBA with row 0 at the top; false on a backend that draws nothing.
bool ReadFramePixels(Backend& backend, int& width, int& height, std::vector<uint8_t>& rgba);

/// The last drawn frame into a texture (an end-of-frame routine sees this frame's image). The
/// texture's version is bumped so that drawing it uploads the new pixels. False when headless.
bool CaptureScreen(Backend& backend, Texture& out);

/// Writes RGBA pixels (row 0 at the top) as PNG; false with a reason when it cannot.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);

}  // namespace engine
