#include "shell/LoadingIndicator.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/ui/UI.h"

const char* LoadingIndicator::Words(double realSeconds) {
    static const char* const kSteps[] = {"LOADING", "LOADING.", "LOADING..", "LOADING..."};
    const auto step = static_cast<long long>(std::floor(std::max(0.0, realSeconds) * 3)) % 4;
    return kSteps[step];
}

void LoadingIndicator::OnLateFrame() {
    engine::ui::Text* words = text.Get();
    const engine::ui::Image* black = overlay.Get();
    if (!words || !black) return;
    // Only over a screen that is all but covered: a fade that passes by shows nothing.
    const float a = std::clamp((black->color.a - 0.9f) / 0.1f, 0.0f, 1.0f);
    words->color.a = a;
    if (a > 0) words->SetText(Words(engine::Time::RealSeconds()));
}
