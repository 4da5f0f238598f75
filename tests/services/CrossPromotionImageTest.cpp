// The picture downloader against the loopback server: caps on bytes and on pixels, the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Engine.h"
#include "engine/render/ScreenCapture.h"
#include "engine/web/WebClient.h"
#include "services/ZvDownloadImage.h"
#include "tests/support/Clips.h"
#include "tests/support/LoopbackServer.h"

namespace fs = std::filesystem;
using Zv::RESULT;

namespace {

// Writes a real PNG of the given size in one flat colour, four bytes per pixel. The sizes are
// widened before multiplying so the product is not computed in int.
std::string Png(const std::string& dir, const std::string& name, int width, int height) {
    const std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 200);
    const std::vector<uint8_t> png = engine::ScreenCapture::EncodePng(width, height, rgba);
    const std::string path = dir + "/" + name;
    testsupport::WriteFile(path, std::string(png.begin(), png.end()));
    return path;
}

// One download in an engine of its own. The folder is set before the routine starts, and frames
// then run until the downloader stops waiting, or 1200 have passed. The file name carries no
// extension; the cached file appears as promo_banner.png.
struct Fetch {
    engine::Engine engine;
    Zv::ZvDownloadImage& image = engine.CreateObject("ImageDownloader").Add<Zv::ZvDownloadImage>();
    Fetch(const std::string& url, const std::string& dir) {
        engine::web::Configure({.caFile = "", .allowLoopbackHttp = true, .connectTimeoutMs = 1000, .totalTimeoutMs = 1500});
        image.folder = dir;
        image.StartRoutine(image.DownLoad(url, "promo_banner", true));
        for (int i = 0; i < 1200 && image.IsWaiting(); ++i) engine.Frame();
    }
};

// Pairs each limit with a picture that breaks only that limit, and checks that a refused one
// leaves neither a final nor a partial file. Refusals take a single attempt, as the same bytes
// would be refused again.
TEST(CrossPromotionImage, CapsBytesAndPixelsAndKeepsOnlyWholePictures) {
    const std::string files = testsupport::LoopbackServer::MakeTempDir("images");
    const std::string small = Png(files, "small.png", 64, 32);
    // One pixel over the 2048 limit on one side, while the picture as a whole stays tiny. The next
    // one sits exactly on the limit and must pass.
    const std::string wide = Png(files, "wide.png", 2049, 1);
    const std::string edge = Png(files, "edge.png", 2048, 2);
    testsupport::WriteFile(files + "/page.html", "<html>moved</html>");
    const std::string big = files + "/big.png";
    // Starts with a valid small picture and adds 4 MiB of zeros, so the total is over the byte cap
    // by the size of that picture.
    testsupport::WriteFile(big, testsupport::ReadFile(small) + std::string(4 * 1024 * 1024, '\0'));
    struct Case {
        const char* name;
        std::string file;
        RESULT result;
        int attempts;
    } cases[] = {
        {"small", small, RESULT::SUCCESS, 1},
        {"2048 px a side", edge, RESULT::SUCCESS, 1},
        {"2049 px wide", wide, RESULT::FAILED, 1},
        {"over 4 MiB", big, RESULT::FAILED, 1},
        {"not a picture", files + "/page.html", RESULT::FAILED, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LoopbackServer server("{\"routes\": [{\"path\": \"/b.png\", \"file\": \"" + c.file + "\"}]}");
        // A new folder for each case, because every case saves under the same name.
        const std::string dir = testsupport::LoopbackServer::MakeTempDir("image-cache");
        {
            // The scope ends this engine and its downloader before the second fetch, which then
            // has only the folder to go by.
            Fetch run(server.Url("/b.png"), dir);
            EXPECT_EQ(run.image.m_result, c.result) << run.image.record().error;
            EXPECT_EQ(run.image.record().attempts, c.attempts);
            EXPECT_EQ(fs::exists(dir + "/promo_banner.png"), c.result == RESULT::SUCCESS);
            EXPECT_FALSE(fs::exists(dir + "/promo_banner.png.part"));
            EXPECT_EQ(run.image.m_texture != nullptr, c.result == RESULT::SUCCESS);
        }
        if (c.result == RESULT::SUCCESS) {
            Fetch again(server.Url("/b.png"), dir);
            EXPECT_TRUE(again.image.IsSuccess());
            EXPECT_TRUE(again.image.record().fromCache);
            // Still the one request from the first fetch, so the second was served from disk.
            EXPECT_EQ(server.AccessLog().size(), 1u);
        }
        fs::remove_all(dir);
    }
    fs::remove_all(files);
}

// Finding the file in the folder is not enough for a cache hit: it must also decode, or it is
// downloaded again and replaced.
TEST(CrossPromotionImage, ACacheFileThatNoLongerDecodesIsFetchedAgain) {
    const std::string files = testsupport::LoopbackServer::MakeTempDir("images");
    const std::string small = Png(files, "small.png", 16, 16);
    testsupport::LoopbackServer server("{\"routes\": [{\"path\": \"/b.png\", \"file\": \"" + small + "\"}]}");
    const std::string dir = testsupport::LoopbackServer::MakeTempDir("image-cache");
    // Twenty bytes cover the 8-byte PNG signature and the header chunk only as far as the width,
    // so the file looks like a PNG at its start but cannot be decoded.
    testsupport::WriteFile(dir + "/promo_banner.png", testsupport::ReadFile(small).substr(0, 20));
    Fetch run(server.Url("/b.png"), dir);
    EXPECT_TRUE(run.image.IsSuccess());
    EXPECT_FALSE(run.image.record().fromCache);
    // The whole picture must have taken the place of the damaged file, so that a later launch can
    // use it.
    EXPECT_EQ(testsupport::ReadFile(dir + "/promo_banner.png"), testsupport::ReadFile(small));
    fs::remove_all(dir);
    fs::remove_all(files);
}

}  // namespace
