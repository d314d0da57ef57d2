// What an audio source computes for its channels (distance curves, rolloff, reverb send, Doppler, pitch) and what
// the listener then hears on the capture: level, panning and pitch.

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/AudioSourceFixture.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The tests read this curve only at its first key or halfway, where the value is (from + to) / 2:
// Ramp(0.2, 0.8) gives 0.5 and Ramp(1, -1) gives 0. The shape between the keys therefore does not
// matter to them.
AnimationCurve Ramp(float from, float to)
{
    AnimationCurve curve;
    const Keyframe keys[2] = {Keyframe(0.0f, from), Keyframe(1.0f, to)};
    curve.Assign(keys, keys + 2);
    return curve;
}
} // namespace

TEST_F(AudioSourceTest, DistanceCurvesAndRolloffFollowTheSettings)
{
    struct Case
    {
        const char* what;
        int rolloff;
        float minDistance, maxDistance;
        float distance;
        bool twoKeyPanCurve;
        float attenuation, panLevel;
    };
    // Linear: (10 - 5) / (10 - 0) = 0.5. Logarithmic with minimum 1: 1 / 4 = 0.25, and closer than
    // the minimum it stays at 1. Curves are read at distance / maximum, so 5 of 10 lands halfway;
    // with a maximum of 0 the first keys count, 1 for the rolloff and 0.2 for the pan.
    const Case cases[] = {
        {"no range: first keys, custom rolloff 1", AudioSource::kRolloffCustom, 0.0f, 0.0f, 5.0f, true, 1.0f, 0.2f},
        {"one-key pan curve is a constant", AudioSource::kRolloffLinear, 0.0f, 10.0f, 5.0f, false, 0.5f, 0.3f},
        {"two-key pan curve over the range", AudioSource::kRolloffCustom, 0.0f, 10.0f, 5.0f, true, 0.0f, 0.5f},
        {"logarithmic", AudioSource::kRolloffLogarithmic, 1.0f, 500.0f, 4.0f, false, 0.25f, 0.3f},
        {"inside the minimum", AudioSource::kRolloffLogarithmic, 2.0f, 500.0f, 1.0f, false, 1.0f, 0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioSource& source = Source(nullptr, Vector3f(c.distance, 0, 0));
        source.SetRolloffMode(c.rolloff);
        source.SetMinDistance(c.minDistance);
        source.SetMaxDistance(c.maxDistance);
        if (c.twoKeyPanCurve)
            source.GetPanLevelCurve() = Ramp(0.2f, 0.8f);
        else
            source.SetSpatialBlend(0.3f);
        // Set in every case, though only the custom mode should read it: halfway it would give 0,
        // so the linear case's 0.5 shows that the curve was left alone.
        source.GetRolloffCurve() = Ramp(1.0f, -1.0f);
        // The getters below return cached values, so nothing set above shows until this refresh.
        source.RefreshParameterCache();
        EXPECT_FLOAT_EQ(c.distance, source.GetParameterCache().distance);
        EXPECT_NEAR(c.attenuation, source.GetParameterCache().attenuation, 1e-6f);
        EXPECT_NEAR(c.panLevel, source.GetParameterCache().panLevel, 1e-6f);
    }

    // "Rolloff Scale" 2: the distance beyond the minimum counts twice.
    StoredAudioSettings settings;
    settings.rolloffScale = 2.0f;
    Reload(settings);
    AudioSource& scaled = Source(nullptr, Vector3f(0, 11, 0));
    // With minimum 1 and distance 11, the 10 units beyond the minimum count as 20: 1 / (1 + 2 *
    // 10) = 1/21.
    scaled.RefreshParameterCache();
    EXPECT_FLOAT_EQ(1.0f / 21.0f, scaled.GetParameterCache().attenuation);

    // Without a listener nothing is far and nothing moves.
    RemoveListener();
    AudioSource& alone = Source(nullptr, Vector3f(50, 0, 0), 1.0f);
    alone.RefreshParameterCache();
    // Thirty units in one frame of 1/64 s is 1920 units a second, far beyond the speed of sound,
    // so a pitch of 1 can only mean that Doppler was left out.
    Move(alone, Vector3f(80, 0, 0));
    Frame();
    alone.RefreshParameterCache();
    EXPECT_EQ(1.0f, alone.GetParameterCache().attenuation);
    EXPECT_EQ(1.0f, alone.GetParameterCache().dopplerPitch);
}

TEST_F(AudioSourceTest, TheReverbSendBecomesARoomLevel)
{
    struct Case
    {
        float mix;
        int32_t room;
    };
    // Levels are in hundredths of a decibel. Up to a mix of 1 they follow 2000 * log10(mix): 0.5
    // gives -602 and 0.1 gives -2000, while 0 has no logarithm and takes the floor of -10000.
    // Above 1 the mix is a boost that ends at 1000, so 2.0 gives the same as 1.1.
    const Case cases[] = {{1.1f, 1000}, {1.0f, 0}, {0.5f, -602}, {0.1f, -2000}, {0.0f, -10000}, {2.0f, 1000}};
    AudioSource& source = Source(nullptr);
    for (const Case& c : cases)
    {
        source.GetReverbZoneMixCurve() = AnimationCurve();
        // A single key makes the curve constant, so the source's distance plays no part in the
        // result.
        const Keyframe key(0.0f, c.mix);
        source.GetReverbZoneMixCurve().Assign(&key, &key + 1);
        source.RefreshParameterCache();
        EXPECT_EQ(c.room, source.GetParameterCache().reverbRoom) << c.mix;
    }
    // The curve still holds the last case's 2.0, which gave 1000, so the floor and the zero mix
    // come from the bypass alone.
    source.SetBypassReverbZones(true);
    source.RefreshParameterCache();
    EXPECT_EQ(-10000, source.GetParameterCache().reverbRoom);
    EXPECT_EQ(0.0f, source.GetParameterCache().reverbZoneMix);
}

TEST_F(AudioSourceTest, DopplerFollowsTheSpeedAlongTheLineToTheListener)
{
    struct Case
    {
        const char* what;
        float blend;
        float speed; // units per second away from the listener
        float pitch;
    };
    // With sound at 340 units a second the pitch is (340 - speed) / 340: 34 away gives 0.9, 34
    // closer gives 1.1. At 340 or more it would reach zero or below, so it is held at a tiny
    // positive value. The blend scales the shift: at 0.5, 1 - 0.1 * 0.5 = 0.95.
    const Case cases[] = {
        {"receding", 1.0f, 34.0f, 0.9f},
        {"approaching", 1.0f, -34.0f, 1.1f},
        {"receding at the speed of sound", 1.0f, 340.0f, 0.000001f},
        {"receding faster", 1.0f, 680.0f, 0.000001f},
        {"half blend receding", 0.5f, 34.0f, 0.95f},
        {"half blend approaching", 0.5f, -34.0f, 1.05f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioSource& source = Source(nullptr, Vector3f(0, 0, 100), c.blend);
        source.RefreshParameterCache(); // caches the level
        // Velocity is the change of position since the last refresh over the frame's time, so the
        // source moves by speed / 64 for a frame of 1/64 s. The order matters: refresh, move,
        // advance the clock, refresh.
        Move(source, Vector3f(0, 0, 100 + c.speed / 64.0f));
        Frame();
        source.RefreshParameterCache();
        EXPECT_NEAR(c.pitch, source.GetParameterCache().dopplerPitch, 1e-5f);
    }

    // A level changed from 0 to 1 reaches the formula one refresh later.
    AudioSource& late = Source(nullptr, Vector3f(0, 0, 100), 1.0f);
    late.SetDopplerLevel(0.0f);
    late.RefreshParameterCache();
    late.SetDopplerLevel(1.0f);
    // The first round still uses the cached level 0 and gives pitch 1; its refresh caches level 1,
    // so the second round gives 0.9.
    for (float expected : {1.0f, 0.9f})
    {
        // Stepping from the cached position keeps the speed at 34 in both rounds.
        Move(late, late.GetParameterCache().position + Vector3f(0, 0, 34.0f / 64.0f));
        Frame();
        late.RefreshParameterCache();
        EXPECT_NEAR(expected, late.GetParameterCache().dopplerPitch, 1e-5f);
    }
}

TEST_F(AudioSourceTest, PitchRefusesInfiniteAndNaNValues)
{
    AudioSource& source = Source(nullptr);
    // A valid value goes in first, so the final check shows that both refused values left it as it
    // was.
    source.SetPitch(1.5f);
    source.SetPitch(INFINITY);
    source.SetPitch(std::nanf(""));
    EXPECT_EQ(1.5f, source.GetPitch());
    EXPECT_EQ(1, m_Log.Count("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"));
    EXPECT_EQ(1, m_Log.Count("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"));
}

// A source on a rigidbody moves as the physics module says, not as its transform did.
TEST_F(AudioSourceTest, ASourceOnARigidbodyTakesTheBodysVelocity)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(nullptr, physics);
    AudioSource& source = Source(nullptr, Vector3f(0, 0, 100), 1.0f);
    Rigidbody& body = AddComponent<Rigidbody>(source.GetGameObject());
    // Gravity would add a downward speed in a physics step, and the velocity is compared exactly
    // below.
    body.SetUseGravity(false);
    RigidbodyState state;
    state.position = Vector3f(0, 0, 100);
    state.velocity = Vector3f(0, 0, 34);
    physics->SetRigidbodyState(body, state);
    // Checks that the physics module took the state, so that a failure further down points to the
    // source and not to the set-up.
    ASSERT_EQ(Vector3f(0, 0, 34), physics->GetRigidbodyVelocity(body));
    source.RefreshParameterCache();
    Frame();
    source.RefreshParameterCache();
    EXPECT_EQ(Vector3f(0, 0, 34), source.GetParameterCache().velocity) << "the transform stood still";
    EXPECT_NEAR(0.9f, source.GetParameterCache().dopplerPitch, 1e-5f) << "receding at 34 units a second";
}

TEST_F(AudioSourceTest, AfterLoadingTheFirstRefreshIsAtRest)
{
    for (int mode : {1, 4, 8, 0})
    {
        SCOPED_TRACE(mode);
        AudioSource& source = Source(nullptr);
        source.RefreshParameterCache();
        Move(source, Vector3f(5, 0, 0));
        Frame();
        source.AwakeFromLoad(AwakeFromLoadMode(mode)); // refreshes once
        // A move of 5 units in 1/64 s is 320 units a second. Mode 0 keeps the earlier position and
        // shows that speed, while the other modes forget it and start at rest.
        EXPECT_EQ(mode == 0 ? 5.0f * 64.0f : 0.0f, source.GetParameterCache().velocity.x);
    }
}

// Adds measuring by ear to the fixture. The capture mixes every playing source, so a test that
// compares two sources must stop the first before it hears the second.
class AudioSourceHearingTest : public AudioSourceTest
{
protected:
    // Plays the source and hears it for about 0.5 s after its start has settled.
    AudioSamples Heard(AudioSource& source)
    {
        source.Play();
        Frame();
        Frame();
        StepCapture(System(), 4);
        return StepCapture(System(), 24);
    }
    // The root mean square of one channel, the left unless told otherwise; it compares levels and
    // says nothing of the pitch.
    static double Level(const AudioSamples& heard, int channel = 0) { return Rms(heard.Channel(channel)); }
};

// A one-shot's volume scale is a volume factor: kept to [0, 1], not a number is silence, and whatever a script
// asks for, nothing beyond full scale is mixed.
TEST_F(AudioSourceHearingTest, AOneShotsVolumeScaleIsKeptToZeroToOne)
{
    struct Case
    {
        float scale;
        double level; // of the scale-1 one-shot's
    };
    // Scale 1 must stay first: its level becomes the reference that the later cases are divided
    // by.
    const Case cases[] = {{1.0f, 1.0}, {0.25f, 0.25}, {1e30f, 1.0}, {INFINITY, 1.0}, {-2.0f, 0.0}, {NAN, 0.0}};
    AudioClip* tone = ToneClip(440.0, 2.0f);
    double full = 0.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        AudioSource& source = Source(nullptr);
        source.PlayOneShot(*tone, c.scale);
        Frame();
        StepCapture(System(), 4);
        const AudioSamples heard = StepCapture(System(), 24);
        const double level = ToneLevel(heard.Channel(0), heard.rate, 440.0);
        if (c.scale == 1.0f)
            full = level;
        ASSERT_GT(full, 0.1);
        EXPECT_NEAR(c.level, level / full, 0.01);
        // The level at 440 Hz alone could miss overshoot, so the peak over all channels is checked
        // too; an unclamped 1e30 would show here.
        EXPECT_LE(Peak(heard.samples), 1.0);
        // The tone may still be sounding, and it would add to the next case's level if it were not
        // stopped.
        source.Stop(true);
        Frame();
    }
}

