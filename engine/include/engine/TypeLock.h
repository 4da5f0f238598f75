#pragma once
// One mutex per type, for find-or-create steps of single-instance components.
#include <mutex>

namespace engine {

template <class T>
std::mutex& TypeLock() {
    static std::mutex m;
    return m;
}

}  // namespace engine
