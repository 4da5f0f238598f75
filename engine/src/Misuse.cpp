#include "engine/Misuse.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "engine/Log.h"

namespace engine {

void Misuse(std::string_view what, std::source_location where) {
    const std::string line = std::string("engine misuse: ") + std::string(what) + " (" + where.file_name() + ":" +
                             std::to_string(where.line()) + ", " + where.function_name() + ")";
#ifndef NDEBUG
    // Straight to standard error: the log may be switched off or captured by a test.
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::abort();
#else
    static std::mutex lock;
    static std::set<std::pair<std::string, unsigned>> said;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (!said.emplace(where.file_name(), where.line()).second) return;
    }
    Log::Error(line);
#endif
}

}  // namespace engine
