#pragma once
// Timed input scripts: the events a run fed to the input device, keyed by frame, as readable text.
//
//   # comment (also after an event)
//   <frame> mouse move|down|up <x> <y>
//   <frame> touch began|moved|ended|cancelled <fingerId> <x> <y>
//   <frame> back
//   <frame> accel <x> <y> <z>
//   <frame> end                      (optional, last: the run lasted <frame> frames)
//
// Frames count from the start of recording and never decrease; events of one frame keep their
// order. Numbers are written in the shortest form that reads back to the same float, so a replay
// feeds the game exactly the recorded values.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class InputEventType { MouseMove, MouseDown, MouseUp, TouchBegan, TouchMoved, TouchEnded, TouchCancelled, BackKey, Acceleration };

struct InputEvent {
    int frame = 0;
    InputEventType type = InputEventType::MouseMove;
    int fingerId = 0;    ///< touch events only
    Vector3 value{};     ///< screen position (x, y) in pixels, or the acceleration (x, y, z)
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

struct InputScriptError {
    int line = 0;        ///< 1-based line of the fault; 0 when the file could not be read at all
    std::string message;
};

struct InputScript {
    /// Frames beyond this (about 19 days at 60 Hz) are refused, so frame counts never overflow.
    static constexpr int kMaxFrame = 100'000'000;
    /// Scripts longer than this are refused unread.
    static constexpr long long kMaxFileBytes = 64LL << 20;

    std::vector<InputEvent> events;  ///< ordered by frame
    int frameCount = 0;              ///< frames the run lasted; at least one past the last event's frame

    std::string Write() const;
    /// Replaces `out` on success; on failure leaves it empty and describes the first bad line.
    static bool Parse(std::string_view text, InputScript& out, InputScriptError& error);

    /// Writes a regular file (created or replaced); anything else in its place (a FIFO, a device) is refused.
    bool Save(const std::string& path, std::string& error) const;
    /// Reads a regular file of at most kMaxFileBytes; FIFOs and devices are refused without waiting.
    static bool Load(const std::string& path, InputScript& out, InputScriptError& error);

    friend bool operator==(const InputScript&, const InputScript&) = default;
};

}  // namespace engine
