// Reverb zones: their defaults and clamps, the room record they hand the kit, the reverb they keep across a
// disable and make again after the sound system is rebuilt, and the tail a source inside one leaves.

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/AudioReverbPresets.h"
#include "Modules/Audio/Public/AudioReverbZone.h"
#include "Modules/Audio/Tests/AudioSourceFixture.h"
#include "Tests/Support/AudioSamples.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Puts reverb zones on game objects and compares their fields with the record read back from the
// kit's reverb. Field edits are followed by an explicit call, either the consistency check that
// clamps them or the apply methods that send them to the kit. A further test tags kit reverbs with
// user data to tell kept ones from new ones across a rebuild of the sound system. The last one
// renders a short tone inside a zone and measures what is left after it has ended.
class AudioReverbZoneTest : public AudioSourceTest
{
protected:
    // The position is set before the component is added, so the zone already stands there when its
    // reverb is made.
    AudioReverbZone& Zone(const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject& object = NewGameObject("room");
        m_Objects.push_back(&object);
        object.GetTransformPtr()->SetPosition(position);
        return AddComponent<AudioReverbZone>(object);
    }
    // Reads what the kit holds, not what the zone stored. The zone must have a reverb.
    static FMOD_REVERB_PROPERTIES KitRecord(const AudioReverbZone& zone)
    {
        FMOD_REVERB_PROPERTIES properties = {};
        EXPECT_EQ(FMOD_OK, zone.GetReverb()->getProperties(&properties));
        return properties;
    }
};

