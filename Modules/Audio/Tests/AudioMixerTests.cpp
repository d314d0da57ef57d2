// The audio mixer asset and its runtime on the test capture: exposed parameters, mute and solo, routing between
// mixers, snapshots and transitions, and what a group's fader, a transition and the duck volume do to the sound.
#include "Modules/Audio/Tests/AudioMixerFixture.h"

#include "Modules/Audio/Public/mixer/audiomixerduckdsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using audio::mixer::AudioMixerMemory;
using mixertest::MixerDescription;

namespace
{
FMOD::ChannelGroup* ParentOf(FMOD::ChannelGroup* group)
{
    FMOD::ChannelGroup* parent = nullptr;
    if (group != nullptr)
        group->getParentGroup(&parent);
    return parent;
}

// Suspension shows in the active flag of the head DSP on the mixer's first group. The runtime is
// dereferenced unchecked, so it must exist before this is called.
bool HeadActive(const AudioMixer& mixer)
{
    FMOD::DSP* head = nullptr;
    mixer.GetRuntime()->groupChannelGroups[0]->getDSPHead(&head);
    bool active = false;
    head->getActive(&active);
    return active;
}
} // namespace

// Follows one exposed name through reading, a failed write, overriding, clearing and the -infinity
// case. The steps build on each other: the later values depend on the transition started in the
// middle.
TEST_F(AudioMixerTest, ExposedParametersOverrideTheSnapshotUntilCleared)
{
    AudioMixer* mixer = MakeMixer(mixertest::SampleDescription());
    float value = 0.0f;
    // No output location: false, and the runtime is not made for it.
    EXPECT_FALSE(mixer->GetFloat("MusicVolume", nullptr));
    // The refused call returns before anything is built. The next GetFloat, which has somewhere to
    // write, is the one that makes the runtime.
    EXPECT_FALSE(mixer->IsInitialized());

    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_FLOAT_EQ(-6.02f, value);
    m_Log.Clear();
    EXPECT_FALSE(mixer->SetFloat("Nothing", 1.0f));
    EXPECT_EQ(1, m_Log.Count("Exposed name does not exist: Nothing"));
    // The total is checked as well as the message, so an unknown name logs one entry and nothing
    // beside it.
    EXPECT_EQ(1u, m_Log.Entries().size());

    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -20.0f));
    // Neither a snapshot nor a transition moves an overridden value.
    mixer->TransitionToSnapshot(SnapshotOf(mixer, 1));
    mixer->Update(0.5f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_FLOAT_EQ(-20.0f, value);
    // The override reaches the runtime's current values too and is not just an answer given by the
    // getter.
    EXPECT_FLOAT_EQ(-20.0f, mixer->GetRuntime()->currentValues[mixertest::kMusicVolume]);

    ASSERT_TRUE(mixer->ClearFloat("MusicVolume"));
    // The transition went on underneath the override. Once that is cleared, an update of zero
    // seconds is enough to show the target's -80 instead of -20 or the starting -6.02.
    mixer->Update(0.0f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_FLOAT_EQ(-80.0f, value); // the "Quiet" snapshot's

    // -infinity is no override at all.
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -7.0f));
    // The call returns true and also takes away the -7 set just before, so the value falls back to
    // the snapshot's as it does after ClearFloat.
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -std::numeric_limits<float>::infinity()));
    mixer->Update(0.0f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_FLOAT_EQ(-80.0f, value);
}

TEST_F(AudioMixerTest, WithAudioDisabledTheExposedParametersAnswerFalseSilently)
{
    StoredAudioSettings settings;
    settings.disableAudio = true;
    ReloadManager(settings);
    AudioMixer* mixer = MakeMixer(mixertest::SampleDescription());
    m_Log.Clear();
    float value = 0.0f;
    EXPECT_FALSE(mixer->SetFloat("MusicVolume", 1.0f));
    EXPECT_FALSE(mixer->ClearFloat("MusicVolume"));
    EXPECT_FALSE(mixer->GetFloat("MusicVolume", &value));
    // Update builds a missing runtime when audio is on. With audio disabled it must leave the
    // mixer uninitialised and log nothing.
    mixer->Update(0.1f);
    EXPECT_FALSE(mixer->IsInitialized());
    EXPECT_TRUE(m_Log.Entries().empty());
}

