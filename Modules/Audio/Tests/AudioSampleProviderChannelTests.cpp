// Sample providers played through the kit on channels of their own, heard on the test capture: a tone a thread
// queued comes out after the provider's lead-in at its own pitch, also at other playback speeds, where the queue
// drains at the speed's rate; an empty provider is silence; the channel's volume is clamped; and once the sound
// system closes, a channel holds no kit resources and its destruction releases nothing twice.

#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Modules/Audio/Tests/AudioManagerFixture.h"
#include "Modules/Audio/Tests/SamplePitch.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Plays sample providers through kit channels and checks the sound on a capture that the tests
// step by hand. A provider is registered and a channel made for its ID; a producer thread fills
// the queue, and stepping the kit then drains it. The fixture keeps the channels and provider IDs
// so that it can release them in the right order. A test that destroys a channel itself must take
// the entry out of the list as well.
class ProviderChannelTest : public AudioManagerTest
{
protected:
    // Channels go before the providers they read from, and both before the audio manager. The loop
    // runs by reference because Destroy clears the pointer it is given.
    void TearDown() override
    {
        for (AudioSampleProviderChannel*& channel : m_Channels)
            AudioSampleProviderChannel::Destroy(channel);
        m_Channels.clear();
        for (AudioSampleProvider::ProviderId id : m_Ids)
            AudioSampleProvider::Remove(id);
        m_Ids.clear();
        AudioManagerTest::TearDown();
    }
    AudioSampleProvider::ProviderId NewProvider(uint16_t channels, uint32_t rate)
    {
        m_Ids.push_back(AudioSampleProvider::Create(channels, rate));
        return m_Ids.back();
    }
    AudioSampleProvider& ProviderOf(AudioSampleProvider::ProviderId id)
    {
        AudioSampleProvider::Ref reference;
        EXPECT_TRUE(AudioSampleProvider::Acquire(id, reference));
        // The registry keeps it for the test.
        return *reference.Get();
    }
    // A channel that could not be made is returned as null but not kept, so the teardown list
    // holds only real channels.
    AudioSampleProviderChannel* Play(AudioSampleProvider::ProviderId id)
    {
        AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(id);
        if (channel != nullptr)
            m_Channels.push_back(channel);
        return channel;
    }
    // A thread fills the provider with a stereo 440 Hz sine at level 0.5, as a decoder would.
    static void QueueToneOnAThread(AudioSampleProvider& provider, uint32_t frames)
    {
        // Joined before the function returns, so the whole tone is queued when the caller goes on,
        // and the captured references outlive the thread.
        std::thread producer(
            [&provider, frames]
            {
                const std::vector<float> tone = SineFrames(440.0, 48000, frames, 2);
                // The last piece takes what is left: 20,000 frames go in as four pieces of 4,800
                // and one of 800. The offset is doubled because each frame has two samples.
                for (uint32_t at = 0; at < frames; at += 4800)
                    provider.QueueSampleFrames(tone.data() + size_t(at) * 2, std::min(4800u, frames - at));
            });
        producer.join();
    }

    std::vector<AudioSampleProviderChannel*> m_Channels;
    std::vector<AudioSampleProvider::ProviderId> m_Ids;
    LogCapture m_Log;
};
} // namespace

TEST_F(ProviderChannelTest, AChannelForAnUnknownProviderIsNotMadeAndAnEmptyProviderPlaysSilence)
{
    Load();
    const size_t before = AudioSampleProviderChannel::Count();
    EXPECT_EQ(nullptr, AudioSampleProviderChannel::Create(987654));
    EXPECT_EQ(before, AudioSampleProviderChannel::Count());

    const AudioSampleProvider::ProviderId id = NewProvider(2, 48000);
    AudioSampleProviderChannel* channel = Play(id);
    ASSERT_NE(nullptr, channel) << m_Log.Console();
    EXPECT_EQ(before + 1, AudioSampleProviderChannel::Count());
    EXPECT_NE(nullptr, channel->GetDSP());
    EXPECT_TRUE(channel->GetChannel().IsValid());
    // A new provider has padding off. Making the channel switches it on, so an empty queue gives
    // full blocks of silence instead of short reads.
    EXPECT_TRUE(ProviderOf(id).GetSilencePadding());
    const AudioSamples heard = StepCapture(System(), 8);
    // An empty capture has no peak either, so silence means something only once there are frames.
    ASSERT_GT(heard.Frames(), 0u);
    EXPECT_EQ(0.0, Peak(heard.samples));
    EXPECT_EQ("", m_Log.Console());
}

