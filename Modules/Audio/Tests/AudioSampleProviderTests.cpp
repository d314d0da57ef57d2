// Sample providers on their own, without the kit: the queue's capacity and overflow, the low-water notice, the
// consumer's fades, lead-in and padding, the skip after a seek, playback speeds, the registry's references and
// IDs, the script object's notices on the producer's thread, and one producer and one consumer thread at once.

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Tests/SamplePitch.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "Tests/Support/AudioSamples.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace providertest
{
// Stands for the audio module's script class until scripts have their own: it records the engine's calls.
class ScriptProvider : public Tarvik::Object
{
    TARVIK_CLASS(ScriptProvider, Tarvik::Object)

public:
    void InvokeSampleFramesAvailable(int32_t frames);
    void InvokeSampleFramesOverflow(int32_t frames);
};

struct ScriptCall
{
    std::string method;
    int32_t frames;
    // The thread on which the provider made the call, compared later with the producer's.
    std::thread::id thread;
};
// Guards s_Calls, which the producer thread appends to while the test thread clears and copies it.
std::mutex s_CallsMutex;
std::vector<ScriptCall> s_Calls;

void ScriptProvider::InvokeSampleFramesAvailable(int32_t frames)
{
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    s_Calls.push_back({"available", frames, std::this_thread::get_id()});
}
void ScriptProvider::InvokeSampleFramesOverflow(int32_t frames)
{
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    s_Calls.push_back({"overflow", frames, std::this_thread::get_id()});
}

// What the native notices heard.
struct Heard
{
    std::vector<uint32_t> available;
    std::vector<uint32_t> overflow;
    std::vector<uint32_t> freeSpace;
    int destroyed = 0;
    // Kept to compare the address; the object behind it is gone once the notice has returned.
    AudioSampleProvider* destroyedProvider = nullptr;
};
void OnAvailable(void* user, AudioSampleProvider::ProviderId, uint32_t frames)
{
    static_cast<Heard*>(user)->available.push_back(frames);
}
void OnOverflow(void* user, AudioSampleProvider::ProviderId, uint32_t frames)
{
    static_cast<Heard*>(user)->overflow.push_back(frames);
}
void OnFreeSpace(void* user, AudioSampleProvider::ProviderId, uint32_t frames)
{
    static_cast<Heard*>(user)->freeSpace.push_back(frames);
}
void OnDestroyed(void* user, AudioSampleProvider* provider)
{
    ++static_cast<Heard*>(user)->destroyed;
    static_cast<Heard*>(user)->destroyedProvider = provider;
}

// Frames whose every channel holds its own index.
std::vector<float> Counting(size_t frames, int channels, float offset = 0.0f)
{
    std::vector<float> samples(frames * size_t(channels));
    // Samples are interleaved: frame i of channel c lies at i * channels + c.
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] = offset + float(i);
    return samples;
}

// Needs no sound system: the tests queue and consume directly on the provider, so each block size
// and each order of calls is their own choice.
class SampleProviderTest : public EngineTest
{
protected:
    // Drops the registry's references. A test's own Ref objects have ended before this runs, and
    // an ID already removed just gives false.
    void TearDown() override
    {
        for (AudioSampleProvider::ProviderId id : m_Ids)
            AudioSampleProvider::Remove(id);
        m_Ids.clear();
        EngineTest::TearDown();
    }
    // A registered provider and the test's own reference to it.
    AudioSampleProvider::Ref Make(uint16_t channels, uint32_t rate)
    {
        const AudioSampleProvider::ProviderId id = AudioSampleProvider::Create(channels, rate);
        m_Ids.push_back(id);
        AudioSampleProvider::Ref reference;
        EXPECT_TRUE(AudioSampleProvider::Acquire(id, reference));
        return reference;
    }
    // The length goes in as samples but the result comes back as frames: a stereo buffer of 512
    // floats asks for 256 frames.
    uint32_t Consume(AudioSampleProvider& provider, std::vector<float>& out)
    {
        return provider.ConsumeSampleFrames(out.data(), uint32_t(out.size()));
    }

    std::vector<AudioSampleProvider::ProviderId> m_Ids;
    LogCapture m_Log;
};
} // namespace providertest

