#pragma once
// Programming errors on the engine's interface (a stale handle, an index out of range): a
// Debug build stops at once, with the message and the caller's place, so that the fault is
// found where it is made; a Release build logs the first one of each place and goes on.
#include <string_view>

namespace engine {

/// Where a call came from. Made of the compiler builtins because the fuzzing build's compiler
/// cannot use std::source_location with this standard library.
struct CallSite {
    const char* file = "";
    unsigned line = 0;
    const char* function = "";
    static constexpr CallSite Current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                      const char* function = __builtin_FUNCTION()) {
        return {file, line, function};
    }
};

/// Reports misuse described by `what`; the caller's place is filled in. Returns only in Release builds.
void Misuse(std::string_view what, CallSite where = CallSite::Current());

}  // namespace engine
