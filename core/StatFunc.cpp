/*
 * Supplies the steady tick count and the drift curves with which the StatFunc template ages its
 * weights.
 */
#include "core/StatFunc.h"

namespace Zv::detail {

int64_t SteadyTicks() {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Curve(int func, float l, float& f) {
    constexpr float halfPi = std::numbers::pi_v<float> / 2;
    switch (func) {
        case FUNC_LINEAR: f = l; return true;
        case FUNC_SMOOTH: {
            // The cubic turns back outside 0..1, hence the clamp; l = 0.25 gives 0.1875 - 0.03125
            // = 0.15625.
            const float c = std::clamp(l, 0.0f, 1.0f);
            f = 3 * c * c - 2 * c * c * c;
            return true;
        }
        case FUNC_INV_COS: f = 1 - std::cos(l * halfPi); return true;
        case FUNC_SIN: f = std::sin(l * halfPi); return true;
        default: return false;
    }
}

}  // namespace Zv::detail
