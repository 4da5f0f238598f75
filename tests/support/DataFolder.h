#pragma once
// A data folder of its own for one test: a fresh temporary folder set as the app's data folder,
// the previous one put back and the folder removed with everything in it afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/Platform.h"

namespace testsupport {

class DataFolder {
public:
    explicit DataFolder(const std::string& prefix) : m_previous(engine::App::DataFolder()) {
        std::string folder = (std::filesystem::path(::testing::TempDir()) / (prefix + "XXXXXX")).string();
        if (!mkdtemp(folder.data())) ADD_FAILURE() << "no temporary folder for " << prefix;
        m_path = folder;
        engine::App::SetDataFolder(m_path.string());
    }
    ~DataFolder() {
        engine::App::SetDataFolder(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string String() const { return m_path.string(); }

private:
    std::string m_previous;
    std::filesystem::path m_path;
};

}  // namespace testsupport
