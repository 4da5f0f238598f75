/*
 * Looks at one screen pixel after each drawn frame and tells the listeners once when it passes the
 * test. OnCreate prepares the pixel buffer and the reader, then starts the routine that does the
 * waiting and ends on success or after maxChecks frames.
 */
#include "services/SplashGoneDetector.h"

#include <cstring>
#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/render/ScreenCapture.h"

namespace Zv {
namespace {

// With a 1280x720 frame, (640, 0) reads row 719, column 640. A point outside the frame returns
// false before anything is copied.
bool ReadScreenPixel(int x, int y, uint8_t* rgba) {
    int width = 0, height = 0;
    std::vector<uint8_t> frame;
    if (!engine::ScreenCapture::ReadPixels(width, height, frame)) return false;
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    // The frame's row 0 is the top; y counts from the bottom.
    std::memcpy(rgba, frame.data() + (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4, 4);
    return true;
}

}  // namespace

void SplashGoneDetector::OnCreate() {
    tex = std::make_shared<engine::Texture>();
    tex->width = tex->height = 1;
    tex->rgba.assign(4, 0);
    // A reader set before creation is kept, which is how a test supplies its own pixels.
    if (!readPixel) readPixel = ReadScreenPixel;
    StartRoutine(WaitForSplashGone());
}

engine::Routine SplashGoneDetector::WaitForSplashGone() {
    while (m_checks < maxChecks) {
        co_await engine::Wait::EndOfFrame();
        ++m_checks;
        engine::Engine* engine = engine::Engine::TryCurrent();
        const int width = engine ? engine->backend().ScreenWidth() : 0;
        if (readPixel && readPixel(width / 2, 0, tex->rgba.data()) && tex->rgba[0] == 255) {
            // Set before the listeners run, so one that reads the flag sees true.
            splashScreenHidden = true;
            for (const auto& listener : onSplashScreenHidden)
                if (listener) listener();
            co_return;
        }
    }
    engine::Log::Warning("splash detector stopped after " + std::to_string(m_checks) + " frames without seeing the splash go");
}

}  // namespace Zv
