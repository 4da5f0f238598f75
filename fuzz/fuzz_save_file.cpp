// Arbitrary bytes as a save file's text, through the loader the game uses at start. The first
// byte picks what the rest is: the file text itself, or JSON that is encrypted first, so that the
// record reader sees fuzzed JSON behind valid encryption. A record that loads must save and load
// back to itself.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/BuildSettings.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "shell/SaveData.h"
#include "shell/ZvSaver.h"

#include <nlohmann/json.hpp>

namespace {
const std::string g_folder = "/nonexistent-fuzz-folder";
const std::string g_file = g_folder + "/" + ZvSaver::SAVE_FILE_NAME;
}  // namespace

// The harness links the loader's sources without the engine: the data folder is its own.
const std::string& engine::App::DataFolder() { return g_folder; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetSink([](engine::Log::Level, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string text = (data[0] & 1) ? ZvSaver::Encrypt(rest, Zv::BuildSettings::Get().savePassPhrase) : std::string(rest);

    ZvSaver::LoadStatus status = ZvSaver::LoadStatus::Missing;
    const std::optional<SaveData> record = ZvSaver::FromFileText<SaveData>(text, g_file, status);
    if (record.has_value() != (status == ZvSaver::LoadStatus::Loaded)) __builtin_trap();
    if (!record && status != ZvSaver::LoadStatus::Invalid) __builtin_trap();  // read, so either a save or not one
    if (record) {
        const std::string saved = ZvSaver::GetStringData(*record);
        const std::optional<SaveData> back = ZvSaver::FromFileText<SaveData>(saved, g_file, status);
        if (!back || back->m_videoCount != record->m_videoCount || back->m_friends != record->m_friends) __builtin_trap();
    }
    return 0;
}
