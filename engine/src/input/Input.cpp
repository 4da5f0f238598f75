#include "engine/input/Input.h"

#include <cassert>

namespace engine {

void Input::SetFrame(const InputFrame& frame) {
    if (m_multiTouch) {
        m_frame = frame;  // copy-assignment keeps the touch buffer's capacity
        m_tracking = false;
        return;
    }
    m_frame.mousePosition = frame.mousePosition;
    m_frame.mouseButtonDown = frame.mouseButtonDown;
    m_frame.mouseButtonHeld = frame.mouseButtonHeld;
    m_frame.mouseButtonUp = frame.mouseButtonUp;
    m_frame.backKeyDown = frame.backKeyDown;
    m_frame.acceleration = frame.acceleration;
    m_frame.touches.clear();
    bool seen = false;
    for (const Touch& touch : frame.touches) {
        if (!m_tracking && touch.phase == TouchPhase::Began) {
            m_tracking = true;
            m_trackedFinger = touch.fingerId;
        }
        if (m_tracking && touch.fingerId == m_trackedFinger) {
            seen = true;
            m_frame.touches.push_back(touch);
            if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) m_tracking = false;
            // One touch per frame, even when another finger goes down after the tracked one lifted.
            break;
        }
    }
    // A finger the platform dropped without an end must not block every later touch.
    if (!seen) m_tracking = false;
}

const Touch& Input::TouchAt(int index) const {
    assert(index >= 0 && index < TouchCount() && "touch index out of range");
    return m_frame.touches[static_cast<size_t>(index)];
}

}  // namespace engine