TEST_F(ProviderChannelTest, AToneQueuedByAThreadIsHeardAfterTheLeadInAtItsPitchAndOtherSpeedsKeepIt)
{
    Load();
    struct Case
    {
        float speed;
        double tolerance;
    };
    // Speed 1 runs first, and its count is the base of both ratios at the end.
    double drained[3] = {};
    int index = 0;
    for (const Case c : {Case{1.0f, 1.0}, Case{1.5f, 5.0}, Case{0.5f, 5.0}})
    {
        const AudioSampleProvider::ProviderId id = NewProvider(2, 48000);
        AudioSampleProvider& provider = ProviderOf(id);
        provider.SetPlaybackSpeed(c.speed);
        QueueToneOnAThread(provider, 48000);
        // Read after the producer has finished and before a channel exists, so nothing has been
        // taken yet.
        const uint32_t before = provider.GetAvailableSampleFrameCount();
        AudioSampleProviderChannel* channel = Play(id);
        ASSERT_NE(nullptr, channel) << m_Log.Console();
        const AudioSamples heard = StepCapture(System(), 16);
        // The pitch window below starts at frame 2,048 and is 8,192 frames long.
        ASSERT_GT(heard.Frames(), 8192u + 2048u);
        drained[index++] = double(before - provider.GetAvailableSampleFrameCount());
        if (c.speed == 1.0f)
        {
            for (size_t frame = 0; frame < 64; ++frame)
                ASSERT_EQ(0.0f, heard.samples[frame * 2]) << frame;
            // Past the 64 silent frames this is frame 36 of the tone, about a third of a 440 Hz
            // period, so the sine is well away from zero there.
            EXPECT_GT(std::fabs(heard.samples[100 * 2]), 0.0f);
        }
        for (int side = 0; side < 2; ++side)
        {
            const std::vector<float> samples = heard.Channel(side, 2048, 8192);
            EXPECT_NEAR(440.0, providerpitch::MedianPeriodPitch(samples, heard.rate), c.tolerance) << c.speed;
            if (c.speed == 1.0f)
            {
                EXPECT_NEAR(440.0, DominantFrequency(samples, heard.rate), 1.0);
            }
            EXPECT_GT(Rms(samples), 0.1) << c.speed << " side " << side;
        }
        // Otherwise this channel's tone would go on sounding in the next speed's capture.
        AudioSampleProviderChannel::Destroy(m_Channels.back());
        m_Channels.pop_back();
    }
    // The lead-in of the first block takes nothing; the rest drains at the speed's rate.
    EXPECT_NEAR(1.5, drained[1] / drained[0], 0.02);
    EXPECT_NEAR(0.5, drained[2] / drained[0], 0.02);
    EXPECT_EQ("", m_Log.Console());
}

TEST_F(ProviderChannelTest, VolumesAreClampedAndAClosedSoundSystemLeavesChannelsWithoutKitResources)
{
    Load();
    const AudioSampleProvider::ProviderId id = NewProvider(2, 48000);
    AudioSampleProviderChannel* channel = Play(id);
    ASSERT_NE(nullptr, channel);
    SoundChannelInstance* instance = channel->GetChannel().Get();
    ASSERT_NE(nullptr, instance);
    // Starts outside the clamped range, so a call that wrote nothing cannot pass for a volume of 0
    // or 1.
    float volume = -1.0f;
    AudioSampleProviderChannel::SetVolume(channel, 1.5f);
    EXPECT_EQ(1.0f, instance->m_ChannelVolume);
    ASSERT_EQ(FMOD_OK, instance->GetFMODChannel()->getVolume(&volume));
    EXPECT_EQ(1.0f, volume);
    AudioSampleProviderChannel::SetVolume(channel, -1.0f);
    EXPECT_EQ(0.0f, instance->m_ChannelVolume);
    ASSERT_EQ(FMOD_OK, instance->GetFMODChannel()->getVolume(&volume));
    EXPECT_EQ(0.0f, volume);

    // Heard at volume 0: nothing; at 0.5, half the tone.
    QueueToneOnAThread(ProviderOf(id), 20000);
    EXPECT_EQ(0.0, Peak(StepCapture(System(), 4).samples));
    AudioSampleProviderChannel::SetVolume(channel, 0.5f);
    const AudioSamples heard = StepCapture(System(), 4);
    // The tone's level 0.5 times the volume 0.5 gives a peak of 0.25; the first 1,024 frames are
    // left out of the measurement.
    EXPECT_NEAR(0.25, Peak(heard.Channel(0, 1024, 2048)), 0.01);

    // From here on the channel outlives its kit objects. Setting its volume and destroying it must
    // still work and log nothing. The instance pointer taken above is not used again.
    m_Manager->MainThreadCleanup();
    EXPECT_EQ(nullptr, channel->GetDSP());
    EXPECT_FALSE(channel->GetChannel().IsValid());
    AudioSampleProviderChannel::SetVolume(channel, 1.0f);
    AudioSampleProviderChannel::Destroy(m_Channels.back());
    EXPECT_EQ(nullptr, m_Channels.back()) << "the caller's pointer is cleared";
    // The entry is null by now and is dropped, so the teardown does not pass it to Destroy a
    // second time.
    m_Channels.pop_back();
    EXPECT_EQ("", m_Log.Console());
}
