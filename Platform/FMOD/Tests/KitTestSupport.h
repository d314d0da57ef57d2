#pragma once
// A kit system on the test capture for the kit's own tests, and generator DSPs to play on it: a constant
// level or a sine, each counting the blocks it was read.

#include "FMOD/FMODHost.h"
#include "FMOD/FMODKit.h"
#include "Tests/Support/AudioSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kittest
{
struct Generator
{
    float level = 1.0f;
    // 0: a constant level; otherwise a sine of this frequency at the system's rate.
    double frequency = 0.0;
    int rate = 48000;
    double phase = 0.0;
    int reads = 0;
    unsigned frames = 0;
};

inline FMOD_RESULT GeneratorRead(FMOD::DSP_STATE* state, float*, float* out, unsigned int length, int, int channels)
{
    void* user = nullptr;
    state->instance->getUserData(&user);
    Generator& generator = *static_cast<Generator*>(user);
    ++generator.reads;
    generator.frames += length;
    for (unsigned int f = 0; f < length; ++f)
    {
        float value = generator.level;
        if (generator.frequency > 0.0)
        {
            value = float(generator.level * std::sin(generator.phase));
            generator.phase += 2.0 * 3.14159265358979323846 * generator.frequency / generator.rate;
        }
        for (int c = 0; c < channels; ++c)
            out[f * unsigned(channels) + unsigned(c)] = value;
    }
    return FMOD_OK;
}

// A generator DSP of `channels` channels (0: the mix's) reading `generator`.
inline FMOD::DSP* MakeGenerator(FMOD::System* system, Generator& generator, int channels = 1, const char* name = "Gen")
{
    FMOD::DSP_DESCRIPTION description = {};
    std::snprintf(description.name, sizeof(description.name), "%s", name);
    description.channels = channels;
    description.read = &GeneratorRead;
    description.userdata = &generator;
    FMOD::DSP* dsp = nullptr;
    EXPECT_EQ(FMOD_OK, system->createDSP(&description, &dsp));
    return dsp;
}

// An initialised system on the test capture (stereo, 48000 Hz, blocks of 1024), released at the end.
class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(FMOD_OK, FMOD::System_Create(&m_System));
        ASSERT_EQ(FMOD_OK, m_System->setOutput(FMOD_OUTPUTTYPE_CAPTURE));
    }
    void TearDown() override
    {
        if (m_System != nullptr)
            m_System->release();
        FMOD::Host::ResetDrivers();
        EXPECT_EQ(0, FMOD::Host::CountSystems());
    }
    void Init(int maxChannels = 32)
    {
        ASSERT_EQ(FMOD_OK, m_System->init(maxChannels, 0, nullptr));
        ASSERT_EQ(FMOD_OK, m_System->getMasterChannelGroup(&m_Master));
    }
    // Plays a new generator on a new channel, unpaused.
    FMOD::Channel* Play(Generator& generator, int channels = 1, FMOD::DSP** made = nullptr)
    {
        FMOD::DSP* dsp = MakeGenerator(m_System, generator, channels);
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(FMOD_OK, m_System->playDSP(FMOD_CHANNEL_FREE, dsp, false, &channel));
        if (made != nullptr)
            *made = dsp;
        return channel;
    }
    AudioSamples Step(int blocks) { return StepCapture(m_System, blocks); }

    FMOD::System* m_System = nullptr;
    FMOD::ChannelGroup* m_Master = nullptr;
};
} // namespace kittest