// Gives the class its image, namespace and script name and binds both methods by name. The script
// object test loads the same image, so the provider's notices end up in these methods.
TARVIK_REGISTER(providertest::ScriptProvider, ZorvaEngine::kAudioModuleImage, "ZorvaEngine.Experimental.Audio",
                "AudioSampleProvider")
{
    r.Method("InvokeSampleFramesAvailable", &providertest::ScriptProvider::InvokeSampleFramesAvailable);
    r.Method("InvokeSampleFramesOverflow", &providertest::ScriptProvider::InvokeSampleFramesOverflow);
}

using providertest::Counting;
using providertest::Heard;
using providertest::SampleProviderTest;

TEST_F(SampleProviderTest, AFullQueueKeepsWhatItHeldAndReportsTheNewestFramesDropped)
{
    AudioSampleProvider::Ref provider = Make(2, 48000);
    Heard heard;
    provider->SetSampleFramesOverflowHandler(&providertest::OnOverflow, &heard);
    // The queue holds one second: as many frames as the rate, whatever the number of channels.
    EXPECT_EQ(48000u, provider->GetMaxSampleFrameCount());
    EXPECT_EQ(48000u, provider->GetFreeSampleFrameCount());

    const std::vector<float> offered = Counting(50000, 2);
    // Of 50,000 frames offered 48,000 fit; the last 2,000 are dropped and the count returned is
    // what was taken.
    EXPECT_EQ(48000u, provider->QueueSampleFrames(offered.data(), 50000));
    EXPECT_EQ((std::vector<uint32_t>{2000}), heard.overflow);
    EXPECT_EQ(1, m_Log.Count("AudioSampleProvider buffer overflow. 2000 sample frames discarded."));
    EXPECT_EQ(0u, provider->GetFreeSampleFrameCount());
    EXPECT_EQ(0u, provider->QueueSampleFrames(offered.data(), 1)) << "a full queue takes nothing more";
    // Each overflowing call gives a notice of its own, with only its own dropped frames.
    EXPECT_EQ((std::vector<uint32_t>{2000, 1}), heard.overflow);

    // One block takes the lead-in and everything held: frames 0 to 47,999 in order, never the dropped ones.
    std::vector<float> out(size_t(48000 + 64) * 2, -1.0f);
    // 64 frames of lead-in plus the 48,000 held. The buffer has exactly that length, so the queue
    // runs empty at its end and the closing fade falls into this block.
    EXPECT_EQ(48064u, Consume(*provider, out));
    EXPECT_EQ(0.0f, out[0]);
    // Frame n of the queue comes out at 64 + n. Frame 100 lies behind the 64-frame fade-in, so it
    // has its full value.
    EXPECT_EQ(100.0f, out[(64 + 100) * 2]);
    // The closing fade covers frames 47,936 to 47,999, so 47,935 is the last one at full level.
    EXPECT_EQ(47935.0f, out[(64 + 47935) * 2 + 1]) << "full level up to the closing fade";
    EXPECT_EQ(0.0f, out[(64 + 47999) * 2]) << "the last frame read closes the fade";
    EXPECT_LT(out[(64 + 47998) * 2], 47998.0f);

    // Queueing switched off, a null buffer and a provider of no channels take nothing and report nothing.
    provider->SetQueueingEnabled(false);
    EXPECT_EQ(0u, provider->QueueSampleFrames(offered.data(), 10));
    provider->SetQueueingEnabled(true);
    EXPECT_EQ(0u, provider->QueueSampleFrames(nullptr, 10));
    AudioSampleProvider::Ref none = Make(0, 48000);
    EXPECT_EQ(0u, none->QueueSampleFrames(offered.data(), 10));
    EXPECT_EQ(0u, none->GetFreeSampleFrameCount());
    EXPECT_EQ(0u, none->ConsumeSampleFrames(out.data(), 100));
    // Both entries stem from the overflows further up; the refused calls added none.
    EXPECT_EQ(2u, heard.overflow.size());
}

