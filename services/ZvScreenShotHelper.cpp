/*
 * Cuts the rectangle between UI corner markers out of the current frame and returns it as PNG
 * bytes or writes it to a file. Every capture goes through CaptureRect, which reads the whole
 * screen, asks MarkedRect for the area and crops. TakeScreenshotStatic works at once and tells the
 * share service about failures, so that a waiting share can stop early. TakeScreenshot2 is a
 * routine that waits for the end of the frame and adds a visible flash.
 */
#include "services/ZvScreenShotHelper.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/UIPlacement.h"
#include "services/ZvNativeShare.h"

using engine::ui::Rect;
using engine::ui::UIRect;

std::string ZvScreenShotHelper::GetScreenShotPath() { return engine::App::DataFolder() + "/" + ZvNativeShare::ScreenshotName; }

// Three corners fix the rectangle: top-left and top-right give the width, top-left and bottom-left
// the height.
Rect ZvScreenShotHelper::MarkedRect(UIRect* TL, UIRect* TR, UIRect* BL, int screenWidth, int screenHeight) {
    const Rect whole{0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    if (!TL || !TR || !BL) {
        engine::Log::Info("screenshot: a corner marker is missing; the whole screen is taken");
        return whole;
    }
    const engine::Vector2 tl = engine::ui::ScreenPosition(*TL), tr = engine::ui::ScreenPosition(*TR),
                          bl = engine::ui::ScreenPosition(*BL);
    // Markers placed in any order span the same rectangle; the part off the screen is cut away.
    const float x0 = std::min(tl.x, tr.x), y0 = std::min(bl.y, tl.y);
    // For tl (100.4, 900), tr (600.9, 900) and bl (100.4, 300.2) on a 1080 x 1920 screen, x1 is
    // 600.4 and y1 is 899.2. The result is left 100, bottom 300, width 500, height 599.
    const float x1 = x0 + std::floor(std::abs(tl.x - tr.x)), y1 = y0 + std::floor(std::abs(tl.y - bl.y));
    const float left = std::floor(std::clamp(x0, 0.0f, whole.width)), bottom = std::floor(std::clamp(y0, 0.0f, whole.height));
    // Both edges are clamped before subtracting, so left + w cannot pass the screen's width.
    // Markers at x -50 and 200 give left 0 and width 200; markers wholly to the right give width
    // 0.
    const float w = std::floor(std::clamp(x1, 0.0f, whole.width) - left);
    const float h = std::floor(std::clamp(y1, 0.0f, whole.height) - bottom);
    // Written as a negation so that a NaN size also falls back to the whole screen.
    if (!(w >= 1 && h >= 1)) {
        engine::Log::Info("screenshot: the marked rectangle is empty on the screen; the whole screen is taken");
        return whole;
    }
    return {left, bottom, w, h};
}

bool ZvScreenShotHelper::CaptureRect(UIRect* TL, UIRect* TR, UIRect* BL, int& w, int& h, std::vector<uint8_t>& rgba) {
    engine::Texture frame;
    if (!ZvNativeShare::CaptureScreen(frame)) return false;
    // Measured against the size of the captured frame, so the rectangle fits the pixels that Crop
    // reads. If the capture fails, w and h keep the caller's values.
    const Rect r = MarkedRect(TL, TR, BL, frame.width, frame.height);
    w = static_cast<int>(r.width);
    h = static_cast<int>(r.height);
    return engine::ScreenCapture::Crop(frame.rgba, frame.width, frame.height, static_cast<int>(r.x), static_cast<int>(r.y), w, h,
                                       rgba);
}

std::string ZvScreenShotHelper::TakeScreenshotStatic(UIRect* TL, UIRect* TR, UIRect* BL, UIRect* /*BR*/) {
    const std::string path = GetScreenShotPath();
    std::error_code ec;
    // Removed before capturing, so a failure leaves no older picture that a share could mistake
    // for this one.
    std::filesystem::remove(path, ec);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    if (!CaptureRect(TL, TR, BL, w, h, rgba)) {
        // Lets WaitAndShare stop at its next check instead of waiting out its time limit. Without
        // a service there is no list to add to.
        if (ZvNativeShare::I) ZvNativeShare::I->m_failedCaptures.push_back(path);
    } else if (!engine::ScreenCapture::WritePng(path, w, h, rgba, error)) {
        engine::Log::Error("screenshot: " + error);
        if (ZvNativeShare::I) ZvNativeShare::I->m_failedCaptures.push_back(path);
    }
    return path;
}

std::vector<uint8_t> ZvScreenShotHelper::TakeScreenshot() {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba, png;
    if (!CaptureRect(m_topLeft.Get(), m_topRight.Get(), m_bottomLeft.Get(), w, h, rgba)) return png;
    png = engine::ScreenCapture::EncodePng(w, h, rgba);
    return png;
}

std::string ZvScreenShotHelper::TakeScreenshotAndSave() {
    return TakeScreenshotStatic(m_topLeft.Get(), m_topRight.Get(), m_bottomLeft.Get(), m_bottomRight.Get());
}

engine::Routine ZvScreenShotHelper::TakeScreenshot2() {
    co_await engine::Wait::EndOfFrame();
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!CaptureRect(m_topLeft.Get(), m_topRight.Get(), m_bottomLeft.Get(), w, h, rgba)) co_return;
    // Started after the pixels are read, so the black overlay is not in the picture. A failed
    // capture returns above and does not flash.
    StartRoutine(Flash());
    // Set before the write, so the field names the intended file even when writing fails.
    m_screenShotPath = (std::filesystem::path(engine::App::DataFolder()) / kMarkedName).string();
    std::string error;
    if (!engine::ScreenCapture::WritePng(m_screenShotPath, w, h, rgba, error)) {
        engine::Log::Error("screenshot: " + error);
        co_return;
    }
    engine::Log::Info(m_screenShotPath);
}

engine::Routine ZvScreenShotHelper::Flash() {
    // The fader's look (full black fading out at 2.5 x 0.15 per second), on real time so that a
    // capture from the pause page (time scale 0) does not leave the screen black.
    static engine::TexturePtr black = [] {
        auto t = std::make_shared<engine::Texture>();
        t->name = "flash";
        t->width = t->height = 1;
        t->rgba = {0, 0, 0, 255};
        return t;
    }();
    constexpr float kFadePerSecond = 2.5f * 0.15f;
    // Alpha drops by 0.375 per second, so going from 1 to 0.001 takes about 2.7 s whatever the
    // frame rate. The texture has to be drawn again on each frame.
    for (float alpha = 1; alpha > 0.001f; alpha -= kFadePerSecond * engine::Time::RealDelta()) {
        engine::Immediate::DrawFullScreenTexture(black, engine::Color{1, 1, 1, alpha}, -1000);
        co_await engine::Wait::NextFrame();
    }
}
