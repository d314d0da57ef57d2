// The kit's effect units read back from its test capture: what the filters keep and remove of a two-tone
// signal, the echo's and the chorus's delays on the sample, the distortion's curve, the reverb's tail, and the
// ranges each unit holds its parameters to.

#include "Platform/FMOD/Tests/KitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using kittest::Generator;
using kittest::KitTest;

// The ratio is one of amplitudes, not powers, hence the factor 20: 0.1 gives -20 dB and 0.5 about
// -6 dB. A ratio of 0 gives minus infinity, which still satisfies an upper bound such as -20.
double Decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// One full-scale sample, then silence; `played` counts the frames read.
struct Impulse
{
    // Has to persist from one read callback to the next: a count restarted with each block would
    // sound the impulse again at the head of every block.
    unsigned played = 0;
    float level = 1.0f;
    // Frames of a constant level instead of one sample (0: the single impulse).
    unsigned burst = 0;
};

// Finds its Impulse through the unit's user data and writes interleaved samples, the same value to
// each channel. The input buffer is ignored, since the unit is a source.
FMOD_RESULT ImpulseRead(FMOD::DSP_STATE* state, float*, float* out, unsigned int length, int, int channels)
{
    void* user = nullptr;
    state->instance->getUserData(&user);
    Impulse& impulse = *static_cast<Impulse*>(user);
    for (unsigned f = 0; f < length; ++f, ++impulse.played)
    {
        // With burst at 0 only frame 0 sounds; with 4800, frames 0 to 4799 do, which is 100 ms at
        // 48 kHz. Everything after is explicit silence, so whatever is heard later comes from the
        // effect under test.
        const bool on = impulse.burst == 0 ? impulse.played == 0 : impulse.played < impulse.burst;
        for (int c = 0; c < channels; ++c)
            out[f * unsigned(channels) + unsigned(c)] = on ? impulse.level : 0.0f;
    }
    return FMOD_OK;
}

class KitEffectTest : public KitTest
{
protected:
    // A failed creation is recorded but does not end the test, as gtest's fatal assertions need a
    // function returning void. The pointer starts as null so that callers can assert on it. The
    // caller removes and releases the unit.
    FMOD::DSP* Unit(int type)
    {
        FMOD::DSP* dsp = nullptr;
        EXPECT_EQ(FMOD_OK, m_System->createDSPByType(type, &dsp));
        return dsp;
    }
    // The created unit keeps the address of `impulse` and updates it while it is mixed, so the
    // object must outlive the playing channel. Each looping test stops the channel before its
    // Impulse leaves scope.
    FMOD::Channel* PlayImpulse(Impulse& impulse)
    {
        FMOD::DSP_DESCRIPTION description = {};
        description.channels = 1;
        description.read = &ImpulseRead;
        description.userdata = &impulse;
        FMOD::DSP* dsp = nullptr;
        EXPECT_EQ(FMOD_OK, m_System->createDSP(&description, &dsp));
        FMOD::Channel* channel = nullptr;
        // Started unpaused, so that the impulse is the very first frame of the next Step. The
        // frame numbers the tests expect count from there.
        EXPECT_EQ(FMOD_OK, m_System->playDSP(FMOD_CHANNEL_FREE, dsp, false, &channel));
        return channel;
    }
};

