// Controller haptics over a block whose callbacks a test scripts: impulses played as buffers, channel buffers,
// the pump's slices at the plug-in's optimal fill, and stopping.

#include "Modules/VR/VRHaptics.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// What the block's callbacks answer and what they heard. The callbacks are plain function pointers
// with no user data, so they reach the running test's instance through s_Fake.
struct FakeHaptics
{
    HapticCapabilities caps{};
    bool capabilitiesAnswer = true;
    // Free space in the plug-in's queue, then the samples already waiting there. The pump sends no
    // more than the first, and no more than brings the second up to the optimal size.
    HapticDeviceState state{0, 0};
    struct Slice
    {
        uint32_t device;
        uint32_t channel;
        std::vector<uint8_t> samples;
    };
    std::vector<Slice> slices;
    std::vector<uint32_t> stops;
    int impulses = 0;
};
FakeHaptics* s_Fake = nullptr;

// Fills the record even when it answers false, so a refused query proves that the return value
// decides, not the contents.
bool Capabilities(uint32_t, void* out)
{
    std::memcpy(out, &s_Fake->caps, sizeof(HapticCapabilities));
    return s_Fake->capabilitiesAnswer;
}

void Samples(uint32_t device, uint32_t channel, const uint8_t* samples, uint32_t count)
{
    // Copied, so a slice can still be compared after the channel's buffer has changed. A call with
    // a count of 0 is recorded too, as an empty slice.
    s_Fake->slices.push_back({device, channel, std::vector<uint8_t>(samples, samples + count)});
}

void State(uint32_t, uint32_t, void* out)
{
    std::memcpy(out, &s_Fake->state, sizeof(s_Fake->state));
}

void StopDevice(uint32_t device)
{
    s_Fake->stops.push_back(device);
}

bool Impulse(uint32_t, int32_t, float, float)
{
    ++s_Fake->impulses;
    return true;
}

class VRHapticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Fake = &m_Fake;
        // Zeroing leaves hapticImpulse null, so an impulse has to be turned into buffer samples
        // until a test installs that callback.
        std::memset(&m_Block, 0, sizeof(m_Block));
        m_Block.hapticCapabilities = &Capabilities;
        m_Block.hapticSamples = &Samples;
        m_Block.hapticState = &State;
        m_Block.hapticStop = &StopDevice;
        // A buffer-only device at 320 Hz.
        m_Fake.caps.channelCount = 1;
        m_Fake.caps.supportsBuffer = true;
        m_Fake.caps.bufferFrequency = 320;
        m_Fake.caps.bufferMaxSize = 100;
        m_Fake.caps.bufferOptimalSize = 40;
    }
    void TearDown() override { s_Fake = nullptr; }

    FakeHaptics m_Fake;
    // VRHaptics works on this block through a pointer, so a callback changed after construction
    // takes effect at the next call.
    VRDeviceBlock m_Block;
};

TEST_F(VRHapticsTest, AnImpulseOnABufferOnlyDeviceQueuesSamplesOfItsStrength)
{
    VRHaptics haptics(&m_Block);
    ASSERT_TRUE(haptics.QueryDevice(3));
    struct Case
    {
        float amplitude;
        float duration;
        uint32_t count;
        uint8_t sample;
    };
    // At 320 Hz, 0.5 s is 160 samples and 0.1 s is 32. The sample byte is the amplitude times 255
    // with the fraction dropped, so 127.5 becomes 127. The longest impulses come first, so the
    // 32-sample case meets a buffer that has already grown.
    const Case cases[] = {{1.0f, 0.5f, 160, 255}, {0.5f, 0.5f, 160, 127}, {1.0f, 0.1f, 32, 255}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(haptics.SendImpulse(3, 0, c.amplitude, c.duration));
        HapticChannelState state;
        ASSERT_TRUE(haptics.GetChannelState(3, 0, &state));
        EXPECT_EQ(state.queued, c.count);
        EXPECT_EQ(state.sent, 0u);
        // Grown to the longest impulse, never shrunk.
        EXPECT_EQ(state.samples.size(), 160u);
        for (uint32_t i = 0; i < c.count; ++i)
            ASSERT_EQ(state.samples[i], c.sample) << i;
    }
    // Channel 1 is past the single channel, -1 is below the first, and device 4 was not queried.
    EXPECT_FALSE(haptics.SendImpulse(3, 1, 1.0f, 0.5f));
    EXPECT_FALSE(haptics.SendImpulse(3, -1, 1.0f, 0.5f));
    EXPECT_FALSE(haptics.SendImpulse(4, 0, 1.0f, 0.5f));
    // With the callback in place the same call reaches the plug-in as one impulse.
    m_Block.hapticImpulse = &Impulse;
    EXPECT_TRUE(haptics.SendImpulse(3, 0, 1.0f, 0.5f));
    EXPECT_EQ(m_Fake.impulses, 1);
}

