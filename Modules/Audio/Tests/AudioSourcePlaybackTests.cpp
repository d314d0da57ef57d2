// Audio sources starting, pausing and stopping their channels: scheduled starts on the DSP clock, the two pause
// flags, the start paths with one-shots and clip changes, enabling and disabling, and channels attached from
// outside.

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Misc/NativePluginTable.h"

#include <cstring>

#include <gtest/gtest.h>

namespace
{
// Plays sources on the test capture and checks their state step by step, mostly around Frame():
// Play() gives a source its main channel and leaves it waiting, and the next frame sets the start
// and makes the source active. The manager holds the pause counters and the waiting list the
// sources share, so tests put new settings in through a reload and play the source after it.
// StartDelay reads start times back from FMOD and joins the two 32-bit halves into one 64-bit tick
// count; it dereferences the main channel, which must therefore be valid.
uint64_t StartDelay(const AudioSource& source)
{
    uint32_t hi = 0, lo = 0;
    source.GetMainChannel()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    return (uint64_t(hi) << 32) | lo;
}

// A plug-in that offers one spatializer, "Space".
AudioEffectDefinition s_Spatializer = []
{
    AudioEffectDefinition definition = {};
    definition.structSize = sizeof(AudioEffectDefinition);
    definition.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    definition.flags = kAudioEffectSpatializer;
    // The definition starts zeroed and the copy stops one byte short of the array, so the name
    // stays terminated. Settings select the spatializer by this text.
    std::strncpy(definition.name, "Space", sizeof(definition.name) - 1);
    return definition;
}();
// Has static lifetime because OfferSpatializer hands out its address, not a copy.
AudioEffectDefinition* s_OfferedSpatializer[1] = {&s_Spatializer};
// Passes the table back through the out parameter and returns the number of entries in it.
int32_t OfferSpatializer(AudioEffectDefinition*** definitions)
{
    *definitions = s_OfferedSpatializer;
    return 1;
}

// Reads the flag from FMOD itself, not from the source's own state. The handle is dereferenced, so
// it must be valid.
bool ChannelMuted(const SoundChannel& channel)
{
    bool mute = false;
    channel->GetFMODChannel()->getMute(&mute);
    return mute;
}
} // namespace

TEST_F(AudioSourceTest, StartsAreScheduledOnTheDSPClockWithPausedTimeLeftOut)
{
    StoredAudioSettings settings;
    settings.dspBufferSize = settings.requestedDSPBufferSize = 1000; // 48 blocks are 1 s at 48,000 Hz
    ReloadManager(settings);
    ASSERT_EQ(48000u, m_Manager->GetOutputSampleRate());
    // Moves the clock off zero first, so that a delay counted from now and a time counted from the
    // start of the clock give different ticks.
    StepCapture(System(), 3);

    AudioSource& later = Source(ToneClip(440.0));
    // A negative time is a delay from now: 0.5 s at 48,000 Hz is 24,000 ticks after the current
    // clock. The source waits until the frame sets that start.
    later.Play(-0.5);
    EXPECT_TRUE(later.IsWaiting());
    const uint64_t clock = m_Manager->GetDSPClock();
    Frame();
    EXPECT_TRUE(later.HasScheduledStart());
    EXPECT_FALSE(later.IsWaiting());
    EXPECT_TRUE(later.IsActive());
    EXPECT_EQ(clock + 24000, StartDelay(later));

    m_Manager->SetSystemPause(true);
    const uint64_t pauseStart = m_Manager->GetPauseStartTick();
    // The clock still has the value read before Frame(), so running a frame does not advance it;
    // the capture steps do.
    EXPECT_EQ(clock, pauseStart);
    // The clock runs on during the pause: 48 blocks of 1000 frames add 48,000 ticks, which later
    // show up as the paused total.
    StepCapture(System(), 48);
    // The listener pause on top of the system pause: the pause began when the first did.
    m_Manager->SetListenerPause(true);
    EXPECT_EQ(pauseStart, m_Manager->GetPauseStartTick());
    // Lifting one of the two flags does not end the pause while the other is set; the paused time
    // is added up when the second one goes.
    m_Manager->SetListenerPause(false);
    m_Manager->SetSystemPause(false);
    m_Manager->SetSystemPause(false); // the same value twice: no counter moves
    EXPECT_EQ(48000u, m_Manager->GetTotalPausedTicks());
    // Zero stands for no pause in progress.
    EXPECT_EQ(0u, m_Manager->GetPauseStartTick());
    EXPECT_EQ(clock + 24000 + 48000, StartDelay(later)) << "the scheduled start moved by the time paused";

    AudioSource& at = Source(ToneClip(660.0));
    // A time that is not negative is a point on the clock with paused time left out: 2.0 s is tick
    // 96,000, and the 48,000 ticks paused so far are added to it.
    at.Play(2.0);
    Frame();
    EXPECT_EQ(96000u + 48000u, StartDelay(at));

    // A waiting source whose channel died leaves the waiting list and never becomes active.
    AudioSource& dead = Source(ToneClip(880.0));
    dead.Play(0.0);
    // Stopping the channel between Play() and the frame leaves the source listed as waiting with
    // nothing to start, which the frame has to cope with.
    dead.GetMainChannel()->Stop();
    Frame();
    EXPECT_FALSE(dead.IsWaiting());
    EXPECT_FALSE(dead.IsActive());
    EXPECT_TRUE(m_Manager->GetWaitingSources().empty());
}

