/*
 * Runs the video component inside a real engine, one frame at a time, and checks its state, its
 * picture and its error text. Each test builds its own Player, sets looping or limits before Open,
 * and then lets time pass only by running frames. The frame counts stand for seconds at 60 frames
 * each, so 30 frames are half a second of clip. The image's version number and framesShown are the
 * two counters that tell new pictures from repeated ones.
 */
#include "engine/video/VideoPlayback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/UI.h"
#include "tests/support/Clips.h"

using namespace engine;
using testsupport::MakeClip;

namespace {

// The engine must stay the first member: the references below are bound by calls on it, in the
// order they are declared.
struct Player {
    Engine engine;
    SceneObject& object = engine.CreateObject("Tile");
    ui::RawImage& image = object.Add<ui::RawImage>();
    VideoPlayback& video = object.Add<VideoPlayback>();
    Player() {
        video.target = image;
        video.outputWidth = 80;
        video.outputHeight = 60;
        engine.Frame();
    }
};

TEST(VideoPlayback, PlaysScaledFramesOnlyWhenOneIsDue) {
    Player p;
    p.video.Open(MakeClip("plain"));
    p.video.Play();
    p.engine.Frame();
    ASSERT_EQ(p.video.state(), VideoState::Playing) << p.video.error();
    EXPECT_EQ(p.image.texture, p.video.image());
    EXPECT_EQ(p.video.image()->width, 80);
    EXPECT_EQ(p.video.image()->height, 60);
    // A copy, not a reference, so the later comparison sees the old pixels even after the image is
    // written again.
    const auto firstPixels = p.video.image()->rgba;
    const uint64_t firstVersion = p.video.image()->version;
    p.engine.RunFrames(20);
    // A 30 fps clip in 60 fps frames: a new picture every other frame, not every frame.
    const uint64_t uploads = p.video.image()->version - firstVersion;
    // 20 frames are a third of a second, which is 10 pictures at 30 fps; the bounds leave room for
    // where the first one fell.
    EXPECT_GE(uploads, 8u);
    EXPECT_LE(uploads, 11u);
    EXPECT_NE(p.video.image()->rgba, firstPixels);
    // The first picture was uploaded before firstVersion was read, so the count of shown frames is
    // one ahead of the difference.
    EXPECT_EQ(p.video.framesShown(), static_cast<long long>(p.video.image()->version - firstVersion) + 1);
}

TEST(VideoPlayback, EndsOnceOrLoops) {
    for (const bool loop : {false, true}) {
        Player p;
        p.video.looping = loop;
        p.video.Open(MakeClip("plain"));
        p.video.Play();
        p.engine.RunFrames(150);  // 2.5 s of a 1 s clip
        if (loop) {
            EXPECT_EQ(p.video.state(), VideoState::Playing);
            // Looping for 2.5 s at 30 fps gives about 75 pictures, so 70 allows a few to be lost
            // at the turns.
            EXPECT_GE(p.video.framesShown(), 70);
        } else {
            EXPECT_EQ(p.video.state(), VideoState::Ended);
            // One pass holds about 30 pictures; going over that would mean the clip had started
            // again.
            EXPECT_LE(p.video.framesShown(), 30);
            EXPECT_GE(p.video.framesShown(), 25);
        }
    }
}

TEST(VideoPlayback, PauseHoldsThePictureAndPlayGoesOn) {
    Player p;
    p.video.Open(MakeClip("plain"));
    // Without Play, frames only bring the clip to Ready, and no picture is counted.
    p.engine.RunFrames(3);
    EXPECT_EQ(p.video.state(), VideoState::Ready);
    EXPECT_EQ(p.video.framesShown(), 0);
    p.video.Play();
    p.engine.RunFrames(10);
    p.video.Pause();
    // Read before another frame runs, so any picture shown while paused would make the counts
    // differ.
    const long long shown = p.video.framesShown();
    p.engine.RunFrames(10);
    EXPECT_EQ(p.video.state(), VideoState::Paused);
    EXPECT_EQ(p.video.framesShown(), shown);
    p.video.Play();
    p.engine.RunFrames(10);
    EXPECT_GT(p.video.framesShown(), shown);
}

TEST(VideoPlayback, BadFilesAreErrorsThatHideTheImage) {
    const std::string dir = testsupport::ClipFolder();
    const std::string clip = MakeClip("plain");
    const std::string bytes = testsupport::ReadFile(clip);
    testsupport::WriteFile(dir + "/half.mp4", bytes.substr(0, bytes.size() / 2));
    testsupport::WriteFile(dir + "/text.mp4", "this is not a video\n");
    // Saved under a video's name, a playlist must not lead to the network.
    testsupport::WriteFile(dir + "/playlist.mp4",
                           "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:9/seg.ts\n#EXT-X-ENDLIST\n");
    std::filesystem::create_directories(dir + "/folder.mp4");
    // Each case pairs a path with the widest picture allowed, so a valid clip can be refused by
    // its size alone.
    struct Case {
        std::string path;
        int maxWidth;
    } cases[] = {
        {dir + "/missing.mp4", 1920}, {dir + "/half.mp4", 1920},   {dir + "/text.mp4", 1920},
        {dir + "/playlist.mp4", 1920}, {dir + "/folder.mp4", 1920}, {testsupport::MakeAudioOnlyClip(), 1920},
        {clip, 100},  // larger than allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Player p;
        p.video.limits.maxWidth = c.maxWidth;
        p.video.Open(c.path);
        p.video.Play();
        p.engine.RunFrames(3);
        EXPECT_EQ(p.video.state(), VideoState::Error);
        EXPECT_FALSE(p.video.error().empty());
        EXPECT_FALSE(p.image.enabled());
        EXPECT_EQ(p.video.framesShown(), 0);
        std::string why;
        // Probe needs no component, yet must refuse the same paths under the same limits and give
        // a reason.
        EXPECT_FALSE(VideoPlayback::Probe(c.path, p.video.limits, why));
        EXPECT_FALSE(why.empty());
    }
    std::string why;
    // The same clip passes with default limits, which shows that the width of 100 caused the
    // failure above.
    EXPECT_TRUE(VideoPlayback::Probe(clip, {}, why)) << why;
}

TEST(VideoPlayback, NotPreparedInTimeIsAnError) {
    Player p;
    // With zero seconds allowed, the time is already up at the first frame, while a 1280x720 clip
    // is still being prepared.
    p.video.limits.prepareSeconds = 0;
    p.video.Open(MakeClip("large", 1280, 720));
    p.engine.Frame();
    EXPECT_EQ(p.video.state(), VideoState::Error);
    EXPECT_NE(p.video.error().find("not prepared"), std::string::npos) << p.video.error();
}

TEST(VideoPlayback, DeactivatingOrDestroyingStopsTheWorker) {
    {
        Player p;
        p.video.looping = true;
        p.video.Open(MakeClip("plain"));
        p.video.Play();
        p.engine.RunFrames(5);
        p.object.SetActive(false);
        EXPECT_EQ(p.video.state(), VideoState::Idle);
        // Taken after the deactivation, so the check below is about later frames adding nothing,
        // whatever the count was.
        const long long shown = p.video.framesShown();
        p.engine.RunFrames(5);
        EXPECT_EQ(p.video.framesShown(), shown);
    }
    {
        // Destroyed while the worker is still preparing: nothing may outlive the component.
        Player p;
        p.video.Open(MakeClip("large", 1280, 720));
        p.engine.Destroy(p.object);
        p.engine.RunFrames(2);
    }
}

}  // namespace