TEST_F(SampleProviderTest, TheLowWaterNoticeFiresWhenTheMarkIsCrossedOrRaised)
{
    // Mono at 2,000 Hz: room for 2,000 frames.
    AudioSampleProvider::Ref provider = Make(1, 2000);
    Heard heard;
    provider->SetSampleFramesAvailableHandler(&providertest::OnAvailable, &heard);
    // The mark counts free frames, not queued ones: the notice comes when the free space falls to
    // it from above.
    provider->SetFreeSampleFrameCountLowThreshold(1000);
    const std::vector<float> samples(2000, 0.5f);

    provider->QueueSampleFrames(samples.data(), 500);
    EXPECT_TRUE(heard.available.empty()) << "1,500 frames free";
    provider->QueueSampleFrames(samples.data(), 700);
    EXPECT_EQ((std::vector<uint32_t>{1200}), heard.available) << "1,500 to 800 free; faded out, all 1,200 count";
    provider->QueueSampleFrames(samples.data(), 200);
    EXPECT_EQ(1u, heard.available.size()) << "800 to 600 free: the mark was passed already";

    // Once playing (not faded out), the closing fade's 64 frames are not counted; frames to skip are not either.
    std::vector<float> out(300);
    // The first 64 of these frames are lead-in and take nothing, so 236 leave the queue: 1,400 -
    // 236 = 1,164 remain.
    EXPECT_EQ(300u, provider->ConsumeSampleFrames(out.data(), 300));
    provider->AddFramesToDiscard(100);
    // 836 frames are free at this point, already under the old mark of 1,000. Only the raise can
    // make the next call notify.
    provider->SetFreeSampleFrameCountLowThreshold(1100);
    provider->QueueSampleFrames(samples.data(), 100);
    ASSERT_EQ(2u, heard.available.size()) << "a raised mark notifies again";
    // 1,164 held and 100 new, less the 100 to skip and the 64 of the closing fade: 1,100 frames
    // that can be played.
    EXPECT_EQ(1400u - 236u + 100u - 100u - 64u, heard.available[1]);
    provider->QueueSampleFrames(samples.data(), 10);
    // The mark was neither crossed nor raised since the last notice.
    EXPECT_EQ(2u, heard.available.size());
}

TEST_F(SampleProviderTest, ConsumersGetALeadInThenAFadeInAndPaddingOrNothingWhenTheQueueIsEmpty)
{
    AudioSampleProvider::Ref provider = Make(2, 48000);
    Heard heard;
    provider->SetFreeSpaceHandler(&providertest::OnFreeSpace, &heard);
    std::vector<float> out(256 * 2, -1.0f);

    EXPECT_EQ(0u, Consume(*provider, out)) << "empty, no padding";
    EXPECT_EQ((std::vector<uint32_t>{48000}), heard.freeSpace) << "the producer is asked first";
    provider->SetSilencePadding(true);
    // Padding counts as delivered, so an empty queue still returns the whole block.
    EXPECT_EQ(256u, Consume(*provider, out));
    for (float sample : out)
        ASSERT_EQ(0.0f, sample);
    EXPECT_EQ(0u, provider->ConsumeSampleFrames(out.data(), 1)) << "less than a frame";

    const std::vector<float> ones(1000 * 2, 1.0f);
    provider->QueueSampleFrames(ones.data(), 1000);
    // Filled with a value that is neither silence nor audio, so a sample the call left untouched
    // would show.
    std::fill(out.begin(), out.end(), -1.0f);
    // Frames 0 to 63 are the silent lead-in, 64 to 127 the fade-in, and 128 to 255 play at full
    // level; 192 frames come out of the queue.
    EXPECT_EQ(256u, Consume(*provider, out));
    for (size_t frame = 0; frame < 64; ++frame)
        ASSERT_EQ(0.0f, out[frame * 2]) << frame;
    // The fade's first step is already above 0, and its 64th, at frame 127, is exactly 1. No audio
    // frame of an opening fade is lost to a gain of 0.
    EXPECT_NEAR(0.00060228f, out[64 * 2], 1e-7f);
    EXPECT_EQ(out[64 * 2], out[64 * 2 + 1]);
    for (size_t frame = 65; frame < 128; ++frame)
        ASSERT_GT(out[frame * 2], out[(frame - 1) * 2]) << frame;
    EXPECT_EQ(1.0f, out[127 * 2]);
    EXPECT_EQ(1.0f, out[255 * 2 + 1]);
    EXPECT_EQ(1000u - 192u, provider->GetAvailableSampleFrameCount()) << "the lead-in takes nothing from the queue";

    // A short read closes with a fade, pads the rest, and the next audio starts with a lead-in again.
    std::vector<float> rest(900 * 2, -1.0f);
    // 808 frames were left: 0 to 743 play in full, 744 to 807 fade out, and 808 to 899 are
    // padding. The checks below pick one frame from each part.
    EXPECT_EQ(900u, Consume(*provider, rest));
    EXPECT_EQ(0.0f, rest[807 * 2]) << "the last frame read is silent";
    EXPECT_GT(rest[700 * 2], 0.99f);
    EXPECT_EQ(0.0f, rest[850 * 2]);
    provider->QueueSampleFrames(ones.data(), 1000);
    std::fill(out.begin(), out.end(), -1.0f);
    // The short read ended faded out, so this block opens like the very first one, with 64 silent
    // frames before the sound.
    Consume(*provider, out);
    EXPECT_EQ(0.0f, out[63 * 2]);
    EXPECT_GT(out[64 * 2], 0.0f);

    // Without padding, a short block ends after what was read.
    provider->SetSilencePadding(false);
    std::vector<float> big(2000 * 2);
    // The block before took 192 of the 1,000 frames, which leaves 808. With a new lead-in of 64
    // the call returns 872 of the 2,000 frames asked for.
    EXPECT_EQ(808u + 64u, Consume(*provider, big)) << "the padding change leads in again";
}