TEST_F(AudioSourceTest, TheStartPathsKeepOrReplaceTheMainChannelAndLeaveOneShotsAlone)
{
    AudioClip* tone = ToneClip(440.0);
    AudioClip* other = ToneClip(660.0);
    AudioSource& source = Source(tone);

    source.Play();
    // Kept for comparing identity; the test does not dereference it.
    SoundChannelInstance* first = source.GetMainChannel().Get();
    source.Play();
    EXPECT_EQ(first, source.GetMainChannel().Get()) << "the second play in a frame resumes the new channel";
    EXPECT_TRUE(source.IsWaiting());
    Frame();
    EXPECT_TRUE(source.IsPlaying());

    // One-shots are counted apart from the main channel, and the count rises at once, without a
    // frame.
    source.PlayOneShot(*other, 1.0f);
    EXPECT_EQ(1u, source.CountOneShots());
    source.Play();
    EXPECT_NE(first, source.GetMainChannel().Get()) << "a playing source restarts on a new channel";
    EXPECT_EQ(1u, source.CountOneShots());
    Frame();

    source.SetAudioClip(tone);
    EXPECT_TRUE(source.GetMainChannel().IsValid()) << "the same clip keeps playing";
    // Changing the clip invalidates the main channel in the same call, while the one-shot of the
    // same clip plays on because it does not belong to the main channel.
    source.SetAudioClip(other);
    EXPECT_FALSE(source.GetMainChannel().IsValid()) << "another clip stops the main channel";
    EXPECT_EQ(1u, source.CountOneShots());

    // The argument says whether one-shots stop too. The main channel is already gone here, so the
    // remaining one-shot alone keeps IsPlaying() true until Stop(true).
    source.Stop(false);
    EXPECT_TRUE(source.IsPlaying()) << "the one-shot goes on";
    source.Stop(true);
    EXPECT_EQ(0u, source.CountOneShots());
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.IsActive());

    // A one-shot of a clip that makes no channel leaves nothing behind.
    AudioSource& quiet = Source(nullptr);
    quiet.PlayOneShot(*MakeClip("", 0, 0), 1.0f);
    EXPECT_EQ(0u, quiet.CountOneShots());
    EXPECT_FALSE(quiet.IsActive());

    quiet.SetEnabled(false);
    // Clears earlier messages, so the count of 2 below is one refusal from Play() and one from
    // PlayOneShot(). Setting the clip on the disabled source is allowed and logs no refusal.
    m_Log.Clear();
    quiet.SetAudioClip(tone);
    quiet.Play();
    quiet.PlayOneShot(*tone, 1.0f);
    EXPECT_EQ(2, m_Log.Count("Can not play a disabled audio source"));
    EXPECT_FALSE(quiet.IsPlaying());
}