// A script's duration is not bounded: the channel never takes more than a fixed ceiling of samples, which still
// holds impulses far longer than the device's own queue (they stream to it a slice per frame).
TEST_F(VRHapticsTest, AnImpulseLongerThanAChannelHoldsIsCutWithAWarning)
{
    VRHaptics haptics(&m_Block);
    ASSERT_TRUE(haptics.QueryDevice(3));
    struct Case
    {
        float duration;
        uint32_t count;
        bool warned;
    };
    const uint32_t ceiling = 1u << 20;
    // 1048576 samples at 320 Hz last 3276.8 s: 3276.75 s gives 1048560 and passes uncut, 3277 s
    // would give 1048640 and is cut. 1e30 s fits no 32-bit count, so the limit has to apply before
    // the conversion to an integer. Negative and NaN durations queue nothing and still succeed.
    const Case cases[] = {{1e7f, ceiling, true},  {1e30f, ceiling, true}, {3276.75f, ceiling - 16, false},
                          {3277.0f, ceiling, true}, {60.0f, 19200, false}, {-5.0f, 0, false},
                          {std::nanf(""), 0, false}};
    for (const Case& c : cases)
    {
        LogCapture log;
        ASSERT_TRUE(haptics.SendImpulse(3, 0, 1.0f, c.duration));
        HapticChannelState state;
        ASSERT_TRUE(haptics.GetChannelState(3, 0, &state));
        EXPECT_EQ(c.count, state.queued) << c.duration;
        EXPECT_LE(state.samples.size(), size_t(ceiling)) << c.duration;
        EXPECT_EQ(c.warned ? 1 : 0, log.Count("is cut to 1048576 samples")) << c.duration;
        // With a count of 0 the index below would wrap around.
        if (c.count != 0)
        {
            EXPECT_EQ(255, state.samples[c.count - 1]) << c.duration;
        }
    }
}

TEST_F(VRHapticsTest, QueryingADeviceTwiceAddsItsChannelsAgain)
{
    m_Fake.caps.channelCount = 2;
    VRHaptics haptics(&m_Block);
    ASSERT_TRUE(haptics.QueryDevice(3));
    EXPECT_EQ(haptics.GetChannelCount(3), 2u);
    ASSERT_TRUE(haptics.QueryDevice(3));
    EXPECT_EQ(haptics.GetChannelCount(3), 4u);
    HapticChannelState state;
    // Channel 3 is the last of the second pair; its buffer starts out at bufferMaxSize.
    ASSERT_TRUE(haptics.GetChannelState(3, 3, &state));
    EXPECT_EQ(state.samples.size(), 100u);
    // Devices without haptics, or a failing callback, get no entry.
    m_Fake.caps.supportsBuffer = false;
    EXPECT_FALSE(haptics.QueryDevice(4));
    m_Fake.caps.supportsBuffer = true;
    m_Fake.capabilitiesAnswer = false;
    EXPECT_FALSE(haptics.QueryDevice(5));
    EXPECT_EQ(haptics.GetChannelCount(5), 0u);
}

