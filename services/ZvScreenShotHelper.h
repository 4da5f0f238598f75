#pragma once
// Captures the rectangle spanned by four UI corner markers. The rectangle is clamped to the
// screen; one that is empty after clamping (or a missing marker) gives the whole screen.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/UILayout.h"

class ZvScreenShotHelper : public engine::Component {
public:
    static constexpr const char* kMarkedName = "sceenshot.png";

    engine::Ref<engine::ui::UIRect> m_topLeft, m_topRight, m_bottomRight, m_bottomLeft;
    std::string m_screenShotPath;

    /// The data folder + "/screenshot.png".
    static std::string GetScreenShotPath();
    /// Deletes the fixed file, captures the marked rectangle of the last drawn frame now and
    /// writes it there. Returns the path; the file is missing when nothing could be captured.
    static std::string TakeScreenshotStatic(engine::ui::UIRect* TL, engine::ui::UIRect* TR, engine::ui::UIRect* BL,
                                            engine::ui::UIRect* BR);
    /// The marked rectangle in screen pixels (x, y from the bottom-left), clamped to a screen of
    /// that size; the whole screen when a marker is missing or nothing is left.
    static engine::ui::Rect MarkedRect(engine::ui::UIRect* TL, engine::ui::UIRect* TR, engine::ui::UIRect* BL,
                                       int screenWidth, int screenHeight);

    /// The marked rectangle now, PNG-encoded; empty when nothing could be captured.
    std::vector<uint8_t> TakeScreenshot();
    std::string TakeScreenshotAndSave();
    /// At the end of the frame: capture, flash the screen (on real time), write "sceenshot.png".
    engine::Routine TakeScreenshot2();

private:
    static bool CaptureRect(engine::ui::UIRect* TL, engine::ui::UIRect* TR, engine::ui::UIRect* BL, int& w, int& h,
                            std::vector<uint8_t>& rgba);
    engine::Routine Flash();
};
