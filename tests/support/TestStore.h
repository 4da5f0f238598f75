#pragma once
// A preference store of its own for one test: a fresh folder named after the test, opened as
// the store and read by GameVariables, removed with everything in it afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Preferences.h"
#include "game/GameVariables.h"

namespace testsupport {

class TestStore {
public:
    explicit TestStore(const std::string& prefix) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string id = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : id)
            if (c == '/') c = '_';
        m_dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()) + "-" + id);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        engine::Preferences::Open(File());
        GameVariables::Reload();
    }
    ~TestStore() {
        engine::Preferences::Close();
        std::filesystem::remove_all(m_dir);
    }
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    std::string File() const { return (m_dir / "prefs.sqlite").string(); }
    const std::filesystem::path& Folder() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

}  // namespace testsupport