TEST_F(AudioSourceTest, TheListenerPauseHoldsSourcesThatPlayUnderIt)
{
    AudioSource& source = Source(ToneClip(440.0));
    // The pause is set before the source has a channel, so the channel must pick the pause up when
    // it starts. It exists but is held, and IsPlaying() is false meanwhile.
    m_Manager->SetListenerPause(true);
    source.Play();
    Frame();
    ASSERT_TRUE(source.GetMainChannel().IsValid());
    EXPECT_TRUE(source.GetMainChannel()->m_Paused);
    EXPECT_FALSE(source.IsPlaying());
    // Lifting the pause reaches the channel directly; no frame runs before the checks.
    m_Manager->SetListenerPause(false);
    EXPECT_FALSE(source.GetMainChannel()->m_Paused);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourceTest, WithAudioDisabledNothingPlays)
{
    StoredAudioSettings settings;
    settings.disableAudio = true;
    ReloadManager(settings);
    AudioSource& source = Source(ToneClip(440.0));
    // Play() must cope with getting no channel, and so must the frame that follows.
    source.Play(0.0);
    Frame();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.GetMainChannel().IsValid());
}

TEST_F(AudioSourceTest, PlayOnAwakeWaitsForTheNextUpdateAndOnlyWhileTheWorldPlays)
{
    RemoveListener();
    AudioSource& source = Source(ToneClip(440.0));
    source.SetPlayOnAwake(true);
    // Play on awake acts when a source is enabled, so the source is switched off and on again
    // after the flag is set.
    source.SetEnabled(false);
    source.SetEnabled(true);
    EXPECT_FALSE(source.GetMainChannel().IsValid()) << "no listener yet";
    EXPECT_TRUE(source.IsPlaying()) << "the pending play counts";
    EXPECT_TRUE(source.IsActive());
    Frame();
    EXPECT_TRUE(source.GetMainChannel().IsValid()) << "played at the next update, still without a listener";
    EXPECT_TRUE(source.IsPlaying());

    source.SetEnabled(false);
    // The world stops before the source is enabled again, so this time enabling leaves no pending
    // play for the frame to carry out.
    SetIsWorldPlaying(false);
    source.SetEnabled(true);
    Frame();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.GetMainChannel().IsValid());
}

TEST_F(AudioSourceTest, ExternalChannelsKeepTheSourcePlayingAndAreMutedWhileItIsDisabled)
{
    AudioClip* tone = ToneClip(440.0);
    // Without a clip there is no main channel, so IsPlaying() depends on the attached channels
    // alone.
    AudioSource& source = Source(nullptr);
    SoundChannel external = tone->CreateChannel(false);
    SoundChannel dying = tone->CreateChannel(false);
    ASSERT_TRUE(external.IsValid());
    source.AddExternalChannel(external);
    source.AddExternalChannel(dying);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FALSE(ChannelMuted(external));
    source.SetEnabled(false);
    EXPECT_TRUE(ChannelMuted(external)) << "muted, not stopped";
    EXPECT_TRUE(external.IsValid());
    source.SetEnabled(true);
    EXPECT_FALSE(ChannelMuted(external));

    // The stopped channel's entry is swept out by the next removal, even though that call names a
    // channel that was never attached: of two entries, one is left.
    dying->Stop();
    SoundChannel unrelated = tone->CreateChannel(true);
    source.RemoveExternalChannel(unrelated);
    EXPECT_EQ(1u, source.CountExternalChannels()) << "only the dead entry went";
    EXPECT_TRUE(source.IsPlaying());
    // Removing detaches the channel without stopping it, so the test stops it itself below.
    source.RemoveExternalChannel(external);
    EXPECT_EQ(0u, source.CountExternalChannels());
    EXPECT_FALSE(source.IsPlaying());
    external->Stop();
    unrelated->Stop();
}

