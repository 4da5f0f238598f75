#pragma once
// The input the game reads in one frame: touches, the mouse's primary button, the back key and
// the accelerometer. A backend fills an InputFrame once per frame (see InputDevice) and the frame
// loop hands it to Input, which the game queries until the next frame.
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    Vector2 position{};  ///< screen pixels, origin bottom-left
    TouchPhase phase = TouchPhase::Began;
    friend bool operator==(const Touch&, const Touch&) = default;
};

struct InputFrame {
    std::vector<Touch> touches;     ///< in platform order: fingers in the order they went down
    Vector2 mousePosition{};        ///< screen pixels, origin bottom-left
    bool mouseButtonDown = false;   ///< primary button pressed during this frame
    bool mouseButtonHeld = false;   ///< down at the end of this frame
    bool mouseButtonUp = false;     ///< released during this frame
    bool backKeyDown = false;       ///< back key pressed during this frame
    Vector3 acceleration{};         ///< device acceleration in g, x right, y up the screen, z out of it
    friend bool operator==(const InputFrame&, const InputFrame&) = default;
};

class Input {
public:
    /// The poll step: makes `frame` the current input, passed through the multi-touch switch.
    void SetFrame(const InputFrame& frame);

    int TouchCount() const { return static_cast<int>(m_frame.touches.size()); }
    /// `index` in [0, TouchCount()).
    const Touch& TouchAt(int index) const;

    /// Only button 0 (the primary button) exists; other buttons read as never pressed.
    bool ButtonDown(int button) const { return button == 0 && m_frame.mouseButtonDown; }
    bool ButtonHeld(int button) const { return button == 0 && m_frame.mouseButtonHeld; }
    bool ButtonUp(int button) const { return button == 0 && m_frame.mouseButtonUp; }
    Vector2 MousePosition() const { return m_frame.mousePosition; }
    bool BackPressed() const { return m_frame.backKeyDown; }
    Vector3 Acceleration() const { return m_frame.acceleration; }

    /// Off: one finger at a time is reported, the first to go down while none was tracked; other
    /// fingers stay unseen until they lift and touch again. Takes effect at the next SetFrame.
    void SetMultiTouchEnabled(bool enabled) { m_multiTouch = enabled; }
    bool MultiTouchEnabled() const { return m_multiTouch; }

    const InputFrame& Frame() const { return m_frame; }

private:
    InputFrame m_frame;
    bool m_multiTouch = true;
    bool m_tracking = false;
    int m_trackedFinger = 0;
};

}  // namespace engine
