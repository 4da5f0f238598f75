/*
 * Turns a screen capture or an existing picture into a request to the platform's share sheet.
 * Capturing and sharing meet only through a file path: one side writes the PNG or records the path
 * in m_failedCaptures, the other polls for the file in WaitAndShare and then sends the request.
 * The first instance to reach OnCreate becomes the shared one and registers the report section and
 * the named actions, which create the service again if it has gone. The figures live in stats(),
 * outside the instance, so they outlast it.
 */
#include "services/ZvNativeShare.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Time.h"
#include "engine/render/ScreenCapture.h"
#include "engine/Report.h"
#include "services/ServiceActions.h"
#include "services/ZvScreenShotHelper.h"

namespace fs = std::filesystem;

namespace {

// A file is complete when it holds at least a PNG signature; captures are renamed into place,
// so a file that exists was written whole.
bool IsCompletePng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    // A missing file or one shorter than 8 bytes fails the read and counts as not ready. sig has
    // no terminator, so the view is given its length.
    return in.read(sig, 8) && std::string_view(sig, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

}  // namespace

ZvNativeShare::Stats& ZvNativeShare::stats() {
    static Stats s;
    return s;
}

void ZvNativeShare::Initialize() {
    if (I) return;
    engine::CreateObject("ZvNativeShare").Add<ZvNativeShare>();
}

namespace {

nlohmann::json ShareReport() {
    nlohmann::json requests = nlohmann::json::array();
    for (const auto& r : ZvNativeShare::stats().requests)
        requests.push_back({{"file", r.file}, {"text", r.text}, {"subject", r.subject}, {"url", r.url},
                            {"mime", r.mime}, {"chooser", r.chooser}, {"title", r.title}});
    return {{"requests", requests},
            {"pending_waits", ZvNativeShare::stats().pendingWaits},
            {"capture_failures", ZvNativeShare::stats().captureFailures}};
}

ZvNativeShare* Service() {
    ZvNativeShare::Initialize();
    return ZvNativeShare::I;
}

void RegisterShareActions() {
    // The returned string is the error text; an empty one means the action was started, not that
    // the share has gone out. The count is checked before args is indexed.
    services::RegisterAction("share_screenshot", [](const std::vector<std::string>& args) -> std::string {
        if (args.size() != 3) return "share_screenshot takes <text> <subject> <url>";
        ZvNativeShare* share = Service();
        if (!share) return "no share service";
        share->ShareScreenshotWithText(args[0], args[1], args[2]);
        return "";
    });
    services::RegisterAction("screenshot", [](const std::vector<std::string>&) -> std::string {
        ZvNativeShare* share = Service();
        if (!share) return "no share service";
        share->Screenshot();
        return "";
    });
    services::RegisterAction("clear_screenshots", [](const std::vector<std::string>&) -> std::string {
        ZvNativeShare* share = Service();
        if (!share) return "no share service";
        share->ClearSavedScreenShots();
        return "";
    });
}

}  // namespace

// The first instance wins. A later one destroys its own object and registers nothing, so the
// report section and the actions are not set up a second time beside a living service.
void ZvNativeShare::OnCreate() {
    if (!I) {
        I = this;
        engine::KeepAcrossScenes(sceneObject());
        engine::Report::SetSection("services.share", ShareReport);
        RegisterShareActions();
    } else if (I != this) {
        engine::Destroy(sceneObject());
    }
}

void ZvNativeShare::OnDestroyed() {
    // A duplicate dropped by OnCreate passes through here too; without the test it would clear the
    // pointer to the instance that stays.
    if (I == this) I = nullptr;
}

float ZvNativeShare::width() const { return static_cast<float>(engine::Engine::Current().backend().ScreenWidth()); }
float ZvNativeShare::height() const { return static_cast<float>(engine::Engine::Current().backend().ScreenHeight()); }

std::string ZvNativeShare::DateStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A stamp such as 05-03-2024_14:07:09 takes 19 characters and a terminator, so it fits.
    char buf[32];
    std::strftime(buf, sizeof buf, "%d-%m-%Y_%H:%M:%S", &local);
    return buf;
}