TEST_F(KitEffectTest, FiltersKeepTheirBandAndRemoveTheOtherTone)
{
    struct Case
    {
        int type;
        float cutoff;
        double kept;    // Hz, within 1 dB
        double removed; // Hz, at least 20 dB down
    };
    const Case cases[] = {
        {FMOD_DSP_TYPE_LOWPASS, 1000.0f, 440.0, 8000.0},
        {FMOD_DSP_TYPE_HIGHPASS, 5000.0f, 8000.0, 440.0},
    };
    Init();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.type);
        Generator low, high;
        low.frequency = 440.0;
        high.frequency = 8000.0;
        // Both tones peak at 0.8 together, which leaves headroom below full scale, so clipping
        // does not blur the comparison.
        low.level = high.level = 0.4f;
        FMOD::Channel* a = Play(low);
        FMOD::Channel* b = Play(high);
        // Taken before the filter joins the chain. Each tone is later compared with its own level
        // here, so the generators' level and the spread over the channels cancel out of the
        // ratios.
        const AudioSamples dry = Step(8);
        FMOD::DSP* filter = Unit(test.type);
        ASSERT_NE(nullptr, filter);
        ASSERT_EQ(FMOD_OK, filter->setParameter(0, test.cutoff));
        ASSERT_EQ(FMOD_OK, m_Master->addDSP(filter, nullptr));
        // Discards the filter's first output, where its state is still settling from silence.
        Step(2);
        const AudioSamples wet = Step(8);
        for (int channel = 0; channel < 2; ++channel)
        {
            const double keptRatio =
                ToneLevel(wet.Channel(channel), 48000, test.kept) / ToneLevel(dry.Channel(channel), 48000, test.kept);
            const double removedRatio = ToneLevel(wet.Channel(channel), 48000, test.removed) /
                                        ToneLevel(dry.Channel(channel), 48000, test.removed);
            // Within 1 dB either way means a ratio between about 0.89 and 1.12; the removed tone
            // must fall below a tenth of its dry level.
            EXPECT_LT(std::fabs(Decibels(keptRatio)), 1.0);
            EXPECT_LT(Decibels(removedRatio), -20.0);
        }
        a->stop();
        b->stop();
        // The next case measures its dry levels through the same master, so a filter left in the
        // chain would falsify them.
        filter->remove();
        filter->release();
    }
}

TEST_F(KitEffectTest, TheEchoRepeatsOnItsDelayAndTheChorusTapLagsByItsOwn)
{
    Init();
    struct Case
    {
        int type;
        std::vector<std::pair<int, float>> parameters;
        // Frames at which the output holds the impulse, with its level relative to the dry one.
        std::vector<std::pair<size_t, double>> heard;
    };
    // The echo's decay acts on what is fed back, not on the first repeat: frame 4800 is as loud as
    // the dry impulse, then 0.5 and 0.25 follow. A decay of 0 leaves that single repeat. For the
    // chorus, 10 ms is 480 frames; two of its three taps are silent and its depth is 0, so the
    // remaining tap does not wander.
    const Case cases[] = {
        // 100 ms at 48 kHz, each repeat half the one before.
        {FMOD_DSP_TYPE_ECHO,
         {{0, 100.0f}, {1, 0.5f}, {3, 1.0f}, {4, 1.0f}},
         {{0, 1.0}, {4800, 1.0}, {9600, 0.5}, {14400, 0.25}}},
        // The wet echo alone holds no dry impulse.
        {FMOD_DSP_TYPE_ECHO, {{0, 100.0f}, {1, 0.0f}, {3, 0.0f}, {4, 1.0f}}, {{0, 0.0}, {4800, 1.0}, {9600, 0.0}}},
        // One still tap 10 ms back.
        {FMOD_DSP_TYPE_CHORUS,
         {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}, {3, 0.0f}, {4, 10.0f}, {6, 0.0f}},
         {{0, 0.0}, {480, 1.0}}},
    };
    // The level a dry impulse reaches on the capture (the mono source is spread over both channels).
    Impulse reference;
    FMOD::Channel* plain = PlayImpulse(reference);
    const float dryLevel = Step(1).Channel(0)[0];
    plain->stop();
    // Every level below is divided by this one, so a silent capture has to end the test here.
    ASSERT_GT(dryLevel, 0.1f);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.type);
        FMOD::DSP* unit = Unit(test.type);
        ASSERT_NE(nullptr, unit);
        for (const auto& parameter : test.parameters)
            ASSERT_EQ(FMOD_OK, unit->setParameter(parameter.first, parameter.second));
        ASSERT_EQ(FMOD_OK, m_Master->addDSP(unit, nullptr));
        Impulse impulse;
        FMOD::Channel* channel = PlayImpulse(impulse);
        // The length matters at both ends: the capture must reach past frame 14400, the last one
        // indexed, yet stop by 19200, where the first case's next repeat at 0.125 would count as
        // an unlisted sound.
        const std::vector<float> heard = Step(16).Channel(0);
        for (const auto& expected : test.heard)
            EXPECT_NEAR(expected.second, heard[expected.first] / dryLevel, 1e-3) << "frame " << expected.first;
        // Nothing but the listed repeats.
        double elsewhere = 0.0;
        // Frames listed with level 0 are skipped here too, having been checked by the comparison
        // above. The bound on the rest is an absolute sample level, not relative to the dry
        // impulse.
        for (size_t f = 0; f < heard.size(); ++f)
        {
            bool listed = false;
            for (const auto& expected : test.heard)
                listed = listed || expected.first == f;
            if (!listed)
                elsewhere = std::max(elsewhere, double(std::fabs(heard[f])));
        }
        EXPECT_LT(elsewhere, 1e-4);
        channel->stop();
        unit->remove();
        unit->release();
    }
}

