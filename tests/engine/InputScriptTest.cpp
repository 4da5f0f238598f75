/*
 * Checks that input survives writing, parsing, recording and replaying unchanged, and that touch,
 * mouse and key states follow fixed rules from frame to frame. InputScript is tested as text and
 * as files. InputDevice collects platform calls and turns them into an InputFrame at EndFrame, so
 * the calls for a frame have to come before it. One test joins the two: a device records a round,
 * the script goes through text and back, and a second device replays it. Input, which answers the
 * game's questions, is tested on hand-made frames.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputScript.h"

namespace {

using engine::InputDevice;
using engine::InputEvent;
using engine::InputEventType;
using engine::InputFrame;
using engine::InputScript;
using engine::InputScriptError;
using engine::Touch;
using engine::TouchPhase;

// ---- script text -------------------------------------------------------------------------------

InputScript EveryKindOfEvent() {
    // Frame numbers must not decrease, and events of the same frame keep their order. Several
    // values strain a float's text form: 16777217.0f, for instance, is stored as 16777216, since
    // above 2^24 a float cannot hold every integer.
    InputScript script;
    script.events = {
        {0, InputEventType::Acceleration, 0, {0.1f, -1.0f / 3.0f, 1e-38f}},  // 1e-38 is subnormal-adjacent
        {0, InputEventType::MouseMove, 0, {639.5f, 359.25f, 0}},
        {2, InputEventType::MouseDown, 0, {640.123456f, 360.0000001f, 0}},
        {2, InputEventType::MouseUp, 0, {FLT_MAX, -FLT_MIN, 0}},
        {7, InputEventType::TouchBegan, 3, {1e-7f, 2.5e6f, 0}},
        {8, InputEventType::TouchMoved, 3, {-0.0f, 123.456f, 0}},
        {9, InputEventType::TouchEnded, 3, {16777217.0f, 0.3f, 0}},
        {9, InputEventType::TouchCancelled, -2, {1, 2, 0}},
        {12, InputEventType::BackKey, 0, {}},
    };
    // The last event, on frame 12, would by itself imply 13 frames, so the text has to carry this
    // count separately.
    script.frameCount = 40;
    return script;
}

TEST(InputScript, WriteThenParseGivesTheSameEventsBitForBit) {
    const InputScript script = EveryKindOfEvent();
    const std::string text = script.Write();
    InputScript parsed;
    InputScriptError error;
    ASSERT_TRUE(InputScript::Parse(text, parsed, error)) << error.line << ": " << error.message << "\n" << text;
    EXPECT_EQ(parsed, script);
    // Floats compare -0 and 0 as equal, so a plain comparison of values would miss a lost sign.
    EXPECT_TRUE(std::signbit(parsed.events[5].value.x));  // -0 survives too
    // Writing the parsed script gives identical text, so repeated loading and saving does not
    // drift.
    EXPECT_EQ(parsed.Write(), text);
}

TEST(InputScript, ReadsCommentsBlankLinesTabsAndCrLf) {
    const std::string text =
        "# a hand-written script\r\n"
        "\r\n"
        "3\tmouse down 10 20   # press\r\n"
        "   3 mouse move 11 21\n"
        "5 touch began 0 1.5 -2\n";
    InputScript script;
    InputScriptError error;
    ASSERT_TRUE(InputScript::Parse(text, script, error)) << error.line << ": " << error.message;
    ASSERT_EQ(script.events.size(), 3u);
    // Mouse lines give x and y straight after the action, while touch lines put the finger id
    // first: "0 1.5 -2" is finger 0 at (1.5, -2). The unused third value stays 0.
    EXPECT_EQ(script.events[0], (InputEvent{3, InputEventType::MouseDown, 0, {10, 20, 0}}));
    EXPECT_EQ(script.events[2], (InputEvent{5, InputEventType::TouchBegan, 0, {1.5f, -2, 0}}));
    EXPECT_EQ(script.frameCount, 6);  // without an end line the run lasts until its last event's frame
}

TEST(InputScript, MalformedLinesAreReportedWithTheirLineNumber) {
    struct Case { const char* text; int line; const char* message; };
    const Case cases[] = {
        {"1 mouse move 1 2\nx mouse move 1 2\n", 2, "frame number expected"},
        {"-1 back\n", 1, "frame number expected"},
        {"# c\n1 jump\n", 2, "unknown event 'jump'"},
        {"1 mouse click 1 2\n", 1, "unknown mouse action 'click'"},
        {"1 touch\n", 1, "unknown touch action (none)"},
        {"1 mouse move 1\n", 1, "takes 2 values, found 1"},
        {"1 accel 1 2 3 4\n", 1, "takes 3 values, found 4"},
        {"1 back now\n", 1, "takes 0 values"},
        {"1 mouse move 1.5.2 3\n", 1, "number expected, found '1.5.2'"},
        {"1 accel nan 0 0\n", 1, "number expected, found 'nan'"},
        {"1 touch began one 1 2\n", 1, "finger id expected, found 'one'"},
        {"1 touch began 0 1 2\n\n\n2 touch moved 0 1e99 2\n", 4, "number expected, found '1e99'"},
        {"5 back\n4 back\n", 2, "frame 4 comes after frame 5"},
        {"5 back\n5 end\n", 2, "must come after the last event's frame 5"},
        {"5 back\n9 end\n10 back\n", 3, "nothing may follow 'end'"},
        {"2\n", 1, "event expected"},
        {"9 end extra\n", 1, "'end' takes no values"},
        {"2147483647 back\n", 1, "beyond the last allowed frame"},
        {"1 back\n2147483647 end\n", 2, "beyond the last allowed frame"},
        {"1 back\n100000002 end\n", 2, "beyond the last allowed frame"},
        {"100000001 back\n", 1, "beyond the last allowed frame"},
        // Only a few printable characters of what was found are echoed.
        {"root:*:20228:0:99999:7:::\n", 1, "found 'root:*:20228:0:9...'"},
        {"\x01\x02secret\n", 1, "found '??secret'"},
        {"1 mouse \x1b[2Jclick 1 2\n", 1, "unknown mouse action '?[2Jclick'"},
    };
    // The highest frame an event may have. The count is one larger, and a script at this limit
    // still has to survive Write and Parse.
    InputScript atLimit;
    InputScriptError limitError;
    ASSERT_TRUE(InputScript::Parse("100000000 back\n", atLimit, limitError)) << limitError.message;
    EXPECT_EQ(atLimit.frameCount, 100000001);
    InputScript again;
    ASSERT_TRUE(InputScript::Parse(atLimit.Write(), again, limitError)) << limitError.message;
    EXPECT_EQ(again, atLimit);
    for (const Case& c : cases) {
        // Starts filled, so the last check shows that a failed parse empties its output and leaves
        // no old or partial events behind.
        InputScript script = EveryKindOfEvent();
        InputScriptError error;
        EXPECT_FALSE(InputScript::Parse(c.text, script, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << " gave: " << error.message;
        EXPECT_TRUE(script.events.empty());
    }
}

TEST(InputScript, SavesAndLoadsFilesAndReportsUnreadableOnes) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pomvander-input-script-test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "round.txt").string();
    std::string saveError;
    ASSERT_TRUE(EveryKindOfEvent().Save(path, saveError)) << saveError;
    InputScript loaded;
    InputScriptError error;
    ASSERT_TRUE(InputScript::Load(path, loaded, error)) << error.message;
    EXPECT_EQ(loaded, EveryKindOfEvent());

    for (const std::string& bad : {(dir / "missing.txt").string(), dir.string()}) {
        EXPECT_FALSE(InputScript::Load(bad, loaded, error)) << bad;
        EXPECT_EQ(error.line, 0);
        EXPECT_NE(error.message.find(bad), std::string::npos);
    }
    // Save does not create missing parent folders.
    EXPECT_FALSE(EveryKindOfEvent().Save((dir / "no-such-folder" / "x.txt").string(), saveError));
    std::filesystem::remove_all(dir);
}

// Neither a reader nor a writer may wait for the other end of a FIFO, and a device that never
// ends or a huge file is refused before it is read into memory.
TEST(InputScript, FifosDevicesAndHugeFilesAreRefusedWithoutWaiting) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pomvander-input-script-hostile";
    // Clears what an interrupted run may have left, as mkfifo fails when the path already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = (dir / "huge.txt").string();
    // The comma expression creates an empty file and then yields its path, because resize_file
    // needs an existing file. One byte over the limit is enough to be refused.
    std::filesystem::resize_file((std::ofstream(huge), huge), InputScript::kMaxFileBytes + 1);
    // An ordinary blocking open of the FIFO would make the test hang instead of fail, as nothing
    // ever writes to it.
    for (const std::string& bad : {fifo, std::string("/dev/zero"), std::string("/dev/urandom"), huge}) {
        InputScript loaded;
        InputScriptError error;
        EXPECT_FALSE(InputScript::Load(bad, loaded, error)) << bad;
        EXPECT_EQ(error.line, 0) << bad;
        EXPECT_NE(error.message.find(bad), std::string::npos) << error.message;
    }
    std::string saveError;
    EXPECT_FALSE(EveryKindOfEvent().Save(fifo, saveError));
    EXPECT_NE(saveError.find(fifo), std::string::npos) << saveError;
    std::filesystem::remove_all(dir);
}

// ---- device ------------------------------------------------------------------------------------

std::vector<Touch> Touches(InputDevice& device) {
    // Closes a frame on the device, so every call moves the phases on: a second call with no input
    // between them returns the next frame, not the same touches again.
    InputFrame frame;
    device.EndFrame(frame);
    return frame.touches;
}

TEST(InputDevice, TouchPhasesFollowTheFingersInPlatformOrder) {
    InputDevice device;
    device.BeginTouch(4, {10, 10});
    EXPECT_EQ(Touches(device), (std::vector<Touch>{{4, {10, 10}, TouchPhase::Began}}));
    device.BeginTouch(1, {50, 50});
    // Finger 4 stays ahead of finger 1 because touches are listed in the order they began, not by
    // id.
    EXPECT_EQ(Touches(device), (std::vector<Touch>{{4, {10, 10}, TouchPhase::Stationary}, {1, {50, 50}, TouchPhase::Began}}));
    device.MoveTouch(4, {12, 10});
    device.MoveTouch(4, {14, 10});  // two moves in one frame: one moved touch at the latest point
    device.MoveTouch(9, {0, 0});    // a finger that is not down
    EXPECT_EQ(Touches(device), (std::vector<Touch>{{4, {14, 10}, TouchPhase::Moved}, {1, {50, 50}, TouchPhase::Stationary}}));
    // A finger that leaves is reported once more, at the position given here, and is gone from the
    // frame after.
    device.EndTouch(4, {15, 10});
    device.CancelTouch(1, {50, 51});
    EXPECT_EQ(Touches(device), (std::vector<Touch>{{4, {15, 10}, TouchPhase::Ended}, {1, {50, 51}, TouchPhase::Cancelled}}));
    EXPECT_TRUE(Touches(device).empty());
}

TEST(InputDevice, TapWithinOneFrameStillBeginsBeforeItEnds) {
    InputDevice device;
    device.BeginTouch(0, {5, 5});
    device.MoveTouch(0, {6, 5});
    device.EndTouch(0, {7, 5});
    device.MoveTouch(0, {99, 99});  // after the lift: ignored
    // A touch has one phase per frame, so the end is put off: the first frame reports Began,
    // already at the lift point (7, 5), and the second reports Ended.
    EXPECT_EQ(Touches(device), (std::vector<Touch>{{0, {7, 5}, TouchPhase::Began}}));
    EXPECT_EQ(Touches(device), (std::vector<Touch>{{0, {7, 5}, TouchPhase::Ended}}));
    EXPECT_TRUE(Touches(device).empty());
}

TEST(InputDevice, MouseButtonDownHeldAndUpAcrossFrames) {
    struct Step { const char* action; bool down, held, up; };
    // The steps share one device, so each row builds on those before it. A click sets down and up
    // in the same frame and leaves held false, unlike a touch, whose end moves to the next frame.
    const Step steps[] = {
        {"press", true, true, false},  {"", false, true, false}, {"press", false, true, false},  // already held
        {"release", false, false, true}, {"", false, false, false}, {"click", true, false, true},
    };
    InputDevice device;
    InputFrame frame;
    for (const Step& s : steps) {
        const std::string action = s.action;
        if (action == "press" || action == "click") device.PressMouse({1, 2});
        if (action == "release" || action == "click") device.ReleaseMouse({3, 4});
        // The frame object is reused, so EndFrame has to overwrite the flags left by the previous
        // step.
        device.EndFrame(frame);
        EXPECT_EQ(frame.mouseButtonDown, s.down) << action;
        EXPECT_EQ(frame.mouseButtonHeld, s.held) << action;
        EXPECT_EQ(frame.mouseButtonUp, s.up) << action;
    }
    // A release carries a position too, so the last click ends at (3, 4) and not where it was
    // pressed.
    EXPECT_EQ(frame.mousePosition, engine::Vector2(3, 4));
}

TEST(InputDevice, BackKeyLastsOneFrameAndAccelerationPersists) {
    InputDevice device;
    InputFrame frame;
    device.PressBack();
    device.SetAcceleration({0.5f, -0.25f, -1});
    device.EndFrame(frame);
    EXPECT_TRUE(frame.backKeyDown);
    // The reused frame still says true from the call before, so EndFrame has to write false. The
    // acceleration comes from the device, which keeps the last value set.
    device.EndFrame(frame);
    EXPECT_FALSE(frame.backKeyDown);
    EXPECT_EQ(frame.acceleration, engine::Vector3(0.5f, -0.25f, -1));
}

// A short round of live input: strokes with the mouse and two fingers, tilting, the back key.
std::vector<InputFrame> PlayRound(InputDevice& device) {
    std::vector<InputFrame> frames;
    for (int f = 0; f < 30; ++f) {
        // Most sevenths have no finite decimal form, so the script text has to keep enough digits
        // for the replayed positions to match exactly.
        const float t = static_cast<float>(f) / 7.0f;
        if (f == 2) device.PressMouse({100.1f, 200.2f});
        if (f > 2 && f < 12) device.MoveMouse({100.1f + t * 33.3f, 200.2f - t});
        if (f == 12) device.ReleaseMouse({401.7f, 190});
        if (f == 14) device.BeginTouch(0, {10, 20});
        if (f == 15) device.BeginTouch(1, {300, 20});
        // Finger 0 moves on frames 16, 18, 20, 22 and 24 and rests on the odd ones between. On
        // frame 20 it moves while finger 1 lifts.
        if (f > 15 && f < 25 && f % 2 == 0) device.MoveTouch(0, {10 + t, 20 + t * t});
        if (f == 20) device.EndTouch(1, {301, 22});
        if (f == 26) device.CancelTouch(0, {40, 40});
        if (f % 5 == 0) device.SetAcceleration({std::sin(t), std::cos(t), -0.98f});
        if (f == 28) device.PressBack();
        frames.emplace_back();
        // Comes after the frame's input, which it gathers into the newest element.
        device.EndFrame(frames.back());
    }
    return frames;
}

TEST(InputDevice, RecordedRoundReplaysFrameForFrame) {
    InputDevice live;
    live.StartRecording();
    const std::vector<InputFrame> original = PlayRound(live);
    const InputScript recorded = live.StopRecording();
    // The last event is on frame 28, which would imply 29 frames; the recording counts finished
    // frames, so the quiet last one is included.
    EXPECT_EQ(recorded.frameCount, 30);

    InputScript parsed;
    InputScriptError error;
    ASSERT_TRUE(InputScript::Parse(recorded.Write(), parsed, error)) << error.message;

    InputDevice replay;
    InputFrame warmUp;
    replay.EndFrame(warmUp);  // replays start at whatever frame the device is on
    // Script frame 0 plays at the next EndFrame, although the device has already finished one. The
    // new recording also counts from there, so the two scripts can be equal at the end.
    replay.StartReplay(parsed);
    replay.StartRecording();
    for (size_t f = 0; f < original.size(); ++f) {
        // The recorded button was released on frame 12, so a live press that got through would
        // show as down on this one.
        if (f == 13) replay.PressMouse({0, 0});  // live input does not disturb a replay
        InputFrame frame;
        replay.EndFrame(frame);
        ASSERT_EQ(frame, original[f]) << "frame " << f;
    }
    // The loop ran 30 frames, exactly the script's count, and the replay ended by itself.
    EXPECT_FALSE(replay.IsReplaying());
    EXPECT_EQ(replay.StopRecording(), recorded);  // re-recording a replay gives the same script

    replay.PressMouse({5, 5});  // live input is back after the replay
    InputFrame after;
    // The press ignored on frame 13 must not have left the button held, or this one would not
    // count as a new down.
    replay.EndFrame(after);
    EXPECT_TRUE(after.mouseButtonDown);
}

// ---- what the game reads -----------------------------------------------------------------------

TEST(Input, ReportsTheFrameItWasGiven) {
    engine::Input input;
    InputFrame frame;
    frame.touches = {{2, {1, 2}, TouchPhase::Moved}, {5, {3, 4}, TouchPhase::Began}};
    frame.mousePosition = {7, 8};
    frame.mouseButtonDown = frame.mouseButtonHeld = true;
    frame.backKeyDown = true;
    frame.acceleration = {0, 0, -1};
    input.SetFrame(frame);
    ASSERT_EQ(input.TouchCount(), 2);
    // The argument is a position in the frame's list, not a finger id: index 1 is finger 5.
    EXPECT_EQ(input.TouchAt(1), frame.touches[1]);
    EXPECT_TRUE(input.ButtonDown(0));
    EXPECT_TRUE(input.ButtonHeld(0));
    EXPECT_FALSE(input.ButtonUp(0));
    EXPECT_FALSE(input.ButtonHeld(1));  // only the primary button exists
    EXPECT_EQ(input.MousePosition(), engine::Vector2(7, 8));
    EXPECT_TRUE(input.BackPressed());
    EXPECT_EQ(input.Acceleration(), engine::Vector3(0, 0, -1));
}

TEST(Input, WithMultiTouchOffOnlyTheFirstFingerIsSeen) {
    using P = TouchPhase;
    struct Step { std::vector<Touch> platform; std::vector<int> seen; };
    // Input remembers its finger between steps, so their order matters. It takes a finger that
    // begins while none is followed and keeps it until it ends or is missing from a frame. Finger
    // 9 begins in the frame where 7 ends, so it is passed over, and later it is already down and
    // stays unseen.
    const Step steps[] = {
        {{{7, {}, P::Began}, {8, {}, P::Began}}, {7}},          // two fingers at once: the first in order
        {{{7, {}, P::Moved}, {8, {}, P::Moved}}, {7}},
        {{{7, {}, P::Ended}, {8, {}, P::Moved}, {9, {}, P::Began}}, {7}},  // one touch per frame
        {{{8, {}, P::Moved}, {9, {}, P::Stationary}}, {}},      // fingers already down stay unseen
        {{{8, {}, P::Moved}, {9, {}, P::Ended}, {3, {}, P::Began}}, {3}},
        {{{8, {}, P::Stationary}}, {}},                          // finger 3 vanished without an end
        {{{8, {}, P::Ended}, {4, {}, P::Began}}, {4}},           // ... so a new finger is taken
    };
    engine::Input input;
    input.SetMultiTouchEnabled(false);
    int index = 0;
    for (const Step& s : steps) {
        InputFrame frame;
        frame.touches = s.platform;
        input.SetFrame(frame);
        std::vector<int> seen;
        for (int i = 0; i < input.TouchCount(); ++i) seen.push_back(input.TouchAt(i).fingerId);
        EXPECT_EQ(seen, s.seen) << "step " << index++;
    }
    input.SetMultiTouchEnabled(true);
    InputFrame both;
    // With multi-touch on, a touch need not begin to be seen: both fingers are in mid-move here
    // and both count.
    both.touches = {{8, {}, P::Moved}, {4, {}, P::Moved}};
    input.SetFrame(both);
    EXPECT_EQ(input.TouchCount(), 2);
}

}  // namespace
