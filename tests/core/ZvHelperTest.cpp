/*
 * Checks the helper functions for angles, path lengths, array copies and child search, then the
 * store links and the platform marker. The angle and path tests are pure input and output, while
 * the others need a live engine. Link tests read back the list of opened addresses that the
 * headless engine records, and that list and the log sink are global, so StoreLinkTest clears them
 * before and after. The marker test depends on the order in which a component gets its fields and
 * is created.
 */
#include "core/ZvHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/BuildSettings.h"
#include "core/ZvPlatform.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace {

using engine::Vector3;
namespace ZvHelper = Zv::ZvHelper;

struct AngleCase {
    const char* what;
    Vector3 dir, forward;
    float degrees;
};

TEST(ZvHelperTest, GetAngleIsSignedTowardTheRightOfForward) {
    // Angles to the right of forward are negative and those to the left positive, with straight
    // behind reported as +180. Only dir is normalised. A forward of length 2 gives a dot product
    // of 2, which has to be limited to 1 before acos, and a zero dir must give a dot product of 0,
    // hence 90, instead of NaN.
    const AngleCase cases[] = {
        {"straight ahead", {0, 1, 0}, {0, 1, 0}, 0},
        {"right of up", {1, 0, 0}, {0, 1, 0}, -90},
        {"left of up", {-1, 0, 0}, {0, 1, 0}, 90},
        {"behind", {0, -1, 0}, {0, 1, 0}, 180},
        {"diagonal right", {1, 1, 0}, {0, 1, 0}, -45},
        {"direction length does not matter", {0, 7, 0}, {0, 1, 0}, 0},
        {"forward along x", {0, -1, 0}, {1, 0, 0}, -90},
        // forward is taken as given: half length gives acos(0.5) for the same direction.
        {"short forward", {0, 1, 0}, {0, 0.5f, 0}, 60},
        // Rounding puts this dot product at 1.00000012, past the range of acos.
        {"unit dot just above one", {0.37f, 1.43f, 0}, glm::normalize(Vector3(0.37f, 1.43f, 0)), 0},
        {"long forward", {0, 1, 0}, {0, 2, 0}, 0},
        {"no direction", {0, 0, 0}, {0, 1, 0}, 90},
    };
    for (const AngleCase& c : cases) {
        const float angle = ZvHelper::GetAngle(c.dir, c.forward);
        EXPECT_FALSE(std::isnan(angle)) << c.what;
        EXPECT_NEAR(c.degrees, angle, 1e-3f) << c.what;
    }
    // This overload takes two points: (2,2) minus (1,1) is the direction (1,1), the same as the
    // "diagonal right" case.
    EXPECT_NEAR(-45, ZvHelper::GetAngle(Vector3(1, 1, 0), Vector3(2, 2, 0), Vector3(0, 1, 0)), 1e-3f) << "from, to";
}

TEST(ZvHelperTest, PositiveAndNegativeAngles) {
    // Negative angles gain a full turn, -90 + 360 = 270, while zero stays zero.
    EXPECT_EQ(270, ZvHelper::GetPositiveAngle(-90));
    EXPECT_EQ(0, ZvHelper::GetPositiveAngle(0));
    EXPECT_EQ(45, ZvHelper::GetPositiveAngle(45));
    EXPECT_EQ(-90, ZvHelper::GetNegativeAngle(270));
    // 180 is the boundary and stays as it is; just above it a full turn is taken off, 181 - 360 =
    // -179.
    EXPECT_EQ(180, ZvHelper::GetNegativeAngle(180));
    EXPECT_EQ(-179, ZvHelper::GetNegativeAngle(181));
}

