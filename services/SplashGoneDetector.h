#pragma once
// Raises SplashScreenHidden once the bottom-centre screen pixel is pure red, read after each
// frame is drawn. It looks for a bounded number of frames and then gives up with a log line,
// so a splash that never shows that pixel costs no read-back for the rest of the run.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/render/Mesh.h"

namespace Zv {

class SplashGoneDetector : public engine::Component {
public:
    std::vector<std::function<void()>> onSplashScreenHidden;
    bool splashScreenHidden = false;
    /// The 1x1 pixel buffer the read pixel goes into.
    engine::TexturePtr tex;

    /// Frames looked at before giving up.
    int maxChecks = 600;
    int checks() const { return m_checks; }

    /// Reads the pixel at (x, y), y from the bottom row, into `rgba` (4 bytes); false when the
    /// frame cannot be read. Tests replace it; the default reads the drawn frame.
    using PixelReader = std::function<bool(int x, int y, uint8_t* rgba)>;
    PixelReader readPixel;

protected:
    void OnCreate() override;

private:
    engine::Routine WaitForSplashGone();
    int m_checks = 0;
};

}  // namespace Zv
