// The platform player's audio: tracks with an engine target are tapped into their sample providers (the
// loader is ready only once every tap is prepared on the main thread), the others play inside the player at
// a volume and mute the engine sets through audio mixes. The tapped tone is heard on the test capture.

#include "Modules/Video/Tests/AVFoundationAudioFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
using AVFoundationAudioSourceTest = avf_test::AudioSourceLoaderTest;
using avf_test::LoaderRig;

// The second track differs from the sample clip's first in tone, language, channels and rate, so a
// mixed-up track index shows in the checks.
webm_clip::ClipDescription TwoTrackClip()
{
    webm_clip::ClipDescription clip = video_test::SampleClip();
    webm_clip::AudioTrack second;
    second.toneHz = 660.0;
    second.language = "fra";
    second.channels = 2;
    second.sampleRate = 44100;
    clip.audio.push_back(second);
    return clip;
}

const avf_test::StoredClip& TwoTracks()
{
    // Stored once on the first call and shared by the tests that follow, so no test may alter it.
    static const avf_test::StoredClip clip = avf_test::StoreClip("avf-two-tracks.bin", TwoTrackClip());
    return clip;
}

const avf_test::StoredClip& OneTrack()
{
    webm_clip::ClipDescription clip = video_test::SampleClip();
    clip.frameCount = 60;
    static const avf_test::StoredClip stored = avf_test::StoreClip("avf-tone.bin", clip);
    return stored;
}

// The clip is a byte range inside a stored file, so the loader gets its offset and size along with
// the path.
bool Open(LoaderRig& rig, const avf_test::StoredClip& clip)
{
    return rig.loader->OpenWithFile(core::string(clip.path.c_str()), clip.offset, clip.size);
}

class AVFoundationAudioTest : public video_test::VideoFileTest
{
protected:
    avf_test::MediaClockScope m_Clock;
    LogCapture m_Log;
};

TEST_F(AVFoundationAudioTest, DirectTracksFollowTheirVolumeAndMuteThroughSingleTrackMixes)
{
    LoaderRig rig;
    // Enabled, but with neither a sample provider nor an audio source: the track stays inside the
    // player and its tap entry is null.
    rig.playback.SetAudioTrackTarget(0, true, false, nullptr);
    rig.playback.SetAudioTrackTarget(1, true, false, nullptr);
    ASSERT_TRUE(Open(rig, TwoTracks()));
    EXPECT_EQ(0u, rig.loader->GetAudioTrackCount()) << "nothing before the output is configured";
    ASSERT_TRUE(rig.WaitReady());
    ASSERT_EQ(2u, rig.loader->GetAudioTrackCount());
    EXPECT_EQ(nullptr, rig.loader->GetAudioTaps()[0]);
    EXPECT_EQ(1u, rig.loader->GetAudioChannelCount(0));
    EXPECT_EQ(48000u, rig.loader->GetAudioSampleRate(0));
    EXPECT_EQ(2u, rig.loader->GetAudioChannelCount(1));
    EXPECT_EQ(44100u, rig.loader->GetAudioSampleRate(1));
    EXPECT_EQ("eng", std::string(rig.loader->GetAudioLanguageCode(0).c_str()));
    EXPECT_EQ("fra", std::string(rig.loader->GetAudioLanguageCode(1).c_str()));
    EXPECT_EQ("", std::string(rig.loader->GetAudioLanguageCode(2).c_str()));
    ios::AVPlayerItem& item = *rig.loader->GetPlayerItem();
    const std::vector<ios::AVAssetTrackRef> tracks = item.GetAsset()->TracksWithMediaType(ios::AVMediaTypeAudio);
    // Reads the volume the player would apply from the item's current mix, found by track ID. A
    // track with no entry in the mix plays at 1.
    auto volume = [&](size_t track) { return ios::AVPlayer::EffectiveVolume(item.GetAudioMix(), tracks[track]->trackID); };
    auto entries = [&] { return item.GetAudioMix()->inputParameters.size(); };

    rig.loader->SetDirectAudioVolume(0.5f, 0);
    EXPECT_EQ(0.5f, rig.loader->GetDirectAudioVolume(0));
    EXPECT_EQ(1u, entries());
    EXPECT_EQ(0.5f, volume(0));

    // Each change installs a new mix holding just the changed track, so track 0 falls back from
    // 0.5 to 1 in the player, although the loader set it earlier.
    rig.loader->SetDirectAudioVolume(0.25f, 1);
    EXPECT_EQ(1u, entries()) << "the new mix holds only track 1";
    EXPECT_EQ(0.25f, volume(1));
    EXPECT_EQ(1.0f, volume(0)) << "track 0's earlier volume no longer applies";

    // Muting writes 0 into the mix but keeps the stored volume apart. The 0.75 set while muted
    // therefore reaches the mix only on unmuting.
    rig.loader->SetDirectAudioMute(true, 0);
    EXPECT_TRUE(rig.loader->GetDirectAudioMute(0));
    EXPECT_EQ(0.0f, volume(0));
    const ios::AVAudioMixRef muted = item.GetAudioMix();
    rig.loader->SetDirectAudioVolume(0.75f, 0);
    EXPECT_EQ(muted, item.GetAudioMix()) << "a muted track's volume changes no mix";
    EXPECT_EQ(0.75f, rig.loader->GetDirectAudioVolume(0));
    rig.loader->SetDirectAudioMute(false, 0);
    EXPECT_EQ(0.75f, volume(0)) << "unmuting applies the stored volume";

    // The mix is compared by identity, which also catches a new mix with equal contents. Index 7
    // lies past the two tracks: its setter is ignored and its getters give 0 and false.
    const ios::AVAudioMixRef before = item.GetAudioMix();
    rig.loader->SetDirectAudioVolume(0.75f, 0);
    rig.loader->SetDirectAudioMute(false, 0);
    rig.loader->SetDirectAudioVolume(0.1f, 7);
    EXPECT_EQ(before, item.GetAudioMix()) << "unchanged values and unknown tracks change nothing";
    EXPECT_EQ(0.0f, rig.loader->GetDirectAudioVolume(7));
    EXPECT_FALSE(rig.loader->GetDirectAudioMute(7));
}