TEST_F(SampleProviderTest, AfterASeekAtMostSixtyFourFramesOfOldAudioFadeOutAndTheRestIsSkipped)
{
    AudioSampleProvider::Ref provider = Make(2, 48000);
    provider->SetSilencePadding(true);
    const std::vector<float> ones(1000 * 2, 1.0f);
    provider->QueueSampleFrames(ones.data(), 1000);
    std::vector<float> out(256 * 2);
    Consume(*provider, out);
    EXPECT_EQ(808u, provider->GetAvailableSampleFrameCount());

    // Only notes how many frames are to be skipped; they stay in the queue, which is why 64 of
    // them can still be played as a fade.
    provider->DiscardQueuedFrames();
    EXPECT_EQ(808, provider->GetFramesToDiscard());
    const std::vector<float> twos(500 * 2, 2.0f);
    provider->QueueSampleFrames(twos.data(), 500);
    // Old frames 0 to 63 fade out, the other 744 are skipped, and 192 new frames fill the rest of
    // the block. No silence comes between old and new.
    EXPECT_EQ(256u, Consume(*provider, out));
    // The closing fade mirrors the opening one: its first gain is 1 minus the first step of the
    // fade-in.
    EXPECT_NEAR(0.9993978f, out[0], 1e-6f);
    EXPECT_EQ(0.0f, out[63 * 2]);
    EXPECT_NEAR(2.0f * 0.00060228f, out[64 * 2], 1e-6f) << "the new audio fades in at once";
    EXPECT_EQ(2.0f, out[127 * 2]);
    EXPECT_EQ(2.0f, out[255 * 2 + 1]);
    EXPECT_EQ(0, provider->GetFramesToDiscard());
    EXPECT_EQ(500u - 192u, provider->GetAvailableSampleFrameCount());

    // Faded out already, a skip plays none of the old audio and no lead-in.
    provider->DiscardQueuedFrames();
    std::vector<float> drain(1000 * 2);
    // Uses up the 308 frames left, fading out on the way and padding the rest. The provider is
    // then faded out with an empty queue, as the next step needs.
    Consume(*provider, drain);
    provider->QueueSampleFrames(ones.data(), 300);
    provider->AddFramesToDiscard(100);
    EXPECT_EQ(256u, Consume(*provider, out));
    EXPECT_NEAR(0.00060228f, out[0], 1e-7f);
    // 100 frames are skipped and 200 played, which empties the queue, and 56 frames are padding.
    // With a lead-in only 192 could have been played and 8 would be left.
    EXPECT_EQ(0u, provider->GetAvailableSampleFrameCount());
    EXPECT_EQ(0, provider->GetFramesToDiscard());
}

