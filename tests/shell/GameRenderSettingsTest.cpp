/*
 * Checks that the colours and fog distances held by one settings object reach the global
 * atmosphere and the shared shader colour, and that both go back when the object ends. The static
 * setters change the live instance, and a frame then carries the values on, so the tests run a
 * frame before they read. The atmosphere is shared by the whole process, so the fixture puts it
 * back to defaults around each test.
 */
#include "shell/GameRenderSettings.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Report.h"

namespace {

const engine::Color kRed{1, 0, 0, 1};
const engine::Color kBlue{0, 0, 1, 1};

class RenderSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the settings exist, since the second test expects the fog from before
        // them to be the default one.
        engine::Atmosphere::Get() = engine::Atmosphere{};
        auto& object = engine::CreateObject("GameRenderSettings");
        settings = &object.Add<GameRenderSettings>();
        settings->m_ambientColor = kBlue;  // scene-set before creation would be copied; set here and re-copied
        settings->m_ambientColorOrg = kBlue;
        handle = engine::Ref<engine::SceneObject>(&object);
        engine.Frame();
    }
    void TearDown() override { engine::Atmosphere::Get() = engine::Atmosphere{}; }
    engine::Engine engine;
    GameRenderSettings* settings = nullptr;
    engine::Ref<engine::SceneObject> handle;
};

TEST_F(RenderSettings, FieldsReachTheFogEveryFrameAndResetRestoresThem) {
    // A reference, not a copy, so the later reads through it see what each frame wrote.
    const engine::Atmosphere& a = engine::Atmosphere::Get();
    EXPECT_TRUE(a.fog);
    EXPECT_EQ(a.fogStartDistance, 4);
    EXPECT_EQ(a.fogEndDistance, 15);
    EXPECT_EQ(engine::Shader::SharedColor("_AmbientColor"), kBlue);
    GameRenderSettings::SetValue(6, 20, kRed);
    engine.Frame();
    EXPECT_EQ(a.fogStartDistance, 6);
    EXPECT_EQ(a.fogEndDistance, 20);
    EXPECT_EQ(a.fogColor, kRed);
    // With false the distance returns from 6 to 4 and the fog colour to white, while the ambient
    // colour is left out.
    GameRenderSettings::ResetValue(false);
    engine.Frame();
    EXPECT_EQ(a.fogStartDistance, 4);
    EXPECT_EQ(a.fogColor, engine::Color::White());
    // The target ambient colour reaches the shaders only through ResetValue(true).
    GameRenderSettings::SetAmbientColor(kRed);
    engine.Frame();
    EXPECT_EQ(engine::Shader::SharedColor("_AmbientColor"), kBlue);
    const nlohmann::json render = engine::Report::Build()["render"];
    EXPECT_EQ(render["fog"], true);
    EXPECT_EQ(render["ambient_global"], nlohmann::json({0, 0, 1, 1}));
}

TEST_F(RenderSettings, TheEndOfTheSceneRestoresWhiteAndTheFogBefore) {
    engine::Destroy(*handle);
    engine.Frame();
    EXPECT_EQ(GameRenderSettings::_i, nullptr);
    EXPECT_EQ(engine::Shader::SharedColor("_AmbientColor"), engine::Color::White());
    EXPECT_FALSE(engine::Atmosphere::Get().fog);  // no leak into the next scene
    // Compared with a newly made atmosphere, so the check follows the defaults if they change.
    EXPECT_EQ(engine::Atmosphere::Get().fogEndDistance, engine::Atmosphere{}.fogEndDistance);
    // Without a live instance the static calls do nothing.
    GameRenderSettings::SetValue(1, 2, kRed);
    GameRenderSettings::ResetValue(true);
    engine.Frame();
    EXPECT_FALSE(engine::Atmosphere::Get().fog);
}

}  // namespace