TEST_F(AudioSourceHearingTest, VolumeAndDistanceSetTheLevel)
{
    AudioSource& loud = Source(ToneClip(440.0));
    const double full = Level(Heard(loud));
    EXPECT_GT(full, 0.1);
    loud.SetVolume(0.5f);
    // The new volume reaches the playing channel with the update, and the next two capture steps
    // are dropped so that the old level is not measured.
    Frame();
    StepCapture(System(), 2);
    const double half = Level(StepCapture(System(), 24));
    EXPECT_NEAR(0.5, half / full, 0.02);
    loud.Stop(true);

    // In front of the listener, blend 1, logarithmic from 1: at 4 units a quarter of the level at 1.
    AudioSource& spatial = Source(ToneClip(660.0), Vector3f(0, 0, 1), 1.0f);
    const double near = Level(Heard(spatial));
    Move(spatial, Vector3f(0, 0, 4));
    Frame();
    // The jump of 3 units looks like 192 units a second for one frame. In this second frame the
    // source stands still, which ends the Doppler shift.
    Frame();
    StepCapture(System(), 4);
    const double far = Level(StepCapture(System(), 24));
    EXPECT_NEAR(0.25, far / near, 0.02);
}

TEST_F(AudioSourceHearingTest, ASourceToTheRightIsLouderOnTheRight)
{
    AudioSource& source = Source(ToneClip(440.0), Vector3f(3, 0, 0), 1.0f);
    // At 3 units the source is inside this minimum, so distance takes nothing off and the
    // difference between the channels comes from panning.
    source.SetMinDistance(10.0f);
    const AudioSamples heard = Heard(source);
    EXPECT_GT(Level(heard, 1), 2.0 * Level(heard, 0));
}