// Without a solo, a group is muted when it or an ancestor has its mute flag set. Once a group is
// soloed, the soloed groups and their descendants play, the rest is muted, and the mute flags no
// longer count.
TEST_F(AudioMixerTest, SoloMutesEverythingOutsideTheSoloedSubtreesAndMuteFollowsAncestors)
{
    // master(0) ─ a(1) ─ a1(2)
    //           └ b(3) ─ b1(4)
    struct Case
    {
        const char* name;
        std::vector<int> mute;
        std::vector<int> solo;
        // Expected state by group index. With "solo on a leaf", b1(4) alone plays and even its
        // ancestors b(3) and master(0) count as muted. A muted parent therefore doesn't imply a
        // muted child while a solo is set.
        std::vector<bool> muted;
    };
    const Case cases[] = {
        {"nothing set", {}, {}, {false, false, false, false, false}},
        {"a muted mutes its child", {1}, {}, {false, true, true, false, false}},
        {"a child muted alone", {2}, {}, {false, false, true, false, false}},
        {"solo on a", {}, {1}, {true, false, false, true, true}},
        {"solo on a leaf", {}, {4}, {true, true, true, true, false}},
        {"a muted child of a soloed group plays", {2}, {1}, {true, false, false, true, true}},
        {"two soloed subtrees", {}, {2, 3}, {true, true, false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MixerDescription d;
        // The parent's index for each group, with -1 for the root. Parents come before their
        // children in the list.
        const int parents[] = {-1, 0, 1, 0, 3};
        for (int g = 0; g < 5; ++g)
        {
            MixerDescription::Group group;
            group.name = "g" + std::to_string(g);
            group.parent = parents[g];
            d.groups.push_back(group);
        }
        for (int g : c.mute)
            d.groups[size_t(g)].mute = true;
        for (int g : c.solo)
            d.groups[size_t(g)].solo = true;
        d.snapshots.push_back({"Default", {0.0f}, {}});
        AudioMixer* mixer = MakeMixer(d);
        ASSERT_TRUE(mixer->EnsureRuntime());
        for (int g = 0; g < 5; ++g)
        {
            EXPECT_EQ(c.muted[size_t(g)], mixer->GetRuntime()->groupMuted[g] != 0) << "group " << g;
            // A muted group hands out the runtime's one mute group in place of its own channel
            // group. The flag and the routing are both checked, since they must agree.
            FMOD::ChannelGroup* channelGroup = mixer->GetGroupChannelGroup(GroupOf(mixer, size_t(g))->GetGroupID());
            EXPECT_EQ(c.muted[size_t(g)], channelGroup == mixer->GetRuntime()->muteGroup) << "group " << g;
        }
        DestroyObjectHighLevel(mixer);
    }
}

TEST_F(AudioMixerTest, AMixerFeedingAnUninitialisableMixerGoesToTheDevice)
{
    // The target mixer has groups but no constant data, so it can never build its runtime.
    AudioMixer* target = CreateObjectFromCode<AudioMixer>();
    target->SetName("broken");
    m_MixerObjects.push_back(target->GetInstanceID());
    AudioMixerGroup* targetGroup = CreateObjectFromCode<AudioMixerGroup>();
    targetGroup->SetAudioMixer(target);
    m_MixerObjects.push_back(targetGroup->GetInstanceID());

    AudioMixer* mixer = MakeMixer(mixertest::SampleDescription(), "feeder");
    mixer->SetOutputGroup(targetGroup);
    m_Log.Clear();
    // An output that can't be built doesn't fail the feeding mixer: its own runtime is still made
    // and only its destination changes.
    ASSERT_TRUE(mixer->EnsureRuntime());
    const std::vector<LogCapture::Entry> entries = m_Log.Entries();
    // The target's complaint comes first and the feeder's fallback message last. What may be
    // logged between them is left open, hence at least two entries and not exactly two.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ("Mixer is not initialized", entries.front().message);
    EXPECT_EQ("Invalid AudioMixerGroup output for mixer: feeder, routing directly to device output.",
              entries.back().message);
    // A mixer without a usable output group hangs its first group under this channel group of the
    // manager, which is what the messages call the device output.
    EXPECT_EQ(m_Manager->GetChannelGroup_FX_UseVolume(), ParentOf(mixer->GetRuntime()->groupChannelGroups[0]));
}

TEST_F(AudioMixerTest, MixersFeedOtherMixersAndLoseOnlyTheirRuntimesWhenTheTargetGoes)
{
    AudioMixer* top = MakeMixer(mixertest::SampleDescription(), "top");
    AudioMixer* middle = MakeMixer(mixertest::SampleDescription(), "middle");
    AudioMixer* bottom = MakeMixer(mixertest::SampleDescription(), "bottom");
    // The chain is bottom into group 2 of middle, and middle into group 1 of top. The link is made
    // by parenting the feeder's group 0 under the target group's channel group.
    middle->SetOutputGroup(GroupOf(top, 1));
    bottom->SetOutputGroup(GroupOf(middle, 2));
    // Only the bottom mixer is asked for. Its output needs a channel group in middle, and middle's
    // needs one in top, so the request builds the runtimes all the way up.
    ASSERT_TRUE(bottom->EnsureRuntime());
    ASSERT_TRUE(middle->IsInitialized());
    EXPECT_EQ(top->GetRuntime()->groupChannelGroups[1], ParentOf(middle->GetRuntime()->groupChannelGroups[0]));
    EXPECT_EQ(middle->GetRuntime()->groupChannelGroups[2], ParentOf(bottom->GetRuntime()->groupChannelGroups[0]));
    EXPECT_EQ(m_Manager->GetChannelGroup_FX_UseVolume(), ParentOf(top->GetRuntime()->groupChannelGroups[0]));

    // Destroying the top tears down the runtimes below it, transitively; their constant data stays.
    DestroyObjectHighLevel(top);
    EXPECT_FALSE(middle->IsInitialized());
    EXPECT_FALSE(bottom->IsInitialized());
    ASSERT_NE(nullptr, middle->GetMixerConstant());
    ASSERT_NE(nullptr, bottom->GetMixerConstant());

    m_Log.Clear();
    // An update rebuilds a lost runtime from the constant data that stayed, and again pulls in the
    // mixer above. Middle has lost its target and goes to the device, while bottom finds its group
    // in middle as before.
    bottom->Update(0.0f);
    ASSERT_TRUE(bottom->IsInitialized());
    ASSERT_TRUE(middle->IsInitialized());
    // Routed once by its own creation and again as the output of the mixer that needed it.
    EXPECT_LE(1, m_Log.Count("Invalid AudioMixerGroup output for mixer: middle, routing directly to device output."));
    EXPECT_EQ(m_Manager->GetChannelGroup_FX_UseVolume(), ParentOf(middle->GetRuntime()->groupChannelGroups[0]));
    EXPECT_EQ(middle->GetRuntime()->groupChannelGroups[2], ParentOf(bottom->GetRuntime()->groupChannelGroups[0]));
}

TEST_F(AudioMixerTest, StartSnapshotsAreFoundByNameAndAMissingOneFallsBackToTheFirst)
{
    AudioMixer* mixer = MakeMixer(mixertest::SampleDescription());
    // The start snapshot is given before the runtime exists, because the runtime takes its first
    // current snapshot from it while being built.
    mixer->SetStartSnapshot(SnapshotOf(mixer, 1));
    ASSERT_TRUE(mixer->EnsureRuntime());
    EXPECT_EQ(1u, mixer->GetRuntime()->currentSnapshot);

    AudioMixer* other = MakeMixer(mixertest::SampleDescription());
    // This snapshot belongs to no mixer, and the sample has none of its name. The lookup by name
    // fails, is logged, and leaves index 0 as the start.
    AudioMixerSnapshot* stray = CreateObjectFromCode<AudioMixerSnapshot>();
    stray->SetName("Loud");
    m_MixerObjects.push_back(stray->GetInstanceID());
    other->SetStartSnapshot(stray);
    m_Log.Clear();
    ASSERT_TRUE(other->EnsureRuntime());
    EXPECT_EQ(1, m_Log.Count("Snapshot name does not exist: Loud"));
    EXPECT_EQ(0u, other->GetRuntime()->currentSnapshot);

    // Without snapshots there are no parameters: the snapshot calls do nothing and the groups stay at gain 1.
    MixerDescription bare = mixertest::SampleDescription(false);
    bare.snapshots.clear();
    // The exposed names go together with the snapshots, as there are no parameters left for them
    // to refer to.
    bare.exposed.clear();
    AudioMixer* plain = MakeMixer(bare);
    ASSERT_TRUE(plain->EnsureRuntime());
    plain->TransitionToSnapshot(nullptr);
    plain->Update(0.1f);
    EXPECT_EQ(0u, plain->GetRuntime()->parameterCount);
    EXPECT_EQ(1.0f, plain->GetRuntime()->meterFaders[1].targetGain.load());
}

TEST_F(AudioMixerTest, TransitionKindsMoveParametersAsTheirCurvesSay)
{
    struct Case
    {
        uint32_t kind;
        // Progress is step divided by duration, capped at 1. A duration of zero counts as
        // finished, so even a step of 0 arrives at the target.
        float duration;
        float step;
        // The way from -10 to -80 is 70 dB. Kind 2 at progress 0.5 has covered a quarter of it,
        // -10 - 17.5 = -27.5, and kind 3 at progress 0.25 already half, -45. Kind 4 jumps to the
        // end as soon as progress leaves 0, and kind 5 holds the start until progress reaches 1.
        float expected;
    };
    // From -10 to -80 (kind 0 everywhere else); an unknown kind gives 0.
    const Case cases[] = {
        {0, 1.0f, 0.25f, -27.5f}, {0, 0.0f, 0.0f, -80.0f},  {1, 1.0f, 0.5f, -45.0f},
        {2, 1.0f, 0.5f, -27.5f},  {3, 1.0f, 0.25f, -45.0f}, {4, 1.0f, 0.001f, -80.0f},
        {4, 1.0f, 0.0f, -10.0f},  {5, 1.0f, 0.99f, -10.0f}, {5, 1.0f, 1.0f, -80.0f},
        {9, 1.0f, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " after " << c.step);
        MixerDescription d = mixertest::SampleDescription(false);
        d.snapshots[0].values[mixertest::kMusicVolume] = -10.0f;
        d.snapshots[1].transitions.push_back({mixertest::kMusicVolume, c.kind});
        // SfxVolume gets no transition entry, so in each case it runs linearly from 0 to -40 next
        // to the kind under test. This shows that a kind applies to its own parameter alone.
        d.snapshots[1].values[mixertest::kSfxVolume] = -40.0f;
        AudioMixer* mixer = MakeMixer(d);
        ASSERT_TRUE(mixer->EnsureRuntime());
        AudioMixerMemory& memory = *mixer->GetRuntime();
        // The runtime function takes a snapshot index and a duration in seconds, and nothing moves
        // until the next update. The reference into the runtime must not be used once the mixer is
        // destroyed below.
        audio::mixer::TransitionToSnapshot(memory, 1, c.duration);
        mixer->Update(c.step);
        EXPECT_NEAR(c.expected, memory.currentValues[mixertest::kMusicVolume], 1e-3f);
        // Parameters without a transition entry move linearly.
        const float t = c.duration > 0.0f ? std::min(c.step / c.duration, 1.0f) : 1.0f;
        EXPECT_NEAR(-40.0f * t, memory.currentValues[mixertest::kSfxVolume], 1e-3f);
        DestroyObjectHighLevel(mixer);
    }
}

TEST_F(AudioMixerTest, ATransitionToTheCurrentSnapshotOnlyChangesItsDuration)
{
    AudioMixer* mixer = MakeMixer(mixertest::SampleDescription(false));
    ASSERT_TRUE(mixer->EnsureRuntime());
    AudioMixerMemory& memory = *mixer->GetRuntime();
    audio::mixer::TransitionToSnapshot(memory, 1, 2.0f);
    mixer->Update(0.5f);
    // Half a second out of 2 s.
    EXPECT_FLOAT_EQ(0.25f, memory.transitionProgress);
    const float start = memory.startValues[mixertest::kMusicVolume];
    audio::mixer::TransitionToSnapshot(memory, 1, 1.0f);
    EXPECT_FLOAT_EQ(0.25f, memory.transitionProgress);
    // The start values are kept along with the progress. Taking them anew from the current values
    // while keeping 0.25 would make the parameters jump at the next update.
    EXPECT_EQ(start, memory.startValues[mixertest::kMusicVolume]);
    EXPECT_EQ(1.0f, memory.transitionDuration);
    mixer->Update(0.25f);
    // Each update adds its step divided by the duration then in force: the kept 0.25 plus 0.25 s
    // of the new 1 s gives 0.5. Time already spent is not rescaled.
    EXPECT_FLOAT_EQ(0.5f, memory.transitionProgress);
}

TEST_F(AudioMixerTest, TheFirstUpdateSendsEveryParameterAndMinus80DecibelsIsSilence)
{
    AudioMixer* mixer = MakeMixer(mixertest::SampleDescription());
    ASSERT_TRUE(mixer->EnsureRuntime());
    AudioMixerMemory& memory = *mixer->GetRuntime();
    // The duck received the snapshot's values at creation, its defaults replaced.
    FMOD::DSP* duck = memory.effects[0].dsp;
    ASSERT_NE(nullptr, duck);
    float threshold = 0.0f, attack = 0.0f;
    duck->getParameter(audio::mixer::kDuckThreshold, &threshold, nullptr, 0);
    duck->getParameter(audio::mixer::kDuckAttackTime, &attack, nullptr, 0);
    // The duck's own defaults are -10 for the threshold and 0.1 for the attack time, so these
    // numbers can only have come from the snapshot.
    EXPECT_EQ(-30.0f, threshold);
    EXPECT_FLOAT_EQ(0.01f, attack);
    // The applied values record what was last sent to the units and faders. They match the current
    // ones right after creation, before an explicit update has run.
    for (uint32_t p = 0; p < memory.parameterCount; ++p)
        EXPECT_EQ(memory.currentValues[p], memory.appliedValues[p]);
    // The group's -6.02 dB as a gain: 10^(-6.02 / 20) is about 0.5.
    EXPECT_NEAR(0.5f, memory.meterFaders[1].targetGain.load(), 1e-3f);

    struct Case
    {
        float decibels;
        float gain;
    };
    // The conversion has a step at the bottom. By the formula -80 dB would be 1e-4, but from there
    // downwards the gain is exactly 0, while -79.9 dB still gives 1.0116e-4. The small absolute
    // part of the tolerance leaves some margin where the expected gain is 0.
    for (const Case c : {Case{-80.0f, 0.0f}, Case{-200.0f, 0.0f}, Case{-79.9f, 1.0116e-4f}, Case{0.0f, 1.0f},
                         Case{6.0206f, 2.0f}})
        EXPECT_NEAR(c.gain, audio::mixer::DecibelToGain(c.decibels), c.gain * 1e-3f + 1e-9f) << c.decibels;
}

TEST_F(AudioMixerTest, ASendWithoutASideChainTargetMakesNoUnit)
{
    MixerDescription d = mixertest::SampleDescription();
    d.effects[0].type = -1; // a plain kit unit: it takes no side-chain buffer
    AudioMixer* mixer = MakeMixer(d);
    m_Log.Clear();
    ASSERT_TRUE(mixer->EnsureRuntime());
    EXPECT_NE(nullptr, mixer->GetRuntime()->effects[0].dsp);
    // The send finds no side-chain buffer in its target, so it gets no unit and its slot stays
    // null. The runtime is still built, and the lack isn't reported as a failed instantiation.
    EXPECT_EQ(nullptr, mixer->GetRuntime()->effects[1].dsp);
    EXPECT_EQ(0, m_Log.Count("Instantiation of DSP effect"));
}

TEST_F(AudioMixerTest, TheDuckVolumeReadsItsDefaultsAndRisesFromSilence)
{
    const AudioEffectDefinition& definition = audio::mixer::GetDuckVolumeDefinition();
    EXPECT_STREQ("Duck Volume", definition.name);
    struct Expected
    {
        const char* name;
        float value;
    };
    const Expected defaults[] = {{"Threshold", -10.0f}, {"Ratio", 2.0f}, {"Attack Time", 0.1f}, {"Release Time", 0.3f},
                                 {"Make-up Gain", 0.0f}, {"Knee", 10.0f}, {"Sidechain Mix", 1.0f}};
    ASSERT_EQ(7u, definition.parameterCount);
    // The effect is driven through its definition's functions on a hand-made state, without the
    // kit. Create stores its instance behind effectData, so the state must be linked to it first
    // and both must outlive the release.
    audio::mixer::AudioMixerEffectState effect;
    AudioEffectState state = {};
    state.effectData = &effect;
    state.sampleRate = 48000;
    ASSERT_EQ(0, definition.create(&state));
    for (uint32_t i = 0; i < 7; ++i)
    {
        EXPECT_STREQ(defaults[i].name, definition.parameters[i].name);
        // None of the defaults is -1, so a getter that wrote nothing would fail the comparison.
        float value = -1.0f;
        ASSERT_EQ(0, definition.getFloatParameter(&state, int32_t(i), &value, nullptr));
        EXPECT_FLOAT_EQ(defaults[i].value, value) << defaults[i].name;
    }
    // A quiet side chain: the output starts at gain 0 and rises to the make-up gain, eighth by eighth.
    std::vector<float> in(256, 0.5f), out(256, -1.0f), side(256, 0.0f);
    state.sideChainBuffer = side.data();
    ASSERT_EQ(0, definition.process(&state, in.data(), out.data(), 256, 1, 1));
    // The first sample already carries the first of the eight steps, 0.5 * 1/8 = 0.0625. The
    // eighth, out[7], reaches the full 0.5, and the rest of the block stays there.
    EXPECT_NEAR(0.5f * 0.125f, out[0], 1e-6f);
    EXPECT_LT(out[0], out[3]);
    EXPECT_LT(out[3], out[7]);
    EXPECT_NEAR(0.5f, out[7], 1e-5f);
    EXPECT_NEAR(0.5f, out[255], 1e-5f);
    float meter[2];
    // The metering is read from the effect's instance, so this has to come before the release,
    // which leaves instanceData null.
    ASSERT_TRUE(audio::mixer::ReadDuckVolumeMetering(&state, meter));
    EXPECT_NEAR(0.0f, meter[1], 0.01f);
    ASSERT_EQ(0, definition.release(&state));
    EXPECT_EQ(nullptr, effect.instanceData);
}

TEST_F(AudioMixerTest, TheMusicGroupsFaderHalvesTheMusicsLevel)
{
    UseFrameBlocks();
    AudioMixer* mixer = MakeMixer(mixertest::SampleDescription(false));
    AudioSource& music = GroupSource(440.0, GroupOf(mixer, 1));
    AudioSource& plain = Source(ToneClip(440.0));
    plain.Play();
    // The first frames after a start are discarded, so the beginning of the sound doesn't weigh on
    // the level measured next.
    FramesHeard(8);
    const double direct = Level(FramesHeard(16), 440.0);
    // Both sources play the same 440 Hz tone. Left running, this one would add to the level
    // measured for the mixer.
    plain.Stop(true);
    music.Play();
    FramesHeard(8);
    const double mixed = Level(FramesHeard(16), 440.0);
    // Guards the ratios below: with a silent reference they would say nothing.
    ASSERT_GT(direct, 0.1);
    EXPECT_NEAR(0.5, mixed / direct, 0.01);

    // Through "SFX" at 0 dB the level is the plain one.
    music.SetOutputAudioMixerGroup(GroupOf(mixer, 2));
    // The source is stopped and started again after its group was changed, so the measurement
    // takes in a fresh start into "SFX".
    music.Stop(true);
    music.Play();
    FramesHeard(8);
    EXPECT_NEAR(1.0, Level(FramesHeard(16), 440.0) / direct, 0.01);
}

TEST_F(AudioMixerTest, ALinearTransitionToMinus80DecibelsLeavesOnePercentHalfway)
{
    UseFrameBlocks();
    MixerDescription d = mixertest::SampleDescription(false);
    // Starting from 0 dB, halfway to -80 is -40 dB, a gain of 0.01. The fade is linear in
    // decibels, not in amplitude.
    d.snapshots[0].values[mixertest::kMusicVolume] = 0.0f;
    AudioMixer* mixer = MakeMixer(d);
    AudioSource& music = GroupSource(440.0, GroupOf(mixer, 1));
    music.Play();
    FramesHeard(8);
    const double before = Level(FramesHeard(16), 440.0);
    ASSERT_GT(before, 0.1);
    // The runtime is not asked for explicitly here: playing a source through one of the mixer's
    // groups has made it by now.
    audio::mixer::TransitionToSnapshot(*mixer->GetRuntime(), 1, 1.0f);
    // 31 frames move the transition to 31/64 s; the 32nd frame's block ramps from there to 0.5 s.
    FramesHeard(31);
    const AudioSamples halfway = FramesHeard(1);
    // The middle of the block, 31.5/64 s, stands for the whole ramp: -80 * 0.492 is about -39.4
    // dB, or 0.0107 of the level before.
    const double expected = before * std::pow(10.0, (-80.0 * (31.5 / 64.0)) / 20.0);
    // The root mean square times the square root of 2 is a sine's amplitude, which makes this
    // single frame comparable with the level measured before. The 10 % margin covers the ramp
    // inside the block.
    EXPECT_NEAR(expected, Rms(halfway.Channel(0)) * std::sqrt(2.0), expected * 0.1);
    EXPECT_NEAR(-40.0, mixer->GetRuntime()->currentValues[mixertest::kMusicVolume], 1e-3);
    // 32 and 40 frames of 1/64 s come to 1.125 s, past the end of the transition. At -80 dB the
    // gain is 0, not merely small.
    FramesHeard(40);
    EXPECT_LT(Level(FramesHeard(8), 440.0), 1e-4);
}

TEST_F(AudioMixerTest, TheSfxSendDucksTheMusicWhileItPlays)
{
    UseFrameBlocks();
    AudioMixer* mixer = MakeMixer(mixertest::SampleDescription());
    AudioSource& music = GroupSource(440.0, GroupOf(mixer, 1));
    // The effect plays at another frequency than the music, so the level of each can be picked out
    // of the same mixed output.
    AudioSource& sfx = GroupSource(660.0, GroupOf(mixer, 2));
    music.Play();
    FramesHeard(16);
    const double alone = Level(FramesHeard(16), 440.0);
    ASSERT_GT(alone, 0.1);
    sfx.Play();
    FramesHeard(16);
    const AudioSamples ducked = FramesHeard(16);
    EXPECT_LT(Level(ducked, 440.0), alone * 0.5);
    // The effect itself stays audible: a send copies its signal to the side chain and passes it on
    // unchanged.
    EXPECT_GT(Level(ducked, 660.0), 0.3);
    sfx.Stop(true);
    // One second of frames gives the duck time to release before the music is expected back within
    // 5 % of its level.
    FramesHeard(64);
    EXPECT_NEAR(alone, Level(FramesHeard(16), 440.0), alone * 0.05);
}

TEST_F(AudioMixerTest, AQuietMixerSuspendsAfterASecondAndWakesWhenASourcePlays)
{
    UseFrameBlocks();
    AudioMixer* mixer = MakeMixer(mixertest::SampleDescription(false));
    AudioSource& music = GroupSource(440.0, GroupOf(mixer, 1));
    music.Play();
    FramesHeard(4);
    ASSERT_TRUE(HeadActive(*mixer));
    music.Stop(true);
    // Within one second of the last resume the mixer keeps running, however quiet.
    FramesHeard(60);
    // 4 frames with music and 60 after the stop are 64 frames of 1/64 s, which is the one second.
    // The next 40 go beyond it, and the mixer suspends.
    EXPECT_TRUE(HeadActive(*mixer));
    FramesHeard(40);
    EXPECT_FALSE(HeadActive(*mixer));
    music.Play();
    // Play wakes the mixer by itself: no frame is heard between the call and this check.
    EXPECT_TRUE(HeadActive(*mixer));
    FramesHeard(8);
    EXPECT_GT(Level(FramesHeard(16), 440.0), 0.1);

    // Without suspension the head stays active.
    AudioMixer* awake = MakeMixer(mixertest::SampleDescription(false));
    awake->SetEnableSuspend(false);
    ASSERT_TRUE(awake->EnsureRuntime());
    // 80 frames are 1.25 s without a source, longer than the second after which the other mixer
    // could suspend.
    FramesHeard(80);
    EXPECT_TRUE(HeadActive(*awake));
}

TEST_F(AudioMixerTest, TheFastApproximationsStayCloseToTheExactFunctions)
{
    // The margin is relative here, as a power of 2 is never 0. For the logarithm below it is
    // absolute, because log2(1) is 0 and would leave no margin.
    for (float y : {-10.5f, -1.0f, -0.25f, 0.0f, 0.5f, 3.75f})
        EXPECT_NEAR(std::exp2(y), audio::mixer::FastPow2(y), std::exp2(y) * 0.01f) << y;
    for (float x : {0.001f, 0.5f, 1.0f, 3.0f, 1000.0f})
        EXPECT_NEAR(std::log2(x), audio::mixer::FastLog2(x), 0.01f) << x;
    // Zero steps means arriving at once: the factor is 1, and nothing is divided by the count.
    EXPECT_EQ(1.0f, audio::mixer::ConvergenceFactor(0.5f, 0.0f));
    // Over many steps the per-step fraction is small, and the polynomial's slope near 2^0 puts it about 5 % low.
    const float exact = 1.0f - std::pow(0.01f, 1.0f / 14400.0f);
    EXPECT_NEAR(exact, audio::mixer::ConvergenceFactor(0.99f, 14400.0f), exact * 0.06f);
    // Covering 0.75 of the way in 2 steps leaves 0.25, so each step must leave its square root,
    // 0.5, and the per-step fraction is 1 - 0.5.
    EXPECT_NEAR(0.5f, audio::mixer::ConvergenceFactor(0.75f, 2.0f), 0.01f);
}

TEST_F(AudioMixerTest, ASendAddsItsRampedLevelIntoTheBufferThatAReceiveAddsBack)
{
    const AudioEffectDefinition& send = audio::mixer::GetSendDefinition();
    const AudioEffectDefinition& receive = audio::mixer::GetReceiveDefinition();
    EXPECT_STREQ("Send", send.name);
    EXPECT_STREQ("Receive", receive.name);
    // Only the receiving end's buffer is a side-chain target (cleared by the adapter after each block).
    EXPECT_EQ(0u, send.flags & kAudioEffectSideChainTarget);
    EXPECT_NE(0u, receive.flags & kAudioEffectSideChainTarget);

    audio::mixer::AudioMixerEffectState effect;
    // The wet level is the target and sendLevel the level reached so far, starting at 0. The ramp
    // runs between the two.
    effect.wetLevel = 0.5f;
    std::vector<float> buffer(8, 0.0f), in(8, 1.0f), out(8, 0.0f);
    AudioEffectState state = {};
    state.effectData = &effect;
    state.sideChainBuffer = buffer.data();
    // 4 frames of 2 channels: the level ramps from 0 towards 0.5 over the 8 samples and carries over.
    ASSERT_EQ(0, send.process(&state, in.data(), out.data(), 4, 2, 2));
    EXPECT_EQ(in, out);
    EXPECT_FLOAT_EQ(0.0f, buffer[0]);
    // Sample i is sent at 0.5 * i / 8, counted over the interleaved samples, so the last one gets
    // 0.4375. The full 0.5 is reached only after the block and kept in sendLevel.
    EXPECT_FLOAT_EQ(0.5f * 7.0f / 8.0f, buffer[7]);
    EXPECT_FLOAT_EQ(0.5f, effect.sendLevel);
    ASSERT_EQ(0, send.process(&state, in.data(), out.data(), 4, 2, 2));
    // The second block starts at the target and has no ramp left. It adds to what the buffer
    // holds, 0.4375 + 0.5 = 0.9375, because the send doesn't clear it.
    EXPECT_FLOAT_EQ(0.5f * 7.0f / 8.0f + 0.5f, buffer[7]);

    std::vector<float> received(8, 0.0f);
    // Receive gets a state without effect data, as the buffer is all it needs here. Its output is
    // input plus buffer, for the last sample 1 + 0.9375.
    AudioEffectState receiving = {};
    receiving.sideChainBuffer = buffer.data();
    ASSERT_EQ(0, receive.process(&receiving, in.data(), received.data(), 4, 2, 2));
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(1.0f + buffer[i], received[i]) << i;
}
