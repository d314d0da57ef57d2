// The kit's mixing, read back from its test capture: the DSP network's shape and edits, channel groups,
// DSP-clock delays on the exact sample, real and virtual voices, rates through the resampler and 3D panning.

#include "Platform/FMOD/Tests/KitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using kittest::Generator;
using kittest::KitTest;

FMOD::DSP* InputOf(FMOD::DSP* dsp, int index)
{
    FMOD::DSP* input = nullptr;
    dsp->getInput(index, &input, nullptr);
    return input;
}

using KitNetworkTest = KitTest;

TEST_F(KitNetworkTest, AddedDSPsGoBelowTheHeadAndRemovingOneJoinsWhatWasAroundIt)
{
    Init();
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(FMOD_OK, m_System->createChannelGroup("Effects", &group));
    FMOD::DSP* head = nullptr;
    group->getDSPHead(&head);
    FMOD::DSP* mixer = InputOf(head, 0);
    Generator unused;
    FMOD::DSP* first = kittest::MakeGenerator(m_System, unused, 0, "First");
    FMOD::DSP* second = kittest::MakeGenerator(m_System, unused, 0, "Second");
    ASSERT_EQ(FMOD_OK, group->addDSP(first, nullptr));
    ASSERT_EQ(FMOD_OK, group->addDSP(second, nullptr));
    // head <- second <- first <- the group's mix
    EXPECT_EQ(second, InputOf(head, 0));
    EXPECT_EQ(first, InputOf(second, 0));
    EXPECT_EQ(mixer, InputOf(first, 0));

    ASSERT_EQ(FMOD_OK, second->remove());
    EXPECT_EQ(first, InputOf(head, 0));
    int outputs = -1;
    second->getNumOutputs(&outputs);
    EXPECT_EQ(0, outputs);
    // A loop is refused; the kit's own units cannot be released or cut loose.
    EXPECT_EQ(FMOD_ERR_DSP_CONNECTION, first->addInput(head, nullptr));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, head->release());
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, mixer->disconnectAll(true, true));
    // The group sits under the master; the master cannot be released.
    FMOD::ChannelGroup* parent = nullptr;
    group->getParentGroup(&parent);
    EXPECT_EQ(m_Master, parent);
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, m_Master->release());
    first->release();
    second->release();
    group->release();
    int groups = -1;
    m_Master->getNumGroups(&groups);
    EXPECT_EQ(0, groups);
}

TEST_F(KitNetworkTest, GroupsScaleMuteAndPauseWhatIsBelowThem)
{
    Init();
    FMOD::ChannelGroup* outer = nullptr;
    FMOD::ChannelGroup* inner = nullptr;
    m_System->createChannelGroup("Outer", &outer);
    m_System->createChannelGroup("Inner", &inner);
    outer->addGroup(inner);
    Generator generator;
    generator.level = 0.25f;
    FMOD::Channel* channel = Play(generator);
    ASSERT_EQ(FMOD_OK, channel->setChannelGroup(inner));
    // A centred mono channel reaches both speakers whole.
    AudioSamples heard = Step(1);
    EXPECT_FLOAT_EQ(0.25f, heard.samples[0]);
    EXPECT_FLOAT_EQ(0.25f, heard.samples[1]);

    inner->setVolume(0.5f);
    outer->setVolume(0.5f);
    Step(1); // the change ramps over one block
    heard = Step(1);
    EXPECT_FLOAT_EQ(0.0625f, heard.samples[0]);
    EXPECT_FLOAT_EQ(0.0625f, heard.samples.back());

    outer->setMute(true);
    Step(1);
    EXPECT_EQ(0.0, Peak(Step(1).samples));
    outer->setMute(false);

    // A paused group's channels are not read at all.
    outer->setPaused(true);
    const int reads = generator.reads;
    EXPECT_EQ(0.0, Peak(Step(2).samples));
    EXPECT_EQ(reads, generator.reads);
    outer->setPaused(false);
    Step(1);
    EXPECT_EQ(reads + 1, generator.reads);
    inner->release();
    outer->release();
}

FMOD_RESULT CountEnd(FMOD::Channel* channel, int type, void*, void*)
{
    void* user = nullptr;
    // The handle still answers while the channel reports its end.
    if (type == FMOD_CHANNEL_CALLBACKTYPE_END && channel->getUserData(&user) == FMOD_OK)
        ++*static_cast<int*>(user);
    return FMOD_OK;
}

TEST_F(KitNetworkTest, DelaysStartEndAndPauseOnTheSampleTheClockNames)
{
    Init();
    Generator starting, ending, pausing;
    FMOD::Channel* start = Play(starting);
    FMOD::Channel* end = Play(ending);
    FMOD::Channel* pause = Play(pausing);
    start->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 1500);
    end->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 700);
    pause->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, 0, 1300);
    start->setPan(1.0f);  // right only
    end->setPan(-1.0f);   // left only
    pause->setPan(-1.0f); // left only, after the end one stopped
    start->setVolume(0.5f);
    int ends = 0;
    end->setUserData(&ends);
    end->setCallback(&CountEnd);
    unsigned int hi = 0, lo = 0;
    start->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(1500u, lo);

    const AudioSamples heard = Step(3);
    const std::vector<float> left = heard.Channel(0), right = heard.Channel(1);
    // The start lands on frame 1500, not on a block's edge.
    EXPECT_EQ(0.0f, right[1499]);
    EXPECT_EQ(0.5f, right[1500]);
    // Left: both the ending and the pausing channel until 700, the pausing one until 1300, then nothing.
    EXPECT_EQ(2.0f, left[699]);
    EXPECT_EQ(1.0f, left[700]);
    EXPECT_EQ(1.0f, left[1299]);
    EXPECT_EQ(0.0f, left[1300]);
    bool paused = false;
    pause->getPaused(&paused);
    EXPECT_TRUE(paused);
    bool playing = true;
    end->isPlaying(&playing);
    EXPECT_FALSE(playing);
    // The ended channel is told once, from the update, and its handle goes.
    EXPECT_EQ(0, ends);
    m_System->update();
    EXPECT_EQ(1, ends);
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, end->isPlaying(&playing));
    start->stop();
    pause->stop();
}