TEST_F(AudioSourceHearingTest, PitchAndDopplerMoveTheFrequency)
{
    AudioSource& source = Source(ToneClip(440.0));
    source.SetPitch(2.0f);
    const AudioSamples doubled = Heard(source);
    EXPECT_NEAR(880.0, DominantFrequency(doubled.Channel(0), doubled.rate), 2.0);
    source.Stop(true);

    // Receding at 34 units per second, out of the rolloff's reach.
    AudioSource& moving = Source(ToneClip(440.0), Vector3f(0, 0, 10), 1.0f);
    // The source travels from 10 to 31.25 units, well inside this minimum, so its level stays
    // constant and only the pitch changes.
    moving.SetMinDistance(1000.0f);
    moving.SetMaxDistance(2000.0f);
    moving.Play();
    AudioSamples heard;
    for (int frame = 0; frame < 40; ++frame)
    {
        // The position is worked out from the frame number, so each frame moves exactly 34 / 64
        // units, the first one included.
        Move(moving, Vector3f(0, 0, 10 + 34.0f * float(frame + 1) / 64.0f));
        Frame();
        const AudioSamples block = StepCapture(System(), 1);
        // The first four blocks are left out while the pitch settles; the other 36 are joined into
        // one recording, long enough to tell the frequency to within 2 Hz.
        if (frame >= 4)
        {
            heard.rate = block.rate;
            heard.channels = block.channels;
            heard.samples.insert(heard.samples.end(), block.samples.begin(), block.samples.end());
        }
    }
    // 440 * (340 - 34) / 340 = 396.
    EXPECT_NEAR(396.0, DominantFrequency(heard.Channel(0), heard.rate), 2.0);
}

TEST_F(AudioSourceHearingTest, TheSystemPauseSilencesAndResumingGoesOn)
{
    AudioSource& source = Source(ToneClip(440.0));
    const double playing = Level(Heard(source));
    m_Manager->SetSystemPause(true);
    // Sound already under way when the pause is set may still come out, so two steps pass before
    // silence is expected.
    StepCapture(System(), 2);
    EXPECT_LT(Peak(StepCapture(System(), 10).Channel(0)), 1e-4);
    EXPECT_FALSE(source.IsPlaying());
    m_Manager->SetSystemPause(false);
    StepCapture(System(), 2);
    // Play is not called again: the paused channel itself has to go on, at the level and frequency
    // it had.
    const AudioSamples resumed = StepCapture(System(), 24);
    EXPECT_NEAR(playing, Level(resumed), playing * 0.05);
    EXPECT_NEAR(440.0, DominantFrequency(resumed.Channel(0), resumed.rate), 1.0);
}
