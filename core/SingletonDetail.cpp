#include "core/SingletonDetail.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>

#include "engine/Scenes.h"

namespace Zv::detail {

std::shared_ptr<const void> EngineRun() {
    static std::mutex mutex;
    static std::weak_ptr<const void> current;
    std::lock_guard lock(mutex);
    if (std::shared_ptr<const void> run = current.lock()) return run;
    // The engine owns its listeners and drops them when it goes, and with them the token.
    auto run = std::make_shared<const int>(0);
    engine::Scenes::OnLoaded([run](engine::Scene&, engine::LoadMode) {});
    current = run;
    return run;
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : type.name();
}

}  // namespace Zv::detail