TEST_F(AVFoundationAudioTest, TappedTracksAreReadyOnlyOnceEveryTapIsPreparedAndAnUntimedCallClearsTheProviders)
{
    LoaderRig rig;
    rig.playback.SetAudioTrackTarget(0, true, true, nullptr);
    rig.playback.SetAudioTrackTarget(1, true, true, nullptr);
    ASSERT_TRUE(Open(rig, TwoTracks()));
    // Playing before the loader is ready must be remembered, not lost: the state stays at
    // kPlayRequested until the taps are prepared.
    rig.loader->Play();
    // Stopping on an error as well ends the wait early when opening fails; the checks below then
    // report it.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.readyCalls == 1 || !rig.errors.empty(); }));
    ASSERT_EQ(2u, rig.loader->GetAudioTrackCount());
    ASSERT_NE(nullptr, rig.loader->GetAudioTaps()[0]);
    ASSERT_NE(nullptr, rig.loader->GetAudioTaps()[1]);
    EXPECT_EQ(2, rig.loader->GetPendingAudioTaps());
    EXPECT_FALSE(rig.loader->IsReady());
    EXPECT_EQ(0u, rig.loader->GetAudioChannelCount(0)) << "0 while not ready";

    // The player prepares its taps on its own thread; the loader hears of it only on the main thread.
    rig.loader->GetPlayer()->WaitForRenderPass();
    EXPECT_TRUE(rig.loader->GetAudioTaps()[0]->IsPrepared());
    EXPECT_TRUE(rig.loader->GetAudioTaps()[1]->IsPrepared());
    EXPECT_FALSE(rig.loader->IsReady());
    EXPECT_EQ(AVFoundationMediaLoader::kPlayRequested, rig.loader->GetPlayState());
    // This flush carries the prepared taps' notices to the main thread. It takes the pending count
    // from 2 to 0, makes the loader ready and starts the requested play.
    rig.loader->UpdateQueueFlush();
    EXPECT_EQ(0, rig.loader->GetPendingAudioTaps());
    EXPECT_TRUE(rig.loader->IsReady());
    EXPECT_EQ(AVFoundationMediaLoader::kPlaying, rig.loader->GetPlayState()) << "the early play starts now";
    EXPECT_EQ(2u, rig.loader->GetAudioChannelCount(1));
    EXPECT_EQ(44100u, rig.loader->GetAudioSampleRate(1));

    AudioSampleProvider::Ref first = rig.loader->GetSampleProvider(0);
    AudioSampleProvider::Ref second = rig.loader->GetSampleProvider(1);
    ASSERT_TRUE(first && second);
    // The seek must settle before the clock moves, or samples from before it could upset the
    // counts below.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.SeekSettled(); }));
    // Six steps of 1/30 s make 0.2 s: 9600 frames at 48000 Hz and 8820 at 44100 Hz. The tolerances
    // allow about one millisecond.
    for (int i = 0; i < 6; ++i)
    {
        m_Clock.Advance(1.0 / 30.0);
        rig.Render();
    }
    const uint32_t queued = first->GetAvailableSampleFrameCount();
    EXPECT_NEAR(48000.0 * 0.2, double(queued), 48.0);
    EXPECT_NEAR(44100.0 * 0.2, double(second->GetAvailableSampleFrameCount()), 45.0);
    EXPECT_EQ(0, first->GetFramesToDiscard());

    // A process call whose time range has no duration: every provider of the playback drops what it holds.
    ios::AudioBufferList list;
    std::vector<float> samples(512, 0.25f);
    list.mNumberBuffers = 1;
    list.mBuffers[0].mData = samples.data();
    list.mBuffers[0].mDataByteSize = 512 * 4;
    // Starts at -1 so that the 0 expected below proves the call wrote it.
    long out = -1;
    rig.loader->GetAudioTaps()[0]->Process(
        512, list,
        [](long frames, ios::AudioBufferList& buffers, ios::CMTimeRange& range) {
            // The source reports 512 full frames but a duration of 0, so only the time range can
            // be what makes the tap refuse them.
            range = ios::CMTimeRangeMake(ios::CMTimeMake(4800, 48000), ios::CMTimeMake(0, 48000));
            buffers.mBuffers[0].mDataByteSize = uint32_t(frames * 4);
            return frames;
        },
        &out);
    EXPECT_EQ(0, out);
    EXPECT_EQ(0u, list.mBuffers[0].mDataByteSize) << "the player's own output of the track is silenced";
    // Discarding is only marked: the queued frames still count as available, and the number to
    // drop equals them. The second provider is marked too, though only the first track's tap was
    // called.
    EXPECT_EQ(int32_t(queued), first->GetFramesToDiscard());
    EXPECT_EQ(int32_t(second->GetAvailableSampleFrameCount()), second->GetFramesToDiscard());
    EXPECT_EQ(queued, first->GetAvailableSampleFrameCount()) << "nothing was queued by the untimed call";

    // Once stopped, a tap delivers nothing.
    rig.loader->StopOutput();
    // A running tap would add 4800 frames at 48000 Hz in this 0.1 s, so an unchanged count shows
    // that the stop took effect.
    m_Clock.Advance(0.1);
    rig.loader->GetPlayer()->WaitForRenderPass();
    EXPECT_EQ(queued, first->GetAvailableSampleFrameCount());
    EXPECT_EQ("", m_Log.Console());
}


