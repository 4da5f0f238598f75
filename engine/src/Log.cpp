/*
 * Sends each log line to the installed sink, or else to stderr, under one mutex that also guards
 * replacing the sink.
 */
#include "engine/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace engine::Log {
namespace {

std::atomic<bool> g_enabled{true};
std::mutex g_mutex;
std::function<void(Level, std::string_view)> g_sink;

void Write(Level level, std::string_view line) {
    std::lock_guard lock(g_mutex);
    // A sink gets lines even while logging is switched off, and runs with g_mutex held, so it must
    // not log or call SetSink itself.
    if (g_sink) {
        g_sink(level, line);
        return;
    }
    // A switched-off log still lets errors through: a player's bug report needs them.
    if (!g_enabled && level != Level::Error) return;
    static constexpr const char* kPrefix[] = {"", "warning: ", "error: "};
    // A string_view need not end in a null, so its length goes in as the precision.
    std::fprintf(stderr, "%s%.*s\n", kPrefix[static_cast<int>(level)], static_cast<int>(line.size()), line.data());
}

}  // namespace

void Info(std::string_view line) { Write(Level::Info, line); }
void Warning(std::string_view line) { Write(Level::Warning, line); }
void Error(std::string_view line) { Write(Level::Error, line); }
void SetEnabled(bool enabled) { g_enabled = enabled; }
bool Enabled() { return g_enabled; }
void SetSink(std::function<void(Level, std::string_view)> sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

}  // namespace engine::Log
