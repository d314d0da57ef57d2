// Two platform loaders played, seeked, rescaled and closed from the main thread while the framework's threads
// load keys, serve clip bytes, post notifications, complete seeks and run the audio taps (run under
// ThreadSanitizer as well).

#include "Modules/Video/Tests/AVFoundationTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{
using avf_test::LoaderRig;

class AVFoundationThreadsTest : public video_test::VideoFileTest
{
protected:
    avf_test::MediaClockScope m_Clock;
};

TEST_F(AVFoundationThreadsTest, TwoLoadersPlaySeekAndCloseWhileTheFrameworkCallsBack)
{
    webm_clip::ClipDescription description = video_test::SampleClip();
    description.frameCount = 45;
    const avf_test::StoredClip clip = avf_test::StoreClip("avf-threads.bin", description);
    // A fixed seed gives the same actions in every run; only the timing of the framework's threads
    // varies.
    std::mt19937 random(20270101);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        std::unique_ptr<LoaderRig> rigs[2] = {std::make_unique<LoaderRig>(), std::make_unique<LoaderRig>()};
        rigs[0]->playback.SetAudioTrackTarget(0, true, true, nullptr); // tapped
        rigs[1]->playback.SetAudioTrackTarget(0, true, false, nullptr); // direct
        for (std::unique_ptr<LoaderRig>& rig : rigs)
        {
            ASSERT_TRUE(rig->loader->OpenWithFile(core::string(clip.path.c_str()), clip.offset, clip.size));
            rig->loader->Play();
        }
        for (std::unique_ptr<LoaderRig>& rig : rigs)
            ASSERT_TRUE(rig->WaitReady());
        rigs[0]->loader->SetLoop(true);
        // 20 to 39, so the second rig is closed in each round with steps still to come for the
        // first.
        const int closeAt = 20 + int(random() % 20);
        for (int step = 0; step < 60; ++step)
        {
            // Sixty steps of 0.02 s move the clock 1.2 s a round, less than the clip's 45 frames
            // last; seeks can still bring the first rig to its end, where it loops.
            m_Clock.Advance(0.02);
            for (std::unique_ptr<LoaderRig>& rig : rigs)
            {
                // The closed rig's slot is null from then on.
                if (rig == nullptr)
                    continue;
                AVFoundationMediaLoader& loader = *rig->loader;
                loader.UpdateQueueFlush();
                // Values 6 and 7 do nothing, which leaves steps where only the queue is flushed.
                switch (random() % 8)
                {
                    case 0: loader.SeekTo(ios::CMTimeMakeWithSeconds(double(random() % 1400) / 1000.0, 1000)); break;
                    case 1: loader.SetPlaybackRate(random() % 2 == 0 ? 3.0f : 1.0f); break;
                    case 2: loader.GetPlayerItem()->PostStall(); break;
                    case 3: ios::PostAudioSessionRouteChange(ios::AVAudioSessionRouteChangeReasonOldDeviceUnavailable); break;
                    case 4: loader.CopyPixelBufferForItemTime(loader.GetCurrentTime()); break;
                    case 5: loader.Pause(); loader.Play(); break;
                    default: break;
                }
            }
            // Done after the inner loop, so no reference to the rig's loader is still in use.
            if (step == closeAt)
                rigs[1].reset(); // closed with its seeks and blocks in flight
        }
        for (std::unique_ptr<LoaderRig>& rig : rigs)
        {
            if (rig != nullptr)
            {
                // The message is only evaluated when the check fails, so front() is not called on
                // an empty list.
                EXPECT_TRUE(rig->errors.empty()) << rig->errors.front();
            }
        }
    }
}
} // namespace
