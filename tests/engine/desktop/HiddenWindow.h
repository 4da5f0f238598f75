#pragma once
// A hidden desktop window for the tests that draw through the real backend: the SDL offscreen
// driver unless a display is set, no audio, no pause on losing focus. Null (with why in `error`)
// when no OpenGL ES 3 context can be made.
#include <cstdlib>
#include <memory>
#include <string>

#include "desktop/DesktopBackend.h"

namespace desktoptest {

inline std::unique_ptr<engine::Backend> OpenHiddenWindow(int width, int height, std::string& error,
                                                         bool pauseWhenInactive = false, bool firstFrameStraight = false) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::DesktopOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.audio = false;
    options.pauseWhenInactive = pauseWhenInactive;
    options.firstFrameStraightToWindow = firstFrameStraight;
    return engine::CreateDesktopBackend(options, error);
}

}  // namespace desktoptest