TEST_F(KitEffectTest, DistortionLeavesASignalAloneAtLevelZeroAndClipsItSoftlyAbove)
{
    Init();
    Generator sine;
    sine.frequency = 440.0;
    sine.level = 0.5f;
    FMOD::Channel* channel = Play(sine);
    const AudioSamples clean = Step(4);
    FMOD::DSP* unit = Unit(FMOD_DSP_TYPE_DISTORTION);
    ASSERT_EQ(FMOD_OK, m_Master->addDSP(unit, nullptr));
    unit->setParameter(0, 0.0f);
    Step(1);
    // Peaks are compared rather than samples, because the sine runs on between the two captures
    // and they start at different phases.
    EXPECT_NEAR(Peak(clean.Channel(0)), Peak(Step(4).Channel(0)), 1e-3);
    unit->setParameter(0, 0.9f);
    Step(1);
    const std::vector<float> driven = Step(4).Channel(0);
    // Driven harder, the sine is flattened towards full scale: louder but never past it, and its odd harmonic
    // appears.
    EXPECT_GT(Rms(driven), 1.3 * Rms(clean.Channel(0)));
    EXPECT_LE(Peak(driven), 1.0);
    // 1320 Hz is the third harmonic of 440 Hz, which symmetric clipping produces. It must reach 5%
    // of the fundamental; the next check shows that it was not already in the source.
    EXPECT_GT(ToneLevel(driven, 48000, 1320.0), 0.05 * ToneLevel(driven, 48000, 440.0));
    EXPECT_LT(ToneLevel(clean.Channel(0), 48000, 1320.0), 1e-3);
    channel->stop();
    unit->remove();
    unit->release();
}

