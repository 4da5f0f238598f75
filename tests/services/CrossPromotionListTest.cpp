/*
 * Checks the cross-promotion list and the download rules without making a request. The list tests
 * feed text or hand-made apps to a ZvCrossPromotionHandler and read back its m_tempList, m_apps
 * and skipped entries. The download tests fill in a web Response by hand and ask the download
 * helpers whether to retry it or accept it. The installed-app set belongs to the engine's static
 * App, so the Handler fixture empties it when a test ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/Platform.h"
#include "services/DownloadSupport.h"
#include "services/ZvCrossPromotionHandler.h"

using namespace Zv;

namespace {

// A handler on a plain object, so the list logic runs without its first-frame download.
struct Handler {
    // Must stay above h: members are built in declaration order, and the engine has to exist
    // before CreateObject runs.
    engine::Engine engine;
    ZvCrossPromotionHandler& h = engine::CreateObject("CrossPromotion").Add<ZvCrossPromotionHandler>();
    ~Handler() { engine::App::SetInstalledApps({}); }
    void AddApps(std::initializer_list<const char*> bundles) {
        // The bundle ID doubles as the name, so a test can tell apps apart by either field.
        for (const char* b : bundles) h.m_apps.push_back(AppInfo{.m_name = b, .m_bundleID = b, .m_videoPath = "", .m_installed = false});
    }
};

TEST(CrossPromotionList, KeepsReadableSafeEntriesInOrder) {
    Handler f;
    f.h.GetAppList(
        "AppList\n{\n"
        "  APP \"Melonaut\" com.vennor.melonaut 2\n"
        "  APP Pomvander com.vennor.pomvander 1\n"
        "  APP Kiwiquest com.vennor.kiwi notanumber\n"
        "  APP \"../../../tmp/x\" com.vennor.x 1\n"
        "  APP \"a b\" com.vennor.ab 1\n"
        "  APP Hashy \"com.vennor.h#x\" 1\n"
        "  APP Query com.vennor.q?x=1 1\n"
        "  OTHER Zed com.vennor.zed 1\n"
        "  Nested\n  {\n    APP Deep com.vennor.deep 1\n  }\n"
        "  APP Figgle com.vennor.figgle 12\n"
        "}\n");
    // Of ten entries three are kept: Melonaut, Pomvander and Figgle. OTHER and the APP inside the
    // Nested block are neither kept nor reported as skipped.
    ASSERT_EQ(f.h.m_tempList.size(), 3u);
    EXPECT_EQ(f.h.m_tempList[0].appName, "Melonaut");
    EXPECT_EQ(f.h.m_tempList[0].version, 2);
    EXPECT_EQ(f.h.m_tempList[1].appName, "Pomvander");
    EXPECT_EQ(f.h.m_tempList[2].bundleID, "com.vennor.figgle");
    EXPECT_EQ(f.h.m_tempList[2].version, 12);
    // Skips are recorded in list order: Kiwiquest comes first because its version is not a number,
    // then the four names with a path, a space, # or ?. The ASSERT guards the indexing below.
    ASSERT_EQ(f.h.skippedEntries().size(), 5u);
    EXPECT_EQ(f.h.skippedEntries()[0].reason, "unreadable");
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(f.h.skippedEntries()[i].reason, "unsafe name");
}

TEST(CrossPromotionList, GarbageGivesAnEmptyList) {
    Handler f;
    f.h.GetAppList("<html><body>Not found</body></html>");
    EXPECT_TRUE(f.h.m_tempList.empty());
    EXPECT_FALSE(f.h.IsAvailable());
}

TEST(CrossPromotionList, GetAppWrapsAnyCounter) {
    Handler f;
    // An empty list answers null instead of dividing by a size of zero.
    EXPECT_EQ(f.h.GetApp(0), nullptr);
    f.AddApps({"a.one", "a.two", "a.three"});
    // With three apps, 7 wraps to index 1 and 3 wraps to index 0.
    EXPECT_EQ(f.h.GetApp(7)->m_bundleID, "a.two");
    EXPECT_EQ(f.h.GetApp(3)->m_bundleID, "a.one");
    // Negative counters still land inside the list.
    for (int counter : {-1, -2, -3, -2147483647 - 1}) ASSERT_NE(f.h.GetApp(counter), nullptr) << counter;
}

TEST(CrossPromotionList, InstalledAnswersAreAskedOnceTrueAndKept) {
    Handler f;
    // With no apps the answer is true, so callers must not read it as proof that a list exists.
    EXPECT_TRUE(f.h.IsAllAppInstalled());
    f.AddApps({"a.one", "a.two"});
    engine::App::SetInstalledApps({"a.one"});
    EXPECT_FALSE(f.h.IsAllAppInstalled());
    // The question also stores its answer in m_installed, app by app.
    EXPECT_TRUE(f.h.m_apps[0].m_installed);
    EXPECT_FALSE(f.h.m_apps[1].m_installed);
    engine::App::SetInstalledApps({"a.one", "a.two"});
    EXPECT_TRUE(f.h.IsAllAppInstalled());
    engine::App::SetInstalledApps({});
    EXPECT_TRUE(f.h.m_apps[1].IsAppInstalled());  // once true, never asked again
}

TEST(CrossPromotionList, AddressesAreBuiltAsTheHostExpects) {
    Handler f;
    f.h.fileHost = "https://files.example";
    EXPECT_EQ(f.h.URL(), "https://files.example/site/vennorstorage/applist_android_video.txt?attredirects=0&d=1");
    EXPECT_EQ(f.h.URL_ROOT("Melonaut"), "https://files.example/site/vennorstorage/Melonaut.mp4?attredirects=0&d=1");
    EXPECT_EQ(download::EscapeURLPart("a b?c#d/e"), "a%20b%3Fc%23d%2Fe");
    const std::string link = ZvCrossPromotionHandler::GetStoreLink("com.vennor.kiwi");
    // Compares just the tail, leaving the store's host open.
    EXPECT_NE(link.find("/store/apps/details?id=com.vennor.kiwi"), std::string::npos);
}

TEST(Downloads, RetriesOnlyWhatMayPass) {
    // Status 0 means no HTTP answer came, so the error text decides. The two 200 rows differ the
    // same way: a cut-off body may arrive whole next time, an oversized one will not shrink.
    struct Case {
        int status;
        const char* error;
        bool retry;
    } cases[] = {
        {0, "timeout", true},         {0, "connection refused", true}, {0, "refused: not https", false},
        {500, "HTTP 500", true},      {503, "HTTP 503", true},         {408, "HTTP 408", true},
        {429, "HTTP 429", true},      {404, "HTTP 404", false},        {403, "HTTP 403", false},
        {200, "truncated", true},     {200, "too large", false},
    };
    for (const Case& c : cases) {
        engine::web::Response r;
        r.status = c.status;
        r.error = c.error;
        EXPECT_EQ(download::IsWorthRetrying(r), c.retry) << c.status << " " << c.error;
    }
    EXPECT_FLOAT_EQ(download::BackoffSeconds(1), 0.5f);
    EXPECT_FLOAT_EQ(download::BackoffSeconds(4), 4.f);
}

TEST(Downloads, OnlyAWhole200IsTaken) {
    engine::web::Response r;
    r.ok = true;
    r.status = 200;
    r.bytes = 10;
    r.contentLength = 10;
    std::string error;
    EXPECT_TRUE(download::IsWhole(r, error));
    // A length of -1 means the server announced none, so there is nothing to compare the 10 bytes
    // with.
    r.contentLength = -1;
    EXPECT_TRUE(download::IsWhole(r, error));
    r.contentLength = 20;
    EXPECT_FALSE(download::IsWhole(r, error));
    EXPECT_EQ(error, "truncated");
    // Back to an unknown length, so that the status 204 alone causes the refusal.
    r.contentLength = -1;
    r.status = 204;
    EXPECT_FALSE(download::IsWhole(r, error));
    r.ok = false;
    r.status = 404;
    r.error = "HTTP 404";
    EXPECT_FALSE(download::IsWhole(r, error));
    EXPECT_EQ(error, "HTTP 404");
}

}  // namespace
