// The audio settings as the project stores them: their clamps, the first version's buffer request, and what a
// settings change does to a running sound system (a volume change is applied, a changed buffer rebuilds it).

#include "Modules/Audio/Tests/AudioManagerFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using AudioSettingsTest = AudioManagerTest;

TEST_F(AudioSettingsTest, StoredValuesOutOfRangeAreClampedAsTheyAreRead)
{
    const struct
    {
        const char* name;
        int32_t speakerMode, realVoices, virtualVoices, sampleRate;
        float volume;
        int32_t readSpeakerMode, readRealVoices, readVirtualVoices, readSampleRate;
        float readVolume;
    } cases[] = {
        {"low", 0, 0, 0, -1, -0.5f, 1, 1, 1, 0, 0.0f},
        {"high", 9, 256, 5000, 192000, 3.0f, 7, 255, 4095, 96000, 1.0f},
        {"in range", 5, 64, 1024, 44100, 0.25f, 5, 64, 1024, 44100, 0.25f},
        {"not a number", 2, 32, 512, 0, std::nanf(""), 2, 32, 512, 0, 0.0f},
    };
    for (const auto& c : cases)
    {
        StoredAudioSettings settings;
        settings.disableAudio = true; // the clamps alone, without a sound system
        settings.speakerMode = c.speakerMode;
        settings.realVoices = c.realVoices;
        settings.virtualVoices = c.virtualVoices;
        settings.sampleRate = c.sampleRate;
        settings.volume = c.volume;
        AudioManager& manager = Load(settings);
        EXPECT_EQ(c.readSpeakerMode, manager.GetDefaultSpeakerMode()) << c.name;
        EXPECT_EQ(c.readRealVoices, manager.GetRealVoiceCount()) << c.name;
        EXPECT_EQ(c.readVirtualVoices, manager.GetVirtualVoiceCount()) << c.name;
        EXPECT_EQ(c.readSampleRate, manager.GetSampleRate()) << c.name;
        EXPECT_EQ(c.readVolume, manager.GetVolume()) << c.name;
        DestroyObjectHighLevel(m_Manager);
        m_Manager = nullptr;
    }
}

TEST_F(AudioSettingsTest, TheFirstVersionRequestsTheBufferItStoredAndTheSecondKeepsItsOwnRequest)
{
    StoredAudioSettings first;
    first.version = 1;
    first.dspBufferSize = 1024;
    first.disableAudio = true;
    EXPECT_EQ(1024, Load(first).GetRequestedDSPBufferSize());
    DestroyObjectHighLevel(m_Manager);
    StoredAudioSettings second = first;
    second.version = 2;
    second.requestedDSPBufferSize = 256;
    EXPECT_EQ(256, Load(second).GetRequestedDSPBufferSize());
}

TEST_F(AudioSettingsTest, AVolumeChangeIsAppliedInPlaceAndAStoredBufferOtherThanTheKitsRebuildsTheSystem)
{
    StoredAudioSettings settings;
    AudioManager& manager = Load(settings);
    EXPECT_EQ(1, m_Hook.setups);
    FMOD::System* system = System();
    FMOD::DSP* master = manager.GetMasterDSP();

    settings.volume = 0.5f;
    // What the set-up wrote back: the kit's buffer length.
    settings.dspBufferSize = manager.GetDSPBufferSize();
    Reload(settings);
    float volume = 0.0f;
    manager.GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(0.5f, volume);
    manager.GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(0.5f, volume);
    manager.GetChannelGroup_FX_IgnoreVolume()->getVolume(&volume);
    EXPECT_EQ(1.0f, volume);
    EXPECT_EQ(0, m_Hook.closes);
    EXPECT_EQ(master, manager.GetMasterDSP());

    // The same request, but a stored buffer length that is not the kit's: rebuilt on the same system object.
    settings.dspBufferSize = 2048;
    Reload(settings);
    EXPECT_EQ(1, m_Hook.closes);
    EXPECT_EQ(2, m_Hook.setups);
    EXPECT_EQ(system, System());
    EXPECT_EQ(1024, manager.GetDSPBufferSize());
    manager.GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(0.5f, volume);
    float doppler = -1.0f, distance = 0.0f, rolloff = 0.0f;
    system->get3DSettings(&doppler, &distance, &rolloff);
    EXPECT_EQ(0.0f, doppler);
    EXPECT_EQ(1.0f, distance);
    EXPECT_EQ(1.0f, rolloff);
}
} // namespace