TEST_F(KitEffectTest, TheReverbLeavesATailAfterTheSoundStopsOnlyWhenItsRoomIsOpen)
{
    Init();
    struct Case
    {
        float room;
        bool tail;
    };
    // Levels are in hundredths of a decibel: -1000 is -10 dB, a factor of about 0.316, while
    // -10000 is a factor of 0.00001.
    const Case cases[] = {{-1000.0f, true}, {-10000.0f, false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.room);
        FMOD::DSP* unit = Unit(FMOD_DSP_TYPE_SFXREVERB);
        // The first environment's record.
        const float values[14] = {0, test.room, -100, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000, 0, 250};
        // The position in the array is the parameter's index, so the order of the values matters.
        // Index 1 is the room level, the only one that differs between the cases.
        for (int i = 0; i < 14; ++i)
            ASSERT_EQ(FMOD_OK, unit->setParameter(i, values[i]));
        ASSERT_EQ(FMOD_OK, m_Master->addDSP(unit, nullptr));
        Impulse burst;
        burst.burst = 4800;
        burst.level = 0.5f;
        FMOD::Channel* channel = PlayImpulse(burst);
        // Must hold at least 28800 frames, the end of the window cut out below (4800 + 24000).
        const AudioSamples heard = Step(32);
        const std::vector<float> left = heard.Channel(0);
        // From 50 ms to 500 ms after the burst ends.
        const std::vector<float> after(left.begin() + 4800 + 2400, left.begin() + 4800 + 24000);
        if (test.tail)
            EXPECT_GT(Rms(after), 1e-3);
        else
            EXPECT_LT(Rms(after), 1e-4); // room -10000 mB: 100 dB down
        channel->stop();
        unit->remove();
        unit->release();
    }
}

// A 3D room takes the channels' sends and is heard by the listener's distance to it.
TEST_F(KitEffectTest, ARoomAroundTheListenerReverberatesWhatChannelsSendIt)
{
    Init();
    struct Case
    {
        const char* name;
        int send;
        float listenerX;
        bool active;
        // The tail's level against the first case's (0: none).
        double share;
    };
    // The room is full up to 10 units and gone at 15, so a listener at 12.5 gets (15 - 12.5) / (15
    // - 10) = 0.5 of it, and one at 20 nothing. The first case must stay first, because the others
    // are measured against its tail.
    const Case cases[] = {
        {"inside the room", 0, 0.0f, true, 1.0},
        {"the send off", -10000, 0.0f, true, 0.0},
        {"halfway out", 0, 12.5f, true, 0.5},
        {"beyond the room", 0, 20.0f, true, 0.0},
        {"inactive", 0, 0.0f, false, 0.0},
    };
    FMOD_REVERB_PROPERTIES generic = {0,      0,     1.0f,  -1000, -100, 0,       1.49f,   0.83f,  1.0f,  -2602,
                                      0.007f, 200,   0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F};
    double insideTail = 0.0;
    float insideSoundStart = 0.0f;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        FMOD::Reverb* room = nullptr;
        ASSERT_EQ(FMOD_OK, m_System->createReverb(&room));
        const FMOD_VECTOR origin = {0, 0, 0};
        ASSERT_EQ(FMOD_OK, room->set3DAttributes(&origin, 10.0f, 15.0f));
        ASSERT_EQ(FMOD_OK, room->setProperties(&generic));
        ASSERT_EQ(FMOD_OK, room->setActive(test.active));
        const FMOD_VECTOR listener = {test.listenerX, 0, 0};
        ASSERT_EQ(FMOD_OK, m_System->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr));
        Impulse burst;
        burst.burst = 4800;
        burst.level = 0.5f;
        FMOD::Channel* channel = PlayImpulse(burst);
        const FMOD_REVERB_CHANNELPROPERTIES send = {0, test.send, 0, nullptr};
        // Set before the first Step, so that the whole burst is mixed with this send.
        ASSERT_EQ(FMOD_OK, channel->setReverbProperties(&send));
        FMOD_REVERB_CHANNELPROPERTIES read = {};
        ASSERT_EQ(FMOD_OK, channel->getReverbProperties(&read));
        EXPECT_EQ(test.send, read.Room);
        const AudioSamples heard = Step(32);
        const std::vector<float> left = heard.Channel(0);
        const std::vector<float> after(left.begin() + 4800 + 2400, left.begin() + 4800 + 24000);
        const double tail = Rms(after);
        if (test.share == 1.0)
        {
            insideTail = tail;
            // Frame 100 is about 2 ms in, ahead of the first reflection at 7 ms (336 frames), so
            // it holds dry sound alone. It must be the same in every case, whatever the send,
            // distance or active state.
            insideSoundStart = left[100];
            EXPECT_GT(tail, 1e-3);
        }
        else if (test.share > 0.0)
            EXPECT_NEAR(test.share, tail / insideTail, 0.05);
        else
            EXPECT_LT(tail, 1e-6);
        // The room adds only its wet sound: before its first reflection the sound is the channel's own.
        EXPECT_FLOAT_EQ(insideSoundStart, left[100]);
        channel->stop();
        // Each case makes its own room; one left alive would add its tail to the next capture.
        ASSERT_EQ(FMOD_OK, room->release());
    }
    FMOD::Reverb* room = nullptr;
    EXPECT_EQ(FMOD_OK, m_System->createReverb(&room));
    const FMOD_REVERB_CHANNELPROPERTIES loud = {0, 1001, 0, nullptr};
    Impulse quiet;
    FMOD::Channel* channel = PlayImpulse(quiet);
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, channel->setReverbProperties(&loud));
    // The minimum distance, 8, lies beyond the maximum, 5.
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, room->set3DAttributes(nullptr, 8.0f, 5.0f));
    // A room still held when its system goes is freed with it (TearDown releases the system).
}