// The cases share one zone and run in order, so the ones about radii set both distances and depend
// on no earlier case.
TEST_F(AudioReverbZoneTest, ANewZoneHoldsTheFirstEnvironmentAndItsLimitsKeepTheRadiiInOrder)
{
    AudioReverbZone& zone = Zone();
    EXPECT_EQ(10.0f, zone.m_MinDistance);
    EXPECT_EQ(15.0f, zone.m_MaxDistance);
    EXPECT_EQ(1, zone.m_ReverbPreset);
    EXPECT_EQ(-1000, zone.m_Room);
    EXPECT_EQ(-100, zone.m_RoomHF);
    EXPECT_FLOAT_EQ(1.49f, zone.m_DecayTime);
    ASSERT_NE(nullptr, zone.GetReverb());
    // The zone's preset 1 arrives as environment 0: the two numberings are not the same.
    EXPECT_EQ(0, KitRecord(zone).Environment);
    struct Case
    {
        const char* what;
        std::function<void()> store;
        // Returns float so that integer fields such as m_Room fit into the same table.
        std::function<float()> read;
        float expected;
    };
    // A maximum below the minimum is raised to it, 5 to 8. With -2 and -5 the minimum becomes 0
    // and the maximum may not lie below that, so it ends at 0 too.
    const Case cases[] = {
        {"max 5 under min 8", [&] { zone.m_MinDistance = 8.0f, zone.m_MaxDistance = 5.0f; },
         [&] { return zone.m_MaxDistance; }, 8.0f},
        {"min -2", [&] { zone.m_MinDistance = -2.0f, zone.m_MaxDistance = 15.0f; }, [&] { return zone.m_MinDistance; },
         0.0f},
        {"min -2 and max -5", [&] { zone.m_MinDistance = -2.0f, zone.m_MaxDistance = -5.0f; },
         [&] { return zone.m_MaxDistance; }, 0.0f},
        {"HF reference 500", [&] { zone.m_HFReference = 500.0f; }, [&] { return zone.m_HFReference; }, 1000.0f},
        {"LF reference 5000", [&] { zone.m_LFReference = 5000.0f; }, [&] { return zone.m_LFReference; }, 1000.0f},
        {"room 300", [&] { zone.m_Room = 300; }, [&] { return float(zone.m_Room); }, 0.0f},
        {"reverb 3000", [&] { zone.m_Reverb = 3000; }, [&] { return float(zone.m_Reverb); }, 2000.0f},
        {"reflections delay 1", [&] { zone.m_ReflectionsDelay = 1.0f; }, [&] { return zone.m_ReflectionsDelay; },
         0.3f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        test.store();
        // Storing into a field clamps nothing by itself; the limits take effect in this call.
        zone.CheckConsistency();
        EXPECT_FLOAT_EQ(test.expected, test.read());
    }
}

TEST_F(AudioReverbZoneTest, UserSettingsStartFromTheLastEnvironmentAndReachTheKitAsTheirOwnRecord)
{
    AudioReverbZone& zone = Zone();
    const ReverbProperties& seventh = *GetReverbPreset(7);
    zone.m_ReverbPreset = 7;
    zone.ApplyPreset();
    FMOD_REVERB_PROPERTIES record = KitRecord(zone);
    EXPECT_EQ(seventh.environment, record.Environment);
    EXPECT_EQ(seventh.flags, record.Flags);
    EXPECT_EQ(seventh.room, record.Room);

    zone.m_ReverbPreset = kReverbPresetUser;
    zone.ApplyPreset();
    EXPECT_EQ(seventh.room, zone.m_Room);
    EXPECT_EQ(seventh.roomHF, zone.m_RoomHF);
    EXPECT_EQ(seventh.decayTime, zone.m_DecayTime);
    EXPECT_EQ(seventh.reflections, zone.m_Reflections);
    EXPECT_EQ(seventh.density, zone.m_Density);
    // Edited user values reach the kit in their own record, whatever the last environment was.
    zone.m_Room = -2500;
    zone.m_DecayTime = 3.5f;
    // The two fields were written directly, so the kit still holds the old values until they are
    // handed over here.
    zone.ApplyProperties();
    record = KitRecord(zone);
    EXPECT_EQ(-1, record.Environment);
    EXPECT_EQ(831u, record.Flags);
    EXPECT_EQ(-2500, record.Room);
    EXPECT_EQ(3.5f, record.DecayTime);
    EXPECT_EQ(1.0f, record.EnvDiffusion);
    EXPECT_EQ(1.0f, record.DecayLFRatio);
    EXPECT_EQ(0.25f, record.ModulationTime);
    // A negative index is the user's settings too.
    zone.m_ReverbPreset = -3;
    zone.ApplyPreset();
    // Applying user settings again keeps the edited room of -2500 and does not go back to preset
    // 7.
    EXPECT_EQ(-2500, zone.m_Room);
    EXPECT_EQ(-1, KitRecord(zone).Environment);
}

TEST_F(AudioReverbZoneTest, ADisabledZoneKeepsItsReverbAndARebuiltSoundSystemGivesEveryZoneANewOne)
{
    AudioReverbZone& zone = Zone(Vector3f(4, 0, 0));
    AudioReverbZone& other = Zone();
    FMOD::Reverb* reverb = zone.GetReverb();
    ASSERT_NE(nullptr, reverb);
    bool active = false;
    reverb->getActive(&active);
    EXPECT_TRUE(active) << "the world plays";
    // The manager moves it each frame.
    Move(zone, Vector3f(6, 1, 0));
    Frame();
    FMOD_VECTOR position = {};
    float minDistance = 0.0f, maxDistance = 0.0f;
    reverb->get3DAttributes(&position, &minDistance, &maxDistance);
    EXPECT_EQ(6.0f, position.x);
    EXPECT_EQ(1.0f, position.y);
    EXPECT_EQ(10.0f, minDistance);
    EXPECT_EQ(15.0f, maxDistance);

    int marker = 0;
    // Marks the reverb with the address of a local. After the rebuild, empty user data tells a new
    // reverb from this one even if the kit hands out the same address again.
    reverb->setUserData(&marker);
    zone.SetEnabled(false);
    reverb->getActive(&active);
    EXPECT_FALSE(active);
    zone.SetEnabled(true);
    // The same reverb as before: disabling only made it inactive.
    ASSERT_EQ(reverb, zone.GetReverb());
    reverb->getActive(&active);
    EXPECT_TRUE(active);

    other.GetReverb()->setUserData(&marker);
    m_Manager->ResetSoundSystem();
    for (AudioReverbZone* listed : {&zone, &other})
    {
        ASSERT_NE(nullptr, listed->GetReverb());
        // Starts non-null, so a call that wrote nothing could not pass for empty user data.
        void* user = &marker;
        listed->GetReverb()->getUserData(&user);
        EXPECT_EQ(nullptr, user) << "a reverb of the new system";
    }
}

// Adds nothing but a suite name of its own, by which a test filter can pick the rendered test.
class AudioReverbZoneHearingTest : public AudioReverbZoneTest
{
};

TEST_F(AudioReverbZoneHearingTest, ASourceInsideAZoneLeavesATailUnlessItBypassesZones)
{
    Zone();
    AudioClip* burst = ToneClip(1000.0, 0.1f);
    std::vector<double> tails;
    for (bool bypass : {false, true})
    {
        SCOPED_TRACE(bypass ? "bypassing zones" : "heard in the zone");
        AudioSource& source = Source(burst);
        source.SetLoop(false);
        source.SetBypassReverbZones(bypass);
        source.Play();
        Frame();
        Frame();
        // The capture must be longer than 14,400 frames, which is 0.3 s at 48,000 frames a second,
        // because the tail is cut out from there on.
        const std::vector<float> left = StepCapture(System(), 36).Channel(0);
        // The burst is at most 0.1 s long and started within the first blocks: from 0.3 s only a tail is left.
        const std::vector<float> after(left.begin() + 14400, left.end());
        tails.push_back(Rms(after));
        // The burst itself is heard either way.
        EXPECT_GT(Rms(std::vector<float>(left.begin(), left.begin() + 4800)), 0.05);
        source.Stop(true);
        // Lets the first round's tail die away before the second round is measured; otherwise it
        // would be heard in the bypassing source's capture.
        StepCapture(System(), 150);
    }
    // The first entry is the source heard in the zone, the second the bypassing one; the two
    // limits lie a factor of a thousand apart.
    EXPECT_GT(tails[0], 1e-3);
    EXPECT_LT(tails[1], 1e-6);
}
} // namespace