TEST_F(SampleProviderTest, SpeedZeroPlaysNothingAndNegativeSpeedsAreIgnored)
{
    AudioSampleProvider::Ref provider = Make(2, 48000);
    provider->SetPlaybackSpeed(-1.0f);
    EXPECT_EQ(1.0f, provider->GetPlaybackSpeed());
    // Not a number fails every ordered comparison, so a check for speeds below 0 alone would let
    // it through.
    provider->SetPlaybackSpeed(std::nanf(""));
    EXPECT_EQ(1.0f, provider->GetPlaybackSpeed());
    provider->SetPlaybackSpeed(0.0f);
    EXPECT_EQ(0.0f, provider->GetPlaybackSpeed());

    const std::vector<float> ones(1000 * 2, 1.0f);
    provider->QueueSampleFrames(ones.data(), 1000);
    std::vector<float> out(256 * 2, -1.0f);
    EXPECT_EQ(0u, Consume(*provider, out));
    EXPECT_EQ(0u, Consume(*provider, out));
    provider->SetSilencePadding(true);
    // At speed 0 padding alone fills the block, so a consumer that needs full blocks still gets
    // them.
    EXPECT_EQ(256u, Consume(*provider, out));
    for (float sample : out)
        ASSERT_EQ(0.0f, sample);
    EXPECT_EQ(1000u, provider->GetAvailableSampleFrameCount()) << "nothing was taken";
}

TEST_F(SampleProviderTest, OtherSpeedsKeepThePitchAndDrainTheQueueAtTheirRate)
{
    struct Case
    {
        float speed;
        // The block length times the speed: 1,024 * 1.5 = 1,536 and 1,024 * 0.5 = 512.
        double takenPerBlock;
    };
    for (const Case c : {Case{1.5f, 1536.0}, Case{0.5f, 512.0}, Case{1.0f, 1024.0}})
    {
        AudioSampleProvider::Ref provider = Make(2, 48000);
        provider->SetPlaybackSpeed(c.speed);
        const std::vector<float> sine = SineFrames(440.0, 48000, 40000, 2);
        // Enough for all speeds: 16 blocks at 1.5 take less than 24,576 frames, so the queue never
        // runs dry and no closing fade disturbs the measurement.
        provider->QueueSampleFrames(sine.data(), 40000);
        AudioSamples heard;
        heard.rate = 48000;
        heard.channels = 2;
        std::vector<float> block(1024 * 2);
        const uint32_t before = provider->GetAvailableSampleFrameCount();
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(1024u, Consume(*provider, block)) << c.speed;
            heard.samples.insert(heard.samples.end(), block.begin(), block.end());
        }
        // The first block holds the lead-in (64 frames that take nothing).
        const double taken = double(before - provider->GetAvailableSampleFrameCount());
        // The lead-in is counted in output frames, so it is scaled by the speed too: at 1.5 it is
        // 24,576 - 96 = 24,480 frames.
        EXPECT_NEAR(c.takenPerBlock * 16.0 - c.speed * 64.0, taken, 2.0) << c.speed;
        for (int side = 0; side < 2; ++side)
        {
            // Starts 2,048 frames in, well past the lead-in and the fade-in, so that pitch and
            // level are measured on steady sound.
            const std::vector<float> samples = heard.Channel(side, 2048, 8192);
            EXPECT_NEAR(440.0, providerpitch::MedianPeriodPitch(samples, 48000), 2.0) << c.speed;
            EXPECT_GT(Rms(samples), 0.25) << c.speed;
            if (c.speed == 1.0f)
            {
                EXPECT_NEAR(440.0, DominantFrequency(samples, 48000), 1.0);
            }
        }
    }
}