// A channel's direct level sets its dry sound in the mix and leaves its send to the room as it is.
TEST_F(KitEffectTest, TheDirectLevelLowersTheDrySoundAndNotTheRoomsTail)
{
    Init();
    struct Case
    {
        int direct;
        int send;
        bool room;
        // Against the first case: the dry sound before the first reflection, and the tail after the burst.
        double dry;
        double tail;
    };
    // -1000 is -10 dB, so the dry sound falls to 10^(-10/20), about 0.316. At -10000 the true
    // factor is 0.00001, which the tolerance of 0.001 accepts as 0. The last case has no room at
    // all and shows that the direct level works without one.
    const Case cases[] = {
        {0, 0, true, 1.0, 1.0},
        {-1000, 0, true, std::pow(10.0, -0.5), 1.0},
        {-10000, 0, true, 0.0, 1.0},
        {-1000, -10000, true, std::pow(10.0, -0.5), 0.0},
        {-1000, 0, false, std::pow(10.0, -0.5), 0.0},
    };
    FMOD_REVERB_PROPERTIES generic = {0,      0,     1.0f,  -1000, -100, 0,       1.49f,   0.83f,  1.0f,  -2602,
                                      0.007f, 200,   0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F};
    double firstDry = 0.0, firstTail = 0.0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "direct " << test.direct << " send " << test.send << " room " << test.room);
        FMOD::Reverb* room = nullptr;
        if (test.room)
        {
            ASSERT_EQ(FMOD_OK, m_System->createReverb(&room));
            const FMOD_VECTOR origin = {0, 0, 0};
            ASSERT_EQ(FMOD_OK, room->set3DAttributes(&origin, 10.0f, 15.0f));
            ASSERT_EQ(FMOD_OK, room->setProperties(&generic));
        }
        Impulse burst;
        burst.burst = 4800;
        burst.level = 0.5f;
        FMOD::Channel* channel = PlayImpulse(burst);
        // Not a real unit, only a recognisable non-null address that must be read back unchanged.
        FMOD::DSP* marker = reinterpret_cast<FMOD::DSP*>(&burst);
        const FMOD_REVERB_CHANNELPROPERTIES properties = {test.direct, test.send, 0x5u, marker};
        ASSERT_EQ(FMOD_OK, channel->setReverbProperties(&properties));
        FMOD_REVERB_CHANNELPROPERTIES read = {};
        ASSERT_EQ(FMOD_OK, channel->getReverbProperties(&read));
        EXPECT_EQ(test.direct, read.Direct);
        EXPECT_EQ(0x5u, read.Flags);
        EXPECT_EQ(marker, read.ConnectionPoint);
        const std::vector<float> left = Step(32).Channel(0);
        // The first reflection comes 7 ms (336 frames) after the sound.
        const double dry = Rms(std::vector<float>(left.begin() + 10, left.begin() + 300));
        const double tail = Rms(std::vector<float>(left.begin() + 4800 + 2400, left.begin() + 4800 + 24000));
        // Picks out the first case by address, which works only while the loop takes its cases by
        // reference; a copy would never match, and the levels divided by below would stay 0.
        if (&test == &cases[0])
        {
            firstDry = dry;
            firstTail = tail;
            ASSERT_GT(dry, 0.1);
            ASSERT_GT(tail, 1e-3);
        }
        EXPECT_NEAR(test.dry, dry / firstDry, 1e-3);
        // A case without a tail is held to an absolute level, since a ratio tolerance of 0.001
        // would let a faint remainder through.
        if (test.tail > 0.0)
            EXPECT_NEAR(test.tail, tail / firstTail, 1e-3);
        else
            EXPECT_LT(tail, 1e-6);
        channel->stop();
        if (room != nullptr)
        {
            ASSERT_EQ(FMOD_OK, room->release());
        }
    }
    const FMOD_REVERB_CHANNELPROPERTIES loud = {1001, 0, 0, nullptr};
    Impulse quiet;
    FMOD::Channel* channel = PlayImpulse(quiet);
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, channel->setReverbProperties(&loud));
}

