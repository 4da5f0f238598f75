/*
 * Runs the native share service on a headless engine and checks what it saves, shares and reports.
 * The share tests follow one path: a share starts a wait, engine frames advance it, and once a
 * complete picture is on disk a request appears in the static stats and as a JSON file in the
 * outbox folder. The other tests cover picture names, the single instance, the rectangle set by
 * screen markers and the crop arithmetic.
 */
#include "services/ZvNativeShare.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Time.h"
#include "engine/platform/ShareSheet.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/UI.h"
#include "services/ZvScreenShotHelper.h"

namespace fs = std::filesystem;

namespace {

// SetUp redirects the data folder and the log before the engine exists, and TearDown restores both
// only after the engine is gone, so work done at either end stays in the test's own folder and log
// list.
class ShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("share-test-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_oldFolder = engine::App::DataFolder();
        engine::App::SetDataFolder(m_dir.string());
        engine::Log::SetSink([this](engine::Log::Level, std::string_view line) { m_log.emplace_back(line); });
        m_engine = std::make_unique<engine::Engine>();
        // The stats are reached without an instance and outlive the engine, so counts from an
        // earlier test in this process have to be cleared here.
        ZvNativeShare::stats() = {};
        engine::ShareSheet::ClearRequests();
        ZvNativeShare::Initialize();
        m_engine->Frame();
        ASSERT_NE(ZvNativeShare::I, nullptr);
    }
    void TearDown() override {
        m_engine.reset();
        engine::Log::SetSink({});
        engine::App::SetDataFolder(m_oldFolder);
        fs::remove_all(m_dir);
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : m_log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Writes a valid PNG with every byte at 200, 4 * 2 * 4 = 32 bytes by default. A failed
    // assertion here leaves only this helper, and the calling test goes on.
    void WritePicture(const fs::path& path, int w = 4, int h = 2) {
        std::string error;
        ASSERT_TRUE(engine::ScreenCapture::WritePng(path.string(), w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 200), error)) << error;
    }

    fs::path m_dir;
    std::string m_oldFolder;
    std::unique_ptr<engine::Engine> m_engine;
    std::vector<std::string> m_log;
};

TEST_F(ShareTest, HeadlessCaptureFailsClearlyWritesNothingAndSharesNothing) {
    ZvNativeShare::I->ShareScreenshotWithText("look", "my score", "https://example.org/x");
    m_engine->RunFrames(5);
    EXPECT_FALSE(fs::exists(m_dir / "screenshot.png"));
    EXPECT_EQ(ZvNativeShare::stats().captureFailures, 1);
    EXPECT_EQ(ZvNativeShare::stats().pendingWaits, 0) << "the wait ends with the failed capture";
    EXPECT_TRUE(ZvNativeShare::stats().requests.empty());
    EXPECT_TRUE(Logged("backend draws nothing"));
    EXPECT_TRUE(Logged("screenshot not written"));

    ZvNativeShare::I->Screenshot();
    m_engine->RunFrames(2);
    EXPECT_EQ(ZvNativeShare::stats().captureFailures, 2);
    // is_empty throws on a missing path, so existence is tested first; no outbox and an empty one
    // both mean that nothing was shared.
    EXPECT_TRUE(!fs::exists(m_dir / "share-outbox") || fs::is_empty(m_dir / "share-outbox"));
}

TEST_F(ShareTest, AWaitForAFileThatNeverComesEndsAfterAboutFiveRealSecondsEvenPaused) {
    engine::Time::SetScale(0);  // the pause page
    ZvNativeShare::I->ShareScreenshotWithText((m_dir / "never.png").string(), "t", "s", "u", 0);
    m_engine->Frame();
    EXPECT_EQ(ZvNativeShare::stats().pendingWaits, 1);
    // With the frame above this makes 241 frames, about 4.0 s at 60 frames per second, so the wait
    // is still open. The next 70 bring it to 311, about 5.2 s, past the limit. Game time stands
    // still throughout, so only real time can end the wait.
    m_engine->RunFrames(4 * 60);
    EXPECT_EQ(ZvNativeShare::stats().pendingWaits, 1);
    m_engine->RunFrames(70);
    EXPECT_EQ(ZvNativeShare::stats().pendingWaits, 0);
    EXPECT_TRUE(Logged("screenshot not written"));
    EXPECT_TRUE(ZvNativeShare::stats().requests.empty());
}

