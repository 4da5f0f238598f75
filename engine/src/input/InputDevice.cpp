/*
 * Collects input events and turns them into one InputFrame per EndFrame call. Live events enter
 * through Inject, scripted ones through EndFrame during a replay, and both go to Apply, which
 * updates the mouse, finger and key state and records the event if asked. EndFrame copies that
 * state out and then clears what lasts for one frame only. Live input is dropped while a replay
 * runs, so that only the script changes the state.
 */
#include "engine/input/InputDevice.h"

#include <algorithm>
#include <utility>

namespace engine {

void InputDevice::MoveMouse(Vector2 p) { Inject({0, InputEventType::MouseMove, 0, {p, 0}}); }
void InputDevice::PressMouse(Vector2 p) { Inject({0, InputEventType::MouseDown, 0, {p, 0}}); }
void InputDevice::ReleaseMouse(Vector2 p) { Inject({0, InputEventType::MouseUp, 0, {p, 0}}); }
void InputDevice::BeginTouch(int id, Vector2 p) { Inject({0, InputEventType::TouchBegan, id, {p, 0}}); }
void InputDevice::MoveTouch(int id, Vector2 p) { Inject({0, InputEventType::TouchMoved, id, {p, 0}}); }
void InputDevice::EndTouch(int id, Vector2 p) { Inject({0, InputEventType::TouchEnded, id, {p, 0}}); }
void InputDevice::CancelTouch(int id, Vector2 p) { Inject({0, InputEventType::TouchCancelled, id, {p, 0}}); }
void InputDevice::PressBack() { Inject({0, InputEventType::BackKey, 0, {}}); }
void InputDevice::SetAcceleration(Vector3 a) { Inject({0, InputEventType::Acceleration, 0, a}); }

void InputDevice::Inject(const InputEvent& event) {
    if (m_replaying) return;
    Apply(event);
}

// True once an end is reported or waiting; such a finger takes no further moves or ends.
bool InputDevice::Lifting(const Finger& f) {
    return f.pendingEnd != Pending::None || f.phase == TouchPhase::Ended || f.phase == TouchPhase::Cancelled;
}

InputDevice::Finger* InputDevice::FindFinger(int fingerId) {
    for (Finger& f : m_fingers)
        if (f.id == fingerId) return &f;
    return nullptr;
}

void InputDevice::EndOrCancel(int fingerId, Vector2 position, TouchPhase phase) {
    Finger* finger = FindFinger(fingerId);
    if (!finger || Lifting(*finger)) return;
    finger->position = position;
    finger->touched = true;
    // A touch that begins and ends within one frame must still show Began, so its end is held
    // back: frame 7 reports Began and frame 8 reports Ended.
    if (finger->phase == TouchPhase::Began)
        finger->pendingEnd = phase == TouchPhase::Ended ? Pending::Ended : Pending::Cancelled;
    else
        finger->phase = phase;
}

void InputDevice::Apply(const InputEvent& event) {
    if (m_recording) {
        InputEvent recorded = event;
        // Counted from the start of the recording, so that a replay can begin at any frame.
        recorded.frame = m_frameIndex - m_recordStart;
        m_record.events.push_back(recorded);
    }
    const Vector2 position(event.value.x, event.value.y);
    switch (event.type) {
        case InputEventType::MouseMove:
            m_mousePosition = position;
            break;
        case InputEventType::MouseDown:
            m_mousePosition = position;
            // Counts only if the button was not already held, and then sticks until EndFrame. A
            // press and release within one frame thus report both down and up, with held false.
            m_mouseDown = m_mouseDown || !m_mouseHeld;
            m_mouseHeld = true;
            break;
        case InputEventType::MouseUp:
            m_mousePosition = position;
            m_mouseUp = m_mouseUp || m_mouseHeld;
            m_mouseHeld = false;
            break;
        case InputEventType::TouchBegan:
            if (Finger* finger = FindFinger(event.fingerId)) {
                // A second begin for a finger already down is treated as a move.
                if (!Lifting(*finger)) {
                    finger->position = position;
                    finger->touched = true;
                    if (finger->phase != TouchPhase::Began) finger->phase = TouchPhase::Moved;
                }
            } else {
                m_fingers.push_back({event.fingerId, position, TouchPhase::Began, true, Pending::None});
            }
            break;
        case InputEventType::TouchMoved:
            if (Finger* finger = FindFinger(event.fingerId); finger && !Lifting(*finger)) {
                finger->position = position;
                finger->touched = true;
                // Began outlasts a move in the same frame, or the reader would never see the touch
                // start.
                if (finger->phase != TouchPhase::Began) finger->phase = TouchPhase::Moved;
            }
            break;
        case InputEventType::TouchEnded:
            EndOrCancel(event.fingerId, position, TouchPhase::Ended);
            break;
        case InputEventType::TouchCancelled:
            EndOrCancel(event.fingerId, position, TouchPhase::Cancelled);
            break;
        case InputEventType::BackKey:
            m_back = true;
            break;
        case InputEventType::Acceleration:
            m_acceleration = event.value;
            break;
    }
}

void InputDevice::EndFrame(InputFrame& out) {
    if (m_replaying) {
        const int frame = m_frameIndex - m_replayStart;
        // Events must be in frame order, as the loop stops at the first one that is still to come.
        while (m_replayNext < m_replay.events.size() && m_replay.events[m_replayNext].frame <= frame)
            Apply(m_replay.events[m_replayNext++]);
    }

    out.touches.clear();
    for (Finger& f : m_fingers) {
        // A finger without an event this frame is reported as resting where it was.
        if (!f.touched) f.phase = TouchPhase::Stationary;
        out.touches.push_back({f.id, f.position, f.phase});
    }
    out.mousePosition = m_mousePosition;
    out.mouseButtonDown = m_mouseDown;
    out.mouseButtonHeld = m_mouseHeld;
    out.mouseButtonUp = m_mouseUp;
    out.backKeyDown = m_back;
    out.acceleration = m_acceleration;

    // Start the next frame: lifted fingers go, a deferred lift becomes the next frame's phase.
    std::erase_if(m_fingers, [](const Finger& f) {
        return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Cancelled;
    });
    for (Finger& f : m_fingers) {
        // A deferred end counts as touched, or the next EndFrame would overwrite its phase with
        // Stationary.
        f.touched = f.pendingEnd != Pending::None;
        if (f.pendingEnd != Pending::None) f.phase = f.pendingEnd == Pending::Ended ? TouchPhase::Ended : TouchPhase::Cancelled;
        else f.phase = TouchPhase::Stationary;
        f.pendingEnd = Pending::None;
    }
    m_mouseDown = m_mouseUp = m_back = false;
    ++m_frameIndex;

    // A script of 3 frames started at frame 10 covers frames 10 to 12 and ends as the index
    // reaches 13, unless events are left over, which keep it running.
    if (m_replaying && m_frameIndex - m_replayStart >= m_replay.frameCount && m_replayNext >= m_replay.events.size())
        m_replaying = false;
}

void InputDevice::StartRecording() {
    m_recording = true;
    m_recordStart = m_frameIndex;
    m_record = {};
}

InputScript InputDevice::StopRecording() {
    m_recording = false;
    m_record.frameCount = m_frameIndex - m_recordStart;
    // An event in the frame still being collected needs that frame counted too: recording from 100
    // and stopping in 103 after an event there gives 3, raised to 4.
    if (!m_record.events.empty()) m_record.frameCount = std::max(m_record.frameCount, m_record.events.back().frame + 1);
    return std::exchange(m_record, {});
}

void InputDevice::StartReplay(InputScript script) {
    m_replay = std::move(script);
    // The frame now being collected becomes frame 0 of the script.
    m_replayStart = m_frameIndex;
    m_replayNext = 0;
    m_replaying = true;
}

}  // namespace engine