TEST_F(KitEffectTest, EveryUnitHoldsItsParametersToItsOwnRanges)
{
    Init();
    struct Case
    {
        int type;
        int index;
        float set;
        float read;
    };
    // A value out of range is accepted and moved to the nearest limit, not refused: an echo delay
    // of 5 reads back as 10, and 6000 as 5000.
    const Case cases[] = {
        {FMOD_DSP_TYPE_ECHO, 0, 5.0f, 10.0f},
        {FMOD_DSP_TYPE_ECHO, 0, 6000.0f, 5000.0f},
        {FMOD_DSP_TYPE_DISTORTION, 0, 1.5f, 1.0f},
        {FMOD_DSP_TYPE_CHORUS, 4, 0.0f, 0.1f},
        {FMOD_DSP_TYPE_LOWPASS, 0, 50000.0f, 22000.0f},
        {FMOD_DSP_TYPE_HIGHPASS, 1, 0.0f, 1.0f},
        {FMOD_DSP_TYPE_SFXREVERB, 13, 5000.0f, 1000.0f},
        {FMOD_DSP_TYPE_SFXREVERB, 6, 2.0f, 0.3f},
        {FMOD_DSP_TYPE_SFXREVERB, 3, 0.0f, 0.1f},
    };
    for (const Case& test : cases)
    {
        // Packs both numbers into one for the failure message; the last two digits are the
        // parameter's index.
        SCOPED_TRACE(test.type * 100 + test.index);
        FMOD::DSP* unit = Unit(test.type);
        ASSERT_NE(nullptr, unit);
        int type = 0;
        unit->getType(&type);
        EXPECT_EQ(test.type, type);
        EXPECT_EQ(FMOD_OK, unit->setParameter(test.index, test.set));
        float value = 0.0f;
        EXPECT_EQ(FMOD_OK, unit->getParameter(test.index, &value, nullptr, 0));
        EXPECT_FLOAT_EQ(test.read, value);
        // NaN compares false with both limits, so it cannot be held to a range and has to be
        // refused instead.
        EXPECT_EQ(FMOD_ERR_INVALID_FLOAT, unit->setParameter(test.index, std::nanf("")));
        unit->remove();
        unit->release();
    }
    FMOD::DSP* none = nullptr;
    // A refused type must also leave the output pointer null, so that a caller testing the
    // pointer, as the tests do with Unit, sees the failure.
    EXPECT_EQ(FMOD_ERR_UNSUPPORTED, m_System->createDSPByType(2, &none));
    EXPECT_EQ(nullptr, none);
}
} // namespace