TEST_F(ShareTest, ACompleteFileIsSharedOnRealTimeAndLandsInTheOutbox) {
    engine::Time::SetScale(0);
    const fs::path picture = m_dir / "later.png";
    ZvNativeShare::I->ShareScreenshotWithText(picture.string(), "text", "subject", "https://example.org", 0);
    m_engine->RunFrames(5);
    std::ofstream(picture) << "half a file";  // not a picture yet: never shared
    m_engine->RunFrames(5);
    EXPECT_TRUE(ZvNativeShare::stats().requests.empty());
    WritePicture(picture);
    m_engine->RunFrames(5);
    ASSERT_EQ(ZvNativeShare::stats().requests.size(), 1u);
    // Refers into the request list, so it is read only before the second share below adds an
    // entry.
    const auto& r = ZvNativeShare::stats().requests[0];
    EXPECT_EQ(r.file, picture.string());
    EXPECT_EQ(r.text, "text");
    EXPECT_EQ(r.subject, "subject");
    EXPECT_EQ(r.url, "https://example.org");
    EXPECT_EQ(r.mime, "image/png");
    EXPECT_TRUE(r.chooser);
    EXPECT_EQ(r.title, "Select sharing app");

    std::vector<fs::path> outbox;
    for (const auto& e : fs::directory_iterator(m_dir / "share-outbox")) outbox.push_back(e.path());
    ASSERT_EQ(outbox.size(), 1u);
    const auto j = nlohmann::json::parse(std::ifstream(outbox[0]));
    EXPECT_EQ(j["file"], picture.string());
    EXPECT_EQ(j["title"], "Select sharing app");
    EXPECT_EQ(j["chooser"], true);

    // A plain delayed share has no link, no subject and no chooser title.
    ZvNativeShare::I->StartRoutine(ZvNativeShare::I->DelayedShare(picture.string(), "only text"));
    m_engine->Frame();
    ASSERT_EQ(ZvNativeShare::stats().requests.size(), 2u);
    EXPECT_EQ(ZvNativeShare::stats().requests[1].title, "");
    EXPECT_EQ(ZvNativeShare::stats().requests[1].url, "");
}

TEST_F(ShareTest, ClearingRemovesOnlyThePicturesThisServiceWrites) {
    const char* own[] = {"screenshot.png", "sceenshot.png", "07-03-2025_14:05:09_screenshot.png",
                         "07-03-2025_14:05:09-2_screenshot.png"};
    // Two of these come close to an own name: one adds a suffix after a full match, one has a date
    // but no time. The match must therefore cover the whole name, or clearing would delete files
    // the service did not write.
    const char* foreign[] = {"promo-cache-3.png", "holiday.png", "screenshot.png.bak", "07-03-2025_screenshot.png"};
    for (const char* f : own) WritePicture(m_dir / f);
    for (const char* f : foreign) WritePicture(m_dir / f);
    ZvNativeShare::I->ClearSavedScreenShots();
    for (const char* f : own) EXPECT_FALSE(fs::exists(m_dir / f)) << f;
    for (const char* f : foreign) EXPECT_TRUE(fs::exists(m_dir / f)) << f;
}

TEST_F(ShareTest, DatedNamesInOneSecondGetANumber) {
    const std::string first = ZvNativeShare::DatedPath("_screenshot.png");
    WritePicture(first);
    const std::string second = ZvNativeShare::DatedPath("_screenshot.png");
    EXPECT_NE(first, second);
    // Within one second only the number differs (the clock may tick between the two calls).
    if (fs::path(first).filename().string().substr(0, 19) == fs::path(second).filename().string().substr(0, 19)) {
        // A stamp such as 07-03-2025_14:05:09 is 10 + 1 + 8 = 19 characters, so the number begins
        // at index 19.
        EXPECT_EQ(fs::path(second).filename().string().substr(19), "-2_screenshot.png");
    }
    EXPECT_TRUE(ZvNativeShare::IsOwnPictureName(fs::path(first).filename().string()));
    EXPECT_TRUE(ZvNativeShare::IsOwnPictureName(fs::path(second).filename().string()));
}

