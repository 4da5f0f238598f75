/*
 * Registers report sections under dotted names, builds the report once and checks that each dot
 * became a level of nesting.
 */
#include "engine/Report.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"

namespace {

// Services of different owners report under one "services" object; none may replace another's.
TEST(Report, DottedSectionsNestBesideTheirParent) {
    engine::Engine engine;
    engine::Report::SetSection("services", [] { return nlohmann::json{{"ads", {{"initialized", true}}}}; });
    engine::Report::SetSection("services.share", [] { return nlohmann::json{{"requests", nlohmann::json::array()}}; });
    // No section is named "services.promo", so the level between has to be created on the way.
    engine::Report::SetSection("services.promo.tile", [] { return nlohmann::json{{"frames_shown", 3}}; });
    const nlohmann::json report = engine::Report::Build();
    // Removed by hand so that later reports do not include them; the report already built keeps
    // its values.
    for (const char* name : {"services", "services.share", "services.promo.tile"}) engine::Report::RemoveSection(name);

    EXPECT_EQ(report["services"]["ads"]["initialized"], true);
    EXPECT_TRUE(report["services"]["share"]["requests"].is_array());
    EXPECT_EQ(report["services"]["promo"]["tile"]["frames_shown"], 3);
    EXPECT_FALSE(report.contains("services.share"));
}

}  // namespace