TEST_F(SampleProviderTest, TheRegistryHoldsOneReferenceAndIdsAreNeverZero)
{
    Heard heard;
    // Not put into m_Ids, because the test removes this provider itself.
    const AudioSampleProvider::ProviderId id = AudioSampleProvider::Create(2, 100);
    EXPECT_NE(0u, id);
    EXPECT_TRUE(AudioSampleProvider::Exists(id));
    AudioSampleProvider::Ref held;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, held));
    AudioSampleProvider* provider = held.Get();
    provider->SetDestroyedHandler(&providertest::OnDestroyed, &heard);
    // One reference is the registry's and one is the test's.
    EXPECT_EQ(2, provider->GetRefCount());

    // A copy takes a reference of its own, so it has to be reset before the counts further down
    // are checked.
    AudioSampleProvider::Ref untouched = held;
    EXPECT_FALSE(AudioSampleProvider::Acquire(id + 1000, untouched));
    EXPECT_EQ(provider, untouched.Get()) << "an unknown ID leaves the reference as it was";
    untouched.Reset();

    EXPECT_TRUE(AudioSampleProvider::Remove(id));
    EXPECT_FALSE(AudioSampleProvider::Exists(id));
    EXPECT_FALSE(AudioSampleProvider::Remove(id));
    EXPECT_EQ(0, heard.destroyed) << "the last holder keeps it";
    // Removing the ID gave up the registry's reference; the one in held keeps the object usable
    // through the raw pointer.
    EXPECT_EQ(1, provider->GetRefCount());
    held.Reset();
    EXPECT_EQ(1, heard.destroyed);
    EXPECT_EQ(provider, heard.destroyedProvider);

    // Around the wrap of the counter: the IDs go on at 1.
    AudioSampleProvider::SetLastId(0xFFFFFFFEu);
    const AudioSampleProvider::ProviderId last = AudioSampleProvider::Create(1, 100);
    const AudioSampleProvider::ProviderId wrapped = AudioSampleProvider::Create(1, 100);
    m_Ids.push_back(last);
    m_Ids.push_back(wrapped);
    EXPECT_EQ(0xFFFFFFFFu, last);
    EXPECT_NE(0u, wrapped);
    EXPECT_TRUE(AudioSampleProvider::Exists(wrapped));
    // Brings the counter back to just above the ID the test began with, so that providers made
    // later do not carry on from the wrap.
    AudioSampleProvider::SetLastId(id + 10);
}

TEST_F(SampleProviderTest, ALinkedScriptObjectHearsBothNoticesOnTheProducersThread)
{
    scriptingtest::CoreModuleScriptScope scripts("Audio Sample Provider Tests Domain",
                                                 {ZorvaEngine::kAudioModuleImage});
    {
        std::lock_guard<std::mutex> lock(providertest::s_CallsMutex);
        // The list is static and outlives a single test, so calls noted in an earlier run have to
        // go.
        providertest::s_Calls.clear();
    }
    AudioSampleProvider::Ref provider = Make(1, 1000);
    ScriptingGCHandle keep;
    // The strong handle keeps the script object from being collected until the release at the end,
    // however the provider refers to it.
    keep.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(Tarvik::New<providertest::ScriptProvider>()));
    provider->SetScriptingObject(keep.Resolve());
    provider->SetFreeSampleFrameCountLowThreshold(100);
    const std::vector<float> samples(1200, 0.25f);

    std::thread::id producer;
    std::thread thread(
        [&]
        {
            // Written on the producer thread and read only after the join, so it needs no lock.
            producer = std::this_thread::get_id();
            provider->QueueSampleFrames(samples.data(), 950); // crosses the mark, available events off
            provider->SetEnableSampleFramesAvailableEvents(true);
            provider->SetFreeSampleFrameCountLowThreshold(200);
            // Leaves 40 of the 1,000 frames free, below the raised mark of 200. Nothing has been
            // played yet, so all 960 held frames are reported.
            provider->QueueSampleFrames(samples.data(), 10); // the raised mark
            // 40 of these frames still fit, the other 60 are reported as overflow.
            provider->QueueSampleFrames(samples.data(), 100); // 60 dropped
        });
    thread.join();
    std::vector<providertest::ScriptCall> calls;
    {
        std::lock_guard<std::mutex> lock(providertest::s_CallsMutex);
        calls = providertest::s_Calls;
    }
    ASSERT_EQ(2u, calls.size()) << m_Log.Console();
    EXPECT_EQ("available", calls[0].method);
    EXPECT_EQ(960, calls[0].frames);
    EXPECT_EQ("overflow", calls[1].method);
    EXPECT_EQ(60, calls[1].frames);
    for (const providertest::ScriptCall& call : calls)
        EXPECT_EQ(producer, call.thread);

    // Unlinked, the script hears nothing.
    provider->SetScriptingObject(nullptr);
    // The queue is full, so these frames overflow; if the object were still linked, a third call
    // would be noted.
    provider->QueueSampleFrames(samples.data(), 10);
    std::lock_guard<std::mutex> lock(providertest::s_CallsMutex);
    EXPECT_EQ(2u, providertest::s_Calls.size());
    keep.Release();
}

