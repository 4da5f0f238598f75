/*
 * Pins the rule for resolving a build setting: a non-empty environment variable wins, while an
 * unset or empty one gives way to the default passed in by the caller.
 */
#include "core/BuildSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(BuildSettingsTest, EnvironmentOverridesOnlyWhenSetAndNotEmpty) {
    constexpr const char* kName = "POMVANDER_TEST_ONLY_SETTING";
    struct Case {
        const char* what;
        const char* environment;  // null: unset
        const char* expected;
    };
    const Case cases[] = {
        {.what = "unset", .environment = nullptr, .expected = "built-in"},
        {.what = "empty", .environment = "", .expected = "built-in"},
        {.what = "set", .environment = "https://mirror.example", .expected = "https://mirror.example"},
    };
    for (const Case& c : cases) {
        // The last argument makes setenv overwrite, so a row never sees its predecessor's value.
        if (c.environment) setenv(kName, c.environment, 1);
        else unsetenv(kName);
        EXPECT_EQ(c.expected, Zv::BuildSettings::Resolve(kName, "built-in")) << c.what;
    }
    unsetenv(kName);
}

}  // namespace