TEST(ZvHelperTest, TotalLengthOfAPath) {
    // 5 + 12: sum of the distances between consecutive points.
    EXPECT_FLOAT_EQ(17, ZvHelper::GetTotalLength(std::vector<Vector3>{{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}));
    // Fewer than two points form no segment, so the length is 0.
    EXPECT_EQ(0, ZvHelper::GetTotalLength({}));
    EXPECT_EQ(0, ZvHelper::GetTotalLength(std::vector<Vector3>{{5, 5, 5}}));
}

TEST(ZvHelperTest, GetListCopiesInOrder) {
    // Deliberately unsorted, so a copy that changed the order would fail.
    const int array[] = {3, 1, 2};
    EXPECT_EQ((std::vector<int>{3, 1, 2}), ZvHelper::GetList(array));
}

// Carries no behaviour; it only gives the search a component type to look for.
class Marker : public engine::Component {};

// root
// |- Marker "a" (no marker)
// |  '- Marker "a/deep" named "Target", with a marker
// |- "Target" without a marker
// '- "Target" with a marker, inactive
TEST(ZvHelperTest, FindChildRecursiveGoesDepthFirstAndNeedsTheComponent) {
    engine::Engine e;
    engine::SceneObject& root = engine::CreateObject("Target");
    // The root also has the searched name and component, so a search that included its starting
    // object would return this marker and fail.
    root.Add<Marker>();
    engine::SceneObject& a = engine::CreateObject("a", &root.transform());
    engine::SceneObject& deep = engine::CreateObject("Target", &a.transform());
    Marker& deepMarker = deep.Add<Marker>();
    engine::CreateObject("Target", &root.transform());
    engine::SceneObject& late = engine::CreateObject("Target", &root.transform());
    Marker& lateMarker = late.Add<Marker>();
    late.SetActive(false);

    EXPECT_EQ(&deepMarker, ZvHelper::FindChildRecursive<Marker>(root, "Target")) << "a child's children come before the next child";
    EXPECT_EQ(nullptr, ZvHelper::FindChildRecursive<Marker>(root, "target")) << "names are case-sensitive";
    EXPECT_EQ(nullptr, ZvHelper::FindChildRecursive<Marker>(deep, "Target")) << "the object itself is not searched";

    // No frame runs before the next search, so the object has only been marked for destruction and
    // the search itself must skip it. The next "Target" has no Marker, which leaves the inactive
    // one.
    engine::Destroy(deep);
    EXPECT_EQ(&lateMarker, ZvHelper::FindChildRecursive<Marker>(root, "Target")) << "inactive children count, dying ones not";
}

class StoreLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::App::ClearOpenedURLs();
        // The line is a string_view, so it is copied into a string that outlives the call.
        engine::Log::SetSink([this](engine::Log::Level, std::string_view line) { m_log.emplace_back(line); });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture. Members are destroyed in reverse order, m_log
        // before m_engine, so a sink left in place could write to a dead vector while the engine
        // shuts down.
        engine::Log::SetSink({});
        engine::App::ClearOpenedURLs();
    }

    engine::Engine m_engine;  // headless: links are recorded, not opened
    std::vector<std::string> m_log;
};

TEST_F(StoreLinkTest, LinksGoToTheStoreAndTheSocialPage) {
    const Zv::BuildSettings& links = Zv::BuildSettings::Get();
    const std::string app = links.storeHost + "/store/apps/details?id=" + links.packageId;
    EXPECT_EQ(app, ZvHelper::GetAppLink());

    ZvHelper::RateUs(false);
    EXPECT_TRUE(engine::App::OpenedURLs().empty()) << "rating without force opens nothing";
    ZvHelper::RateUs(true);
    ZvHelper::MoreGames();
    ZvHelper::LikeSocialPage();
    ZvHelper::Invite();
    // The comparison covers order and count: one address each from RateUs(true), MoreGames() and
    // LikeSocialPage(), and none from Invite().
    EXPECT_EQ(engine::App::OpenedURLs(),
              (std::vector<std::string>{app, links.storeHost + "/store/apps/dev?id=" + links.developerId, links.socialPage}));
}

TEST_F(StoreLinkTest, OnlyPlainWebAndStoreLinksAreOpened) {
    // The scheme is matched without regard to case, yet the address is recorded exactly as given,
    // as the comparison further down requires.
    const char* accepted[] = {"https://example.com/a?b=c", "http://example.com", "HTTPS://Example.com/x",
                              "market://details?id=com.example.game"};
    for (const char* url : accepted) EXPECT_TRUE(engine::App::OpenURL(url)) << url;

    // Covers other schemes, a missing host or scheme, whitespace, control characters, bytes
    // outside ASCII and the empty string.
    const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "--help", "ftp://example.com",
                             "https://", "https://example.com/a b", "https://example.com/\n--x",
                             "https://example.com/\x7f", "https://exampl\xc3\xa9.com", "example.com", ""};
    for (const char* url : refused) EXPECT_FALSE(engine::App::OpenURL(url)) << url;
    EXPECT_FALSE(engine::App::OpenURL("https://example.com/" + std::string(3000, 'a'))) << "too long";

    EXPECT_EQ(engine::App::OpenedURLs(), std::vector<std::string>(std::begin(accepted), std::end(accepted)));
    for (const std::string& line : m_log) EXPECT_EQ(std::string::npos, line.find("passwd")) << "refused addresses stay out of the log";
}

TEST(ZvPlatformTest, ObjectsMeantForIosSwitchOffAtCreation) {
    engine::Engine e;
    const std::pair<ZvPlatform::OS, bool> cases[] = {
        {ZvPlatform::OS::Invalid, true}, {ZvPlatform::OS::Android, true}, {ZvPlatform::OS::iOS, false}};
    for (const auto& [os, active] : cases) {
        engine::SceneObject* object = nullptr;
        {
            // The scope has to close before IsActive() is checked. Creation waits for it, so the
            // component sees m_osType even though the field is set after Add().
            engine::Engine::ConstructionScope scope(e);  // fields first, then creation, as a scene builder does
            object = &engine::CreateObject("Marked");
            object->Add<ZvPlatform>().m_osType = os;
        }
        EXPECT_EQ(active, object->IsActive()) << static_cast<int>(os);
    }
}

}  // namespace