TEST_F(AVFoundationAudioSourceTest, ATappedTrackThroughAnAudioSourceIsHeardAtItsPitch)
{
    AudioSource& source = Source(nullptr);
    LoaderRig rig;
    // Giving a source routes the tapped samples into it as an external channel, which the count of
    // 1 below confirms.
    rig.playback.SetAudioTrackTarget(0, true, false, &source);
    ASSERT_TRUE(Open(rig, OneTrack()));
    rig.playback.Play();
    ASSERT_TRUE(rig.WaitReady()) << (rig.errors.empty() ? "" : rig.errors.front());
    ASSERT_NE(nullptr, rig.playback.GetAudioTrack(0).output);
    EXPECT_EQ(1u, source.CountExternalChannels());
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.SeekSettled(); }));
    const AudioSamples heard = PlayAndHear(rig);
    // Analysis starts at sample 2048 to leave out the onset of the sound.
    const std::vector<float> tone = heard.Channel(0, 2048, 4096);
    // A wrong sample rate would shift the pitch: 48000 Hz samples consumed at 44100 Hz would sound
    // at about 404 Hz, far outside the 2 Hz allowed. The level check then rules out a match found
    // in near silence.
    EXPECT_NEAR(440.0, DominantFrequency(tone, heard.rate), 2.0);
    EXPECT_GT(Rms(tone), 0.05);
}
} // namespace