TEST_F(VRHapticsTest, ThePumpTopsThePlugInsQueueUpToItsOptimalFill)
{
    VRHaptics haptics(&m_Block);
    ASSERT_TRUE(haptics.QueryDevice(3));
    std::vector<uint8_t> samples(50);
    // Each sample holds its own index, so the first byte of a slice tells where in the buffer that
    // slice starts.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i);
    ASSERT_TRUE(haptics.SendBuffer(3, 0, samples.data(), 50));
    // Both refusals leave the 50 samples queued above as they are; the frames below still add up
    // to 50.
    EXPECT_FALSE(haptics.SendBuffer(3, 0, samples.data(), 0));
    EXPECT_FALSE(haptics.SendBuffer(3, 0, nullptr, 5));
    struct Frame
    {
        HapticDeviceState state;
        uint32_t sent;
        // Stays true in a frame with no room, where an empty slice is delivered, and in the frame
        // that sends the last 15 samples. The Update after that finds nothing left and ends
        // playback without calling the plug-in.
        bool playing;
    };
    // Room for 30 below the optimal 40, then the free space bounds it, then more queued than optimal.
    const Frame frames[] = {{{100, 10}, 30, true}, {{5, 0}, 5, true}, {{100, 60}, 0, true}, {{100, 0}, 15, true},
                            {{100, 0}, 0, false}};
    uint32_t total = 0;
    for (const Frame& frame : frames)
    {
        m_Fake.slices.clear();
        m_Fake.state = frame.state;
        haptics.Update();
        total += frame.sent;
        if (frame.playing)
        {
            ASSERT_EQ(m_Fake.slices.size(), 1u);
            EXPECT_EQ(m_Fake.slices[0].samples.size(), frame.sent);
            if (frame.sent != 0)
            {
                // The running total minus this frame's share is the slice's offset: 0, then 30,
                // then 35.
                EXPECT_EQ(m_Fake.slices[0].samples[0], uint8_t(total - frame.sent));
            }
        }
        else
            EXPECT_TRUE(m_Fake.slices.empty());
        EXPECT_EQ(haptics.IsPlaying(3), frame.playing);
    }
    EXPECT_EQ(total, 50u);
}

TEST_F(VRHapticsTest, WithoutAStateCallbackNothingIsSent)
{
    m_Block.hapticState = nullptr;
    VRHaptics haptics(&m_Block);
    ASSERT_TRUE(haptics.QueryDevice(3));
    const uint8_t samples[4] = {1, 2, 3, 4};
    ASSERT_TRUE(haptics.SendBuffer(3, 0, samples, 4));
    EXPECT_EQ(haptics.GetAcceptableSampleCount(3, 0), 0u);
    haptics.Update();
    // With no room reported the pump still makes its call, carrying zero samples.
    ASSERT_EQ(m_Fake.slices.size(), 1u);
    EXPECT_TRUE(m_Fake.slices[0].samples.empty());
}

TEST_F(VRHapticsTest, StopRewindsPlayingBuffersAndLeavesImpulseDevicesBuffersAlone)
{
    VRHaptics haptics(&m_Block);
    ASSERT_TRUE(haptics.QueryDevice(3));
    const uint8_t samples[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(haptics.SendBuffer(3, 0, samples, 8));
    // Two free places let 2 of the 8 samples out, so Stop meets a buffer in the middle of playing
    // and has to clear both counters.
    m_Fake.state = {2, 0};
    haptics.Update();
    ASSERT_TRUE(haptics.IsPlaying(3));
    haptics.Stop(3);
    HapticChannelState state;
    ASSERT_TRUE(haptics.GetChannelState(3, 0, &state));
    EXPECT_EQ(state.queued, 0u);
    EXPECT_EQ(state.sent, 0u);
    EXPECT_FALSE(haptics.IsPlaying(3));

    m_Fake.caps.supportsBuffer = false;
    m_Fake.caps.supportsImpulse = true;
    m_Fake.caps.bufferMaxSize = 0;
    ASSERT_TRUE(haptics.QueryDevice(4));
    // A device with impulses alone still accepts a buffer, even with a bufferMaxSize of 0. No
    // Update runs before the Stop, and the 8 samples stay queued.
    ASSERT_TRUE(haptics.SendBuffer(4, 0, samples, 8));
    haptics.Stop(4);
    ASSERT_TRUE(haptics.GetChannelState(4, 0, &state));
    EXPECT_EQ(state.queued, 8u);
    EXPECT_FALSE(haptics.IsPlaying(4));
    EXPECT_EQ(m_Fake.stops, (std::vector<uint32_t>{3, 4}));
    // Device 5 has no entry, so the plug-in's stop callback is not called for it.
    haptics.Stop(5);
    EXPECT_EQ(m_Fake.stops.size(), 2u);
}
} // namespace
