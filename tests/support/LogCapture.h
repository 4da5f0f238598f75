#pragma once
// Collects log lines while it lives, instead of letting them reach the console.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"

namespace testsupport {

class LogCapture {
public:
    /// Lines of `level` only; std::nullopt takes every line.
    explicit LogCapture(std::optional<engine::Log::Level> level = engine::Log::Level::Error) {
        engine::Log::SetSink([this, level](engine::Log::Level l, std::string_view line) {
            if (!level || l == *level) lines.emplace_back(line);
        });
    }
    ~LogCapture() { engine::Log::SetSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// True when some line contains `part`.
    bool Has(std::string_view part) const {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> lines;
};

}  // namespace testsupport