std::string ZvNativeShare::DatedPath(const std::string& suffix) {
    const std::string folder = engine::App::DataFolder();
    const std::string stamp = DateStamp();
    std::string path = folder + "/" + stamp + suffix;
    // The stamp is read once, so the counter runs against one fixed second. With the suffix
    // "_screenshot.png", a second capture at 14:07:09 gets 05-03-2024_14:07:09-2_screenshot.png.
    for (int n = 2; fs::exists(path); ++n) path = folder + "/" + stamp + "-" + std::to_string(n) + suffix;
    return path;
}

bool ZvNativeShare::IsOwnPictureName(const std::string& fileName) {
    // Must follow the names DatedPath builds, including the optional "-2" counter; if the two
    // drift apart, ClearSavedScreenShots leaves the dated pictures behind. A name such as
    // holiday.png does not match and is kept.
    static const std::regex dated(R"(\d\d-\d\d-\d{4}_\d\d:\d\d:\d\d(-\d+)?_.+\.png)");
    return fileName == ScreenshotName || fileName == ZvScreenShotHelper::kMarkedName || std::regex_match(fileName, dated);
}

bool ZvNativeShare::CaptureScreen(engine::Texture& out) {
    int w = 0, h = 0;
    if (!engine::ScreenCapture::ReadPixels(w, h, out.rgba)) {
        ++stats().captureFailures;
        engine::Log::Warning("screenshot: the " + std::string(engine::Engine::Current().backend().Name()) +
                             " backend draws nothing; no picture is taken");
        return false;
    }
    // The size is set only once the pixels are there, so after a false return the contents of out
    // must not be used.
    out.width = w;
    out.height = h;
    out.version += 1;
    return true;
}

void ZvNativeShare::ShareScreenshotWithText(const std::string& text, const std::string& subject, const std::string& url) {
    const std::string path = ZvScreenShotHelper::GetScreenShotPath();
    std::error_code ec;
    fs::remove(path, ec);  // so the wait below cannot share an old picture
    // The capture only runs at the end of the frame, so the wait normally starts before the file
    // exists. Both routines get the same path, which is also the key for reporting a failure.
    StartRoutine(CaptureToFile(path));
    StartRoutine(DelayedShareImage(path, text, subject, url));
}

void ZvNativeShare::ShareScreenshotWithText(const std::string& text, const std::string& subject, const std::string& url,
                                            engine::ui::UIRect* TL, engine::ui::UIRect* TR, engine::ui::UIRect* BL,
                                            engine::ui::UIRect* BR) {
    // The capture and the write happen inside this call. On failure the helper records the path in
    // m_failedCaptures of the shared instance, so the wait started next gives up on its first
    // check.
    const std::string path = ZvScreenShotHelper::TakeScreenshotStatic(TL, TR, BL, BR);
    StartRoutine(DelayedShareImage(path, text, subject, url));
}

void ZvNativeShare::ShareScreenshotWithText(const std::string& screenShotPath, const std::string& text, const std::string& subject,
                                            const std::string& url, int) {
    // Nothing is deleted here, unlike in the whole-screen overload: a complete picture already at
    // that path is shared at the first check.
    StartRoutine(DelayedShareImage(screenShotPath, text, subject, url));
}

// The path is taken by value because the routine outlives the call that started it. Both ways to
// fail, no pixels and no written file, record the path for WaitAndShare.
engine::Routine ZvNativeShare::CaptureToFile(std::string path) {
    co_await engine::Wait::EndOfFrame();
    engine::Texture picture;
    std::string error;
    if (!CaptureScreen(picture)) {
        m_failedCaptures.push_back(path);
    } else if (!engine::ScreenCapture::WritePng(path, picture.width, picture.height, picture.rgba, error)) {
        engine::Log::Error("screenshot: " + error);
        m_failedCaptures.push_back(path);
    }
}

void ZvNativeShare::Screenshot() { StartRoutine(CaptureDated()); }

engine::Routine ZvNativeShare::CaptureDated() {
    co_await engine::Wait::EndOfFrame();
    engine::Texture picture;
    if (CaptureScreen(picture)) SaveScreenshot(picture);
}

void ZvNativeShare::SaveScreenshot(const engine::Texture& image) {
    const std::string path = DatedPath(std::string("_") + ScreenshotName);
    std::string error;
    if (!engine::ScreenCapture::WritePng(path, image.width, image.height, image.rgba, error)) {
        engine::Log::Error("screenshot: " + error);
        return;
    }
    // The file is already written at this point, so the wait finds it on its first check. After a
    // failed write no share is started, and m_failedCaptures needs no entry.
    StartRoutine(DelayedShareImage(path));
}

