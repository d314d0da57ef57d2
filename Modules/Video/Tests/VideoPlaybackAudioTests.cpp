// A clip's Vorbis track played through an AudioSource while the clip plays, heard on the test capture: the tone
// at its pitch while playing, silence while paused, and after a seek the provider drops what it held before
// the new position's samples come in. The video clock is the engine's real time on the injected clock.

#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Modules/Audio/Tests/AudioSourceFixture.h"
#include "Modules/Video/Tests/VideoPlaybackTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class VideoPlaybackAudioSourceTest : public AudioSourceTest
{
protected:
    void SetUp() override
    {
        AudioSourceTest::SetUp();
        video_test::EnsureJobQueues();
        m_VideoManager = new VideoPlaybackMgr();
        m_Texture = CreateObjectFromCode<Texture2D>();
        m_Texture->InitTexture(64, 64, 4, 0, 1, 1);
    }
    void TearDown() override
    {
        delete m_VideoManager;
        m_VideoManager = nullptr;
        video_test::WaitForTeardowns();
        DestroyObjectHighLevel(m_Texture);
        AudioSourceTest::TearDown();
    }
    // Frames of the player loop: time, video, audio; with `mix`, the mixer runs a block each frame.
    void Frames(VideoClipPlayback& playback, int count, bool mix = false)
    {
        for (int i = 0; i < count; ++i)
        {
            Frame();
            video_test::PlayerFrame(*m_VideoManager, playback, m_Texture);
            if (mix)
                StepCapture(System(), 1);
        }
    }

    VideoPlaybackMgr* m_VideoManager = nullptr;
    Texture2D* m_Texture = nullptr;
    LogCapture m_Log;
};
} // namespace

TEST_F(VideoPlaybackAudioSourceTest, TheTrackIsHeardWhilePlayingStopsWhenPausedAndASeekEmptiesTheProvider)
{
    AudioSource& source = Source(nullptr);
    webm_clip::ClipDescription clip = video_test::SampleClip();
    clip.frameCount = 60; // two seconds of tone
    VideoPlayback* made = m_VideoManager->CreatePlayback(video_test::ClipPath("tone60.webm", clip).c_str(), nullptr, 0,
                                                         0, 7, false, false, nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_NE(nullptr, made);
    VideoClipPlayback& playback = *static_cast<VideoClipPlayback*>(made);
    playback.SetAudioTrackTarget(0, true, false, &source);
    ASSERT_TRUE(video_test::WaitUntilPrepared(playback));
    ASSERT_EQ(1u, playback.GetAudioTrackCount());
    const VideoPlaybackAudioTrack& track = playback.GetAudioTrack(0);
    ASSERT_NE(nullptr, track.output) << m_Log.Console();
    EXPECT_TRUE(track.ready);
    EXPECT_EQ(1u, source.CountExternalChannels());
    AudioSampleProvider& provider = *track.provider;
    EXPECT_EQ(1u, provider.GetChannelCount());
    EXPECT_EQ(48000u, provider.GetSampleRate());

    playback.Play();
    EXPECT_TRUE(provider.IsOutputEnabled());
    Frames(playback, 8);
    ASSERT_GT(provider.GetAvailableSampleFrameCount(), 8192u) << "decoded ahead with the frames";
    const AudioSamples playing = StepCapture(System(), 8);
    const std::vector<float> tone = playing.Channel(0, 2048, 6144);
    EXPECT_NEAR(440.0, DominantFrequency(tone, playing.rate), 2.0);
    EXPECT_GT(Rms(tone), 0.05);

    playback.Pause();
    EXPECT_FALSE(provider.IsOutputEnabled());
    const uint32_t heldWhilePaused = provider.GetAvailableSampleFrameCount();
    const AudioSamples paused = StepCapture(System(), 4);
    EXPECT_EQ(0.0, Peak(paused.Channel(0, 1024, paused.Frames() - 1024))) << "silent after the fade";
    EXPECT_EQ(heldWhilePaused, provider.GetAvailableSampleFrameCount()) << "nothing is consumed while paused";

    // A seek: everything queued so far is to be dropped; the new position's samples come after it.
    const uint32_t queued = provider.GetAvailableSampleFrameCount();
    playback.Seek(1.2, nullptr, nullptr);
    ASSERT_TRUE(playback.HasPendingSeek());
    EXPECT_EQ(int32_t(queued), provider.GetFramesToDiscard());
    playback.Play();
    for (int i = 0; i < 60 && (playback.HasPendingSeek() || playback.HasSeekInFlight()); ++i)
        Frames(playback, 1, true);
    EXPECT_NEAR(1.2, playback.GetTime(), 0.05);
    const int64_t fresh = int64_t(provider.GetAvailableSampleFrameCount()) - provider.GetFramesToDiscard();
    EXPECT_GT(fresh, 4096) << "samples of the new position wait behind what is still to be dropped";
    Frames(playback, 4, true);
    EXPECT_EQ(0, provider.GetFramesToDiscard()) << "the mixer has dropped the old samples";
    const AudioSamples after = StepCapture(System(), 8);
    const std::vector<float> resumed = after.Channel(0, 4096, 4096);
    EXPECT_NEAR(440.0, DominantFrequency(resumed, after.rate), 2.0);
    EXPECT_GT(Rms(resumed), 0.05);

    m_VideoManager->ReleasePlayback(&playback);
    m_VideoManager->PostUpdate();
    EXPECT_EQ("", m_Log.Console());
}