TEST_F(KitNetworkTest, VoicesBeyondTheRealCountGoVirtualByPriorityAndNoFreeSlotAnswersTen)
{
    ASSERT_EQ(FMOD_OK, m_System->setSoftwareChannels(2));
    Init(3);
    Generator important, minor, middle;
    FMOD::Channel* a = Play(important);
    FMOD::Channel* b = Play(minor);
    FMOD::Channel* c = Play(middle);
    a->setPriority(10);
    b->setPriority(200);
    c->setPriority(100);
    Step(1);
    bool isVirtual[3] = {};
    a->isVirtual(&isVirtual[0]);
    b->isVirtual(&isVirtual[1]);
    c->isVirtual(&isVirtual[2]);
    EXPECT_FALSE(isVirtual[0]);
    EXPECT_TRUE(isVirtual[1]);
    EXPECT_FALSE(isVirtual[2]);
    EXPECT_EQ(0, minor.reads);
    EXPECT_EQ(1, important.reads);

    Generator extra;
    FMOD::DSP* spare = kittest::MakeGenerator(m_System, extra);
    FMOD::Channel* none = nullptr;
    EXPECT_EQ(FMOD_ERR_CHANNEL_ALLOC, m_System->playDSP(FMOD_CHANNEL_FREE, spare, false, &none));
    EXPECT_EQ(nullptr, none);
    // A stopped channel's handle is dead, also when its slot plays again.
    ASSERT_EQ(FMOD_OK, a->stop());
    FMOD::Channel* again = nullptr;
    ASSERT_EQ(FMOD_OK, m_System->playDSP(FMOD_CHANNEL_FREE, spare, false, &again));
    int slotA = -1, slotAgain = -1;
    again->getIndex(&slotAgain);
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, a->getIndex(&slotA));
    EXPECT_EQ(0, slotAgain);
    EXPECT_NE(a, again);
    b->stop();
    c->stop();
    again->stop();
}

using KitRateTest = KitTest;

TEST_F(KitRateTest, AChannelsRateTimesItsGroupsPitchSetsHowFastItsSourcePlays)
{
    Init();
    Generator sine;
    sine.frequency = 440.0;
    FMOD::Channel* channel = Play(sine);
    float frequency = 0.0f;
    channel->getFrequency(&frequency);
    EXPECT_EQ(48000.0f, frequency);
    EXPECT_NEAR(440.0, DominantFrequency(Step(24).Channel(0), 48000), 1.0);

    channel->setFrequency(48000.0f * 1.5f);
    Step(2);
    EXPECT_NEAR(660.0, DominantFrequency(Step(24).Channel(0), 48000), 2.0);
    m_Master->setPitch(2.0f);
    Step(2);
    EXPECT_NEAR(1320.0, DominantFrequency(Step(24).Channel(0), 48000), 4.0);
    channel->stop();
}

using KitPanningTest = KitTest;

float Left(const AudioSamples& heard)
{
    return heard.samples[heard.samples.size() - 2];
}
float Right(const AudioSamples& heard)
{
    return heard.samples.back();
}

float HalfGain(FMOD::Channel*, float)
{
    return 0.5f;
}

TEST_F(KitPanningTest, AThreeDChannelIsPannedInTheListenersFrame)
{
    Init();
    Generator generator;
    FMOD::Channel* channel = Play(generator);
    channel->setMode(FMOD_3D);
    const FMOD_VECTOR right = {3, 0, 0};
    channel->set3DAttributes(&right, nullptr);
    channel->set3DMinMaxDistance(10.0f, 100.0f);
    AudioSamples heard = Step(1);
    EXPECT_EQ(0.0f, Left(heard));
    EXPECT_EQ(1.0f, Right(heard));

    // Turned round, the listener has the source on its left.
    const FMOD_VECTOR back = {0, 0, -1};
    m_System->set3DListenerAttributes(0, nullptr, nullptr, &back, nullptr);
    Step(1);
    heard = Step(1);
    EXPECT_EQ(1.0f, Left(heard));
    EXPECT_EQ(0.0f, Right(heard));

    // Half 3D: halfway to the 2D centre; a half-sphere spread: no direction left.
    channel->set3DPanLevel(0.5f);
    Step(1);
    heard = Step(1);
    EXPECT_FLOAT_EQ(1.0f, Left(heard));
    EXPECT_FLOAT_EQ(0.5f, Right(heard));
    channel->set3DPanLevel(1.0f);
    channel->set3DSpread(180.0f);
    Step(1);
    heard = Step(1);
    EXPECT_NEAR(1.0f, Left(heard), 1e-6);
    EXPECT_NEAR(1.0f, Right(heard), 1e-6);

    // Distance: the kit's own rolloff beyond the minimum distance, or the one the host gives.
    const FMOD_VECTOR far = {0, 0, 30};
    channel->set3DAttributes(&far, nullptr);
    Step(1);
    EXPECT_NEAR(10.0f / 30.0f, Left(Step(1)), 1e-5);
    m_System->set3DRolloffCallback(&HalfGain);
    Step(1);
    EXPECT_NEAR(0.5f, Left(Step(1)), 1e-6);
    channel->stop();
}
} // namespace
