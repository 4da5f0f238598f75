#pragma once
// The share service: captures the screen (or a marked part of it) into a PNG in the data folder
// and hands the file, a text, a subject and a link to the platform's share sheet.
//
// One instance per process, kept across scene loads. Captures are written at the end of the
// frame through a temporary file, and a share waits (real time, at most kWaitSeconds) for the
// complete file; a capture that cannot happen (a backend that draws nothing) is logged, counted
// and shares nothing.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/platform/ShareSheet.h"
#include "engine/render/Mesh.h"

namespace engine::ui {
class UIRect;
}

class ZvNativeShare : public engine::Component {
public:
    static inline ZvNativeShare* I = nullptr;
    static constexpr const char* ScreenshotName = "screenshot.png";
    static constexpr const char* kChooserTitle = "Select sharing app";
    /// Real seconds a share waits for its file before it gives up.
    static constexpr float kWaitSeconds = 5.0f;
    static constexpr float kCheckSeconds = 0.05f;

    /// Creates the instance on its own object "ZvNativeShare" when there is none.
    static void Initialize();

    void ShareScreenshotWithText(const std::string& text, const std::string& subject, const std::string& url);
    /// Shares the rectangle the markers span (the whole screen when one is missing).
    void ShareScreenshotWithText(const std::string& text, const std::string& subject, const std::string& url,
                                 engine::ui::UIRect* TL, engine::ui::UIRect* TR, engine::ui::UIRect* BL, engine::ui::UIRect* BR);
    /// Shares a file that exists or is about to be written.
    void ShareScreenshotWithText(const std::string& screenShotPath, const std::string& text, const std::string& subject,
                                 const std::string& url, int /*existing*/);
    /// Captures the whole screen at the end of the frame to a dated file and shares it without texts.
    void Screenshot();
    /// Writes the picture to a dated file and shares it without texts.
    void SaveScreenshot(const engine::Texture& image);
    /// Deletes the pictures this service writes (fixed, dated and marked names) from the data
    /// folder, and nothing else there.
    void ClearSavedScreenShots();
    void NativeShareImage(const std::string& screenShotPath, const std::string& text, const std::string& subject,
                          const std::string& url);

    engine::Routine DelayedShare(std::string screenShotPath, std::string text);
    engine::Routine DelayedShareImage(std::string screenShotPath);
    engine::Routine DelayedShareImage(std::string screenShotPath, std::string text, std::string subject, std::string url);

    float width() const;
    float height() const;
    /// The store review request: nothing to ask on this platform.
    static bool RequestReview() { return false; }

    // Figures of this process, for the run report.
    struct Stats {
        std::vector<engine::ShareSheet::Request> requests;
        int pendingWaits = 0;
        int captureFailures = 0;
        int givenUp = 0;
    };
    static Stats& stats();
    /// "dd-MM-yyyy_HH:mm:ss" of the local time now.
    static std::string DateStamp();
    /// A dated file name in the data folder ending in `suffix` that does not exist yet ("-2",
    /// "-3" ... when several captures fall in one second).
    static std::string DatedPath(const std::string& suffix);
    /// Whether a data-folder file name is one of the pictures this service (or its helpers) writes.
    static bool IsOwnPictureName(const std::string& fileName);
    /// The whole screen at the end of a frame; false (logged, counted) when nothing is drawn.
    static bool CaptureScreen(engine::Texture& out);

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    engine::Routine CaptureToFile(std::string path);
    engine::Routine WaitAndShare(std::string path, engine::ShareSheet::Request request);
    engine::Routine CaptureDated();

    friend class ZvScreenShotHelper;
    // Paths whose capture failed, so their waits end at once instead of after the time-out.
    std::vector<std::string> m_failedCaptures;
};
