// Linked into every test program: silent sound, files kept out of the user's data folder, and
// the leak checker told about system-library leaks of programs the tests start.
#include <cstdlib>

#include "engine/Assets.h"
#include "engine/Platform.h"

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("POMVANDER_DATA_DIR", POMVANDER_TEST_DATA_DIR, 0);
        engine::App::SetDataFolder(POMVANDER_TEST_DATA_DIR);
        engine::Assets::SetFolder(POMVANDER_SOURCE_DIR "/content/resources");
        setenv("LSAN_OPTIONS", "suppressions=" POMVANDER_SOURCE_DIR "/tests/lsan.supp", 0);
    }
} g_testEnvironment;
}  // namespace