TEST_F(ShareTest, TheInstanceIsOneAndKept) {
    ZvNativeShare* first = ZvNativeShare::I;
    engine::CreateObject("Another").Add<ZvNativeShare>();
    m_engine->Frame();
    EXPECT_EQ(ZvNativeShare::I, first);
    EXPECT_EQ(engine::FindAll<ZvNativeShare>().size(), 1u);
}

// One case for MarkedRect. The three corners are marker positions with y growing upwards, and the
// fourth follows from them; the expected values are x, y, width and height.
struct MarkedCase {
    const char* what;
    engine::Vector2 tl, tr, bl;
    engine::ui::Rect expected;
};

TEST_F(ShareTest, MarkedRectangleIsClampedToTheScreen) {
    auto& canvasObject = engine::CreateObject("Canvas");
    auto& canvas = canvasObject.Add<engine::ui::Canvas>();
    canvas.referenceSize = {1280, 720};  // the headless screen: one canvas pixel per screen pixel
    auto marker = [&](const char* name) -> engine::ui::UIRect& {
        auto& o = engine::CreateObject(name, &canvasObject.transform());
        auto& r = o.Add<engine::ui::UIRect>();
        r.anchorLow = r.anchorHigh = {0, 0};
        r.size = {0, 0};
        return r;
    };
    auto& tl = marker("TL");
    auto& tr = marker("TR");
    auto& bl = marker("BL");
    // Edges are clamped before the size is taken: x from -50 to 150 becomes 0 to 150, width 150,
    // and 1200 to 1400 becomes 1200 to 1280, width 80. A width of 300.7 drops its fraction.
    // Swapped corners are put in order, and when no area remains the whole screen is returned.
    const MarkedCase cases[] = {
        {"inside, 300.7 wide", {100, 500}, {400.7f, 500}, {100, 200}, {100, 200, 300, 300}},
        {"left of the screen", {-50, 500}, {150, 500}, {-50, 200}, {0, 200, 150, 300}},
        {"beyond the top right", {1200, 800}, {1400, 800}, {1200, 600}, {1200, 600, 80, 120}},
        {"inverted corners", {400, 200}, {100, 200}, {400, 500}, {100, 200, 300, 300}},
        {"entirely off screen", {-500, 500}, {-100, 500}, {-500, 200}, {0, 0, 1280, 720}},
        {"no area", {100, 300}, {100, 300}, {100, 300}, {0, 0, 1280, 720}},
    };
    for (const MarkedCase& c : cases) {
        tl.offset = c.tl;
        tr.offset = c.tr;
        bl.offset = c.bl;
        EXPECT_EQ(ZvScreenShotHelper::MarkedRect(&tl, &tr, &bl, 1280, 720), c.expected) << c.what;
    }
    // A missing marker gives the whole screen too, just like a rectangle without area.
    EXPECT_EQ(ZvScreenShotHelper::MarkedRect(nullptr, &tr, &bl, 1280, 720), (engine::ui::Rect{0, 0, 1280, 720}));
}

TEST(ScreenCaptureTest, CropCountsRowsFromTheBottomAndRefusesOutsideRectangles) {
    // 3 x 2 picture, row 0 at the top; pixel value = 10 * row + column.
    std::vector<uint8_t> rgba;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) rgba.insert(rgba.end(), 4, static_cast<uint8_t>(10 * row + col));
    std::vector<uint8_t> out;
    ASSERT_TRUE(engine::ScreenCapture::Crop(rgba, 3, 2, 1, 0, 2, 1, out));  // bottom row, last two
    EXPECT_EQ(out, (std::vector<uint8_t>{11, 11, 11, 11, 12, 12, 12, 12}));
    // Column 2 plus width 2 ends at 4, beyond the 3 columns. A negative start and a zero width are
    // refused below as well, not clamped as marked rectangles are.
    EXPECT_FALSE(engine::ScreenCapture::Crop(rgba, 3, 2, 2, 0, 2, 1, out));
    EXPECT_FALSE(engine::ScreenCapture::Crop(rgba, 3, 2, -1, 0, 1, 1, out));
    EXPECT_FALSE(engine::ScreenCapture::Crop(rgba, 3, 2, 0, 0, 0, 1, out));
}

}  // namespace