TEST_F(AudioSourceTest, RoutingFollowsTheBypassSettingsAndTheSpatializerSetting)
{
    AudioSource& source = Source(ToneClip(440.0));
    source.Play();
    FMOD::ChannelGroup* parent = nullptr;
    // Sound goes from the dry group into the wet group and from there into the output group, so
    // moving the wet group carries the dry one along.
    source.GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ("FX_UseVol", GroupName(parent));
    source.GetDryGroup()->getParentGroup(&parent);
    EXPECT_EQ(source.GetWetGroup(), parent);

    source.SetBypassListenerEffects(true);
    source.GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ("NoFX_UseVol", GroupName(parent));
    // Bypassing the source's effects takes the dry group out of the wet one. It lands in the NoFX
    // group because the listener bypass is still on.
    source.SetBypassEffects(true);
    source.GetDryGroup()->getParentGroup(&parent);
    EXPECT_EQ("NoFX_UseVol", GroupName(parent)) << "the dry group goes to the output in the same call";
    source.SetBypassEffects(false);
    source.GetDryGroup()->getParentGroup(&parent);
    EXPECT_EQ(source.GetWetGroup(), parent);

    StoredAudioSettings settings;
    settings.spatializer = "Missing Spatializer";
    Reload(settings); // builds the sound system again: sources let go of their groups and channels
    EXPECT_EQ(nullptr, source.GetDryGroup());
    // The reload took the groups away, so the source must play again before spatializing is tried.
    source.Play();
    // Cleared after Play(), so the single message counted comes from SetSpatialize().
    m_Log.Clear();
    source.SetSpatialize(true);
    EXPECT_EQ(1, m_Log.Count("Audio source failed to initialize audio spatializer. An audio spatializer is "
                             "specified in the audio project settings, but the associated plugin was not found or "
                             "initialized properly. Please make sure that the selected spatializer is compatible "
                             "with the target."));
    EXPECT_EQ(nullptr, source.GetSpatializerDSP());
    Frame();
    EXPECT_TRUE(source.IsPlaying()) << "unspatialized";
}

TEST_F(AudioSourceTest, TurningSpatializeOffReleasesTheSpatializerAtOnce)
{
    // Registered ahead of the reload, so that the manager can find "Space" when it is built with
    // the new settings.
    RegisterNativePlugin({"test spatializer", &OfferSpatializer});
    StoredAudioSettings settings;
    settings.spatializer = "Space";
    ReloadManager(settings);
    AudioSource& source = Source(ToneClip(440.0), Vector3f(0, 0, 2), 1.0f);
    source.SetSpatialize(true);
    source.Play();
    Frame();
    EXPECT_NE(nullptr, source.GetSpatializerDSP());
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(0, m_Log.Count("Error executing")) << m_Log.Console();
    // Both switches take effect on the playing source within the call; no frame runs between them
    // and the checks.
    source.SetSpatialize(false);
    EXPECT_EQ(nullptr, source.GetSpatializerDSP());
    source.SetSpatialize(true);
    EXPECT_NE(nullptr, source.GetSpatializerDSP()) << "a new one";
    // The source stops and is disabled before the plug-in goes, so it is no longer playing through
    // the definition when that is unregistered.
    source.Stop(true);
    source.SetEnabled(false);
    UnregisterNativePlugin("test spatializer");
}

TEST_F(AudioSourceTest, TheListenerDecidesItsVelocityModeOnceAndStartsAtRest)
{
    EXPECT_EQ(m_Listener, m_Manager->GetFirstListener());
    Move(*m_Listener, Vector3f(3, 0, 0));
    // Switching off and on after the move makes the new position the starting point. Otherwise the
    // jump of 3 units would count as velocity.
    m_Listener->SetEnabled(false);
    EXPECT_EQ(nullptr, m_Manager->GetFirstListener());
    m_Listener->SetEnabled(true);
    EXPECT_EQ(Vector3f(0, 0, 0), m_Listener->GetVelocity()) << "enabled where it stands";
    FMOD_VECTOR position = {}, velocity = {}, forward = {}, up = {};
    // FMOD already has the new position although no frame has run, so enabling passes it on.
    System()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    EXPECT_EQ(3.0f, position.x);
    EXPECT_EQ(1.0f, forward.z);
    EXPECT_EQ(1.0f, up.y);

    EXPECT_EQ(kAudioVelocityUndecided, m_Listener->GetVelocityUpdateMode());
    Move(*m_Listener, Vector3f(4, 0, 0));
    Frame();
    EXPECT_EQ(kAudioVelocityDynamic, m_Listener->GetVelocityUpdateMode()) << "no rigidbody class: the frame";
    // Velocity is distance over frame time: 1 unit, from 3 to 4, in a frame of 1/64 s gives 64.
    EXPECT_FLOAT_EQ(64.0f, m_Listener->GetVelocity().x);
    // A fixed update after the decision must not change the mode again.
    m_Manager->FixedUpdate();
    EXPECT_EQ(kAudioVelocityDynamic, m_Listener->GetVelocityUpdateMode());
}
