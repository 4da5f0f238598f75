#pragma once
// A simulated input device: the headless backend and tests inject events into it, the desktop
// backend forwards its window events to it, and once per frame it turns what happened into an
// InputFrame. Every event it receives can be recorded to an InputScript, and a script can be
// replayed into it, so a recorded run gets the same frames again, frame for frame.
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

namespace engine {

class InputDevice {
public:
    // Events for the frame being gathered. Ignored while a replay runs.
    void MoveMouse(Vector2 position);
    void PressMouse(Vector2 position);
    void ReleaseMouse(Vector2 position);
    /// Touch events for a finger that is not down (or, for BeginTouch, already down) are ignored,
    /// apart from BeginTouch on a down finger, which moves it.
    void BeginTouch(int fingerId, Vector2 position);
    void MoveTouch(int fingerId, Vector2 position);
    void EndTouch(int fingerId, Vector2 position);
    void CancelTouch(int fingerId, Vector2 position);
    void PressBack();
    void SetAcceleration(Vector3 acceleration);
    /// Any of the above by event; its frame number is ignored.
    void Inject(const InputEvent& event);

    /// Closes the frame being gathered into `out` (its buffers are reused) and starts the next one.
    /// A finger with no event in the frame is reported stationary. A finger that goes down and up
    /// within one frame is reported as began in that frame and ended in the next.
    void EndFrame(InputFrame& out);
    /// Frames ended since construction.
    int FrameIndex() const { return m_frameIndex; }

    /// Records every event from the frame being gathered on, replayed ones included.
    void StartRecording();
    /// The recording so far; frameCount counts the frames ended since StartRecording.
    InputScript StopRecording();
    bool IsRecording() const { return m_recording; }

    /// Feeds the script's events into the coming frames, frame 0 being the frame being gathered.
    /// Live events are ignored until the script's frameCount frames have ended. The frames come
    /// out as recorded when the device starts in the state the recording started from: no
    /// button or finger down (a fresh device at start-up).
    void StartReplay(InputScript script);
    bool IsReplaying() const { return m_replaying; }

private:
    enum class Pending { None, Ended, Cancelled };
    struct Finger {
        int id = 0;
        Vector2 position{};
        TouchPhase phase = TouchPhase::Stationary;  // phase in the frame being gathered
        bool touched = false;                        // had an event in the frame being gathered
        Pending pendingEnd = Pending::None;          // lifted in the frame it went down
    };

    // Lifted this frame, or lifted in the frame it went down: further events for it are ignored.
    static bool Lifting(const Finger& finger);
    void Apply(const InputEvent& event);
    Finger* FindFinger(int fingerId);
    void EndOrCancel(int fingerId, Vector2 position, TouchPhase phase);

    std::vector<Finger> m_fingers;
    Vector2 m_mousePosition{};
    bool m_mouseHeld = false;
    bool m_mouseDown = false;
    bool m_mouseUp = false;
    bool m_back = false;
    Vector3 m_acceleration{};
    int m_frameIndex = 0;

    bool m_recording = false;
    int m_recordStart = 0;
    InputScript m_record;

    bool m_replaying = false;
    int m_replayStart = 0;
    size_t m_replayNext = 0;
    InputScript m_replay;
};

}  // namespace engine