// One producer and one consumer thread, blocks of random sizes, a million frames at speed 1: every frame that
// is heard comes once and in order. Channel 0 carries the frame's number and channel 1 a constant 1, so the
// gain of a fade divides out; only frames at gain 0 (the closing frame of a fade) cannot be told.
TEST_F(SampleProviderTest, AProducerAndAConsumerThreadPassEveryFrameOnceAndInOrder)
{
    // Below 16,777,216, up to which a float holds every whole number exactly, so each frame number
    // survives being stored as a sample.
    constexpr uint32_t kFrames = 1000000;
    AudioSampleProvider::Ref provider = Make(2, 48000);
    std::atomic<bool> produced{false};
    std::thread producer(
        [&]
        {
            // Fixed seeds here and in the consumer give the same row of random numbers in each
            // run; how the two threads interleave still varies.
            std::mt19937 random(7);
            std::vector<float> block;
            uint32_t next = 0;
            while (next < kFrames)
            {
                const uint32_t count = std::min<uint32_t>(kFrames - next, 1 + random() % 3000);
                block.resize(size_t(count) * 2);
                for (uint32_t i = 0; i < count; ++i)
                {
                    block[size_t(i) * 2] = float(next + i);
                    block[size_t(i) * 2 + 1] = 1.0f;
                }
                // Only the consumer changes the queue in the meantime, and it can only free more
                // space. What fits now still fits at the call below, so nothing overflows.
                const uint32_t free = provider->GetFreeSampleFrameCount();
                const uint32_t fits = std::min(count, free);
                if (fits == 0)
                {
                    std::this_thread::yield();
                    // The next round draws a new block size but starts from the same frame number,
                    // so waiting loses nothing.
                    continue;
                }
                EXPECT_EQ(fits, provider->QueueSampleFrames(block.data(), fits));
                next += fits;
            }
            // Set after the last frame is queued, so a consumer that sees it knows that no more
            // will come.
            produced = true;
        });
    // Each frame heard, and whether silence came just before it.
    std::vector<std::pair<int64_t, bool>> heard;
    heard.reserve(kFrames);
    {
        std::mt19937 random(11);
        std::vector<float> block;
        // Carried over from block to block, since a fade can end in one block and the next frame
        // be heard in another.
        bool silence = false;
        bool done = false;
        while (!done)
        {
            // The flag has to be read before the queue is looked at. The other way round, the
            // producer could queue its last frames and set the flag between the two reads, and the
            // loop would end with frames still waiting.
            done = produced.load() && provider->GetAvailableSampleFrameCount() == 0;
            block.resize(size_t(1 + random() % 2000) * 2);
            const uint32_t got = provider->ConsumeSampleFrames(block.data(), uint32_t(block.size()));
            for (uint32_t i = 0; i < got; ++i)
            {
                const float value = block[size_t(i) * 2];
                const float gain = block[size_t(i) * 2 + 1];
                if (gain > 0.0f)
                {
                    // Both channels get the same gain, so 1,000 at gain 0.25 arrives as 250 and
                    // 0.25 and divides back to 1,000. Rounding a sample to float shifts the result
                    // by about 0.06 at most near one million, so the nearest whole number is the
                    // right one.
                    heard.emplace_back(std::llround(double(value) / double(gain)), silence);
                    silence = false;
                }
                else
                    silence = true;
            }
            if (got == 0)
                std::this_thread::yield();
        }
    }
    producer.join();
    ASSERT_FALSE(heard.empty());
    // The lead-in is silence without a number, and the first step of the fade-in is above 0, so
    // frame 0 can be told.
    EXPECT_EQ(0, heard.front().first);
    // When the queue runs dry at the end, the last frame, 999,999, closes the fade at gain 0. The
    // last one that can be told is then 999,998.
    EXPECT_GE(heard.back().first, int64_t(kFrames) - 2);
    size_t wrong = 0;
    size_t missing = 0;
    for (size_t i = 1; i < heard.size(); ++i)
    {
        // 1 for neighbouring frames. A repeated frame gives 0 and a reordered one can give a
        // negative step, which is why the difference is signed.
        const int64_t step = heard[i].first - heard[i - 1].first;
        // A closing fade of 64 frames ends on a frame at gain 0: the one frame that may be missing.
        if (step == 2 && heard[i].second)
            ++missing;
        else if (step != 1)
            ++wrong;
    }
    EXPECT_EQ(0u, wrong) << "frames repeated, lost or out of order";
    // The numbers 0 to the last one heard must all be accounted for: if that is 999,998 and 3 were
    // missing, 999,996 entries were heard.
    EXPECT_EQ(size_t(heard.back().first + 1), heard.size() + missing);
}