void ZvNativeShare::ClearSavedScreenShots() {
    std::error_code ec;
    int removed = 0;
    // With an error code passed in, a folder that cannot be opened gives an empty loop and a count
    // of 0 instead of an exception. Directories are skipped even if their name matches.
    for (const auto& entry : fs::directory_iterator(engine::App::DataFolder(), ec)) {
        if (!entry.is_regular_file(ec) || !IsOwnPictureName(entry.path().filename().string())) continue;
        if (fs::remove(entry.path(), ec)) ++removed;
    }
    engine::Log::Info("screenshot: " + std::to_string(removed) + " saved pictures removed");
}

void ZvNativeShare::NativeShareImage(const std::string& screenShotPath, const std::string& text, const std::string& subject,
                                     const std::string& url) {
    engine::ShareSheet::Request r;
    r.text = text;
    r.file = screenShotPath;
    r.url = url;
    r.subject = subject;
    r.mime = "image/png";
    r.chooser = true;
    r.title = kChooserTitle;
    // Only requests the share sheet accepted enter the report.
    if (engine::ShareSheet::Share(r)) stats().requests.push_back(r);
}

// Checks for the file first and for a reported failure second, so a complete picture is shared
// even if a failure is on record for its path. The arguments are values because they must last
// across the waits.
engine::Routine ZvNativeShare::WaitAndShare(std::string path, engine::ShareSheet::Request request) {
    // Counted while waiting, also when the routine is dropped with its object.
    struct Pending {
        Pending() { ++stats().pendingWaits; }
        ~Pending() { --stats().pendingWaits; }
    };
    {
        // The inner block ends the count before the share sheet is called, so pendingWaits covers
        // waiting alone.
        Pending pending;
        const double giveUpAt = engine::Time::RealSeconds() + kWaitSeconds;
        // Real time: a share asked for from the pause page (time scale 0) still goes out.
        while (!IsCompletePng(path)) {
            // Erasing consumes the record, duplicates included, so that an old failure does not
            // end a later wait for the same path. This matters because the undated captures reuse
            // one file name.
            const bool failed = std::erase(m_failedCaptures, path) > 0;
            if (failed || engine::Time::RealSeconds() >= giveUpAt) {
                ++stats().givenUp;
                engine::Log::Warning("screenshot not written: " + path + "; nothing is shared");
                co_return;
            }
            // With a limit of 5 s and a pause of 0.05 s, the file is looked for about 100 times at
            // most.
            co_await engine::Wait::RealSeconds(kCheckSeconds);
        }
    }
    request.file = path;
    // The chooser title marks requests to be rebuilt by NativeShareImage, which fills in the MIME
    // type and the chooser flag. Other requests go out as they were prepared.
    if (request.title == kChooserTitle) {
        NativeShareImage(path, request.text, request.subject, request.url);
    } else if (engine::ShareSheet::Share(request)) {
        stats().requests.push_back(request);
    }
}

// Not a coroutine itself: it prepares the request and returns the WaitAndShare routine, which the
// caller has to start. No title is set, so the MIME type and chooser flag must be filled in here.
engine::Routine ZvNativeShare::DelayedShare(std::string screenShotPath, std::string text) {
    engine::ShareSheet::Request r;
    r.text = std::move(text);
    r.mime = "image/png";
    r.chooser = true;
    return WaitAndShare(std::move(screenShotPath), std::move(r));
}

engine::Routine ZvNativeShare::DelayedShareImage(std::string screenShotPath) {
    return DelayedShareImage(std::move(screenShotPath), "", "", "");
}

engine::Routine ZvNativeShare::DelayedShareImage(std::string screenShotPath, std::string text, std::string subject, std::string url) {
    engine::ShareSheet::Request r;
    r.text = std::move(text);
    r.subject = std::move(subject);
    r.url = std::move(url);
    // This title sends the request through NativeShareImage, which is why the MIME type and
    // chooser flag are not set here.
    r.title = kChooserTitle;
    return WaitAndShare(std::move(screenShotPath), std::move(r));
}
