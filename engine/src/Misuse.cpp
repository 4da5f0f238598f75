#include "engine/Misuse.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "engine/Log.h"

namespace engine {

void Misuse(std::string_view what, CallSite where) {
    const std::string said = std::string("engine misuse: ") + std::string(what) + " (" + where.file + ":" +
                             std::to_string(where.line) + ", " + where.function + ")";
#ifndef NDEBUG
    // Straight to standard error: the log may be switched off or captured by a test.
    std::fprintf(stderr, "%s\n", said.c_str());
    std::fflush(stderr);
    std::abort();
#else
    static std::mutex lock;
    static std::set<std::pair<std::string, unsigned>> places;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (!places.emplace(where.file, where.line).second) return;
    }
    Log::Error(said);
#endif
}

}  // namespace engine
