#pragma once
// An audio manager in the engine's slot for a test, read from stored settings and awakened as the player loads
// the project's one, with its sound system on the kit's test capture; destroyed after the test.

#include "FMOD/FMODHost.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/AudioSamples.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <string>

// The settings as version 2 stores them, or version 1 (no "m_RequestedDSPBufferSize").
struct StoredAudioSettings
{
    int version = 2;
    float volume = 1.0f;
    float rolloffScale = 1.0f;
    float dopplerFactor = 1.0f;
    int32_t speakerMode = FMOD_SPEAKERMODE_STEREO;
    int32_t sampleRate = 0;
    int32_t dspBufferSize = 0;
    int32_t virtualVoices = 512;
    int32_t realVoices = 32;
    core::string spatializer;
    core::string ambisonicDecoder;
    bool disableAudio = false;
    bool virtualizeEffects = true;
    int32_t requestedDSPBufferSize = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(rolloffScale, "Rolloff Scale");
        transfer.Transfer(dopplerFactor, "Doppler Factor");
        transfer.Transfer(speakerMode, "Default Speaker Mode");
        transfer.Transfer(sampleRate, "m_SampleRate");
        transfer.Transfer(dspBufferSize, "m_DSPBufferSize");
        transfer.Transfer(virtualVoices, "m_VirtualVoiceCount");
        transfer.Transfer(realVoices, "m_RealVoiceCount");
        transfer.Transfer(spatializer, "m_SpatializerPlugin");
        transfer.Transfer(ambisonicDecoder, "m_AmbisonicDecoderPlugin");
        transfer.Transfer(disableAudio, "m_DisableAudio");
        transfer.Transfer(virtualizeEffects, "m_VirtualizeEffects");
        transfer.Align();
        if (version >= 2)
            transfer.Transfer(requestedDSPBufferSize, "m_RequestedDSPBufferSize");
    }
};

// Counts the manager's set-ups and closes.
struct CountingPlatformHook : AudioManager::PlatformHook
{
    int setups = 0;
    int closes = 0;
    void BeforeOutputSetup(AudioManager&) override { ++setups; }
    void OnClose(AudioManager&) override { ++closes; }
};

class AudioManagerTest : public EngineTest
{
protected:
    void TearDown() override
    {
        if (m_Manager != nullptr)
        {
            m_Manager->RemovePlatformHook(&m_Hook);
            DestroyObjectHighLevel(m_Manager);
        }
        m_Manager = nullptr;
        EXPECT_EQ(0, FMOD::Host::CountSystems());
        EngineTest::TearDown();
    }

    // Reads the settings into a new manager in the slot and awakens it: its after-load step builds the system.
    AudioManager& Load(const StoredAudioSettings& settings = StoredAudioSettings())
    {
        m_Manager = static_cast<AudioManager*>(Object::Produce(TypeOf<AudioManager>(), TypeOf<AudioManager>(),
                                                               kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        m_Manager->Reset();
        m_Manager->AddPlatformHook(&m_Hook);
        StoredAudioSettings stored = settings;
        ReadFromStoredLayout(stored, *m_Manager, "AudioManager");
        m_Manager->CheckConsistency();
        SetManagerInSlot(ManagerContext::kAudioManager, m_Manager);
        m_Manager->AwakeFromLoad(kDidLoadFromDisk);
        return *m_Manager;
    }

    // Loads the settings again into the same manager, as a changed settings asset is.
    void Reload(const StoredAudioSettings& settings)
    {
        StoredAudioSettings stored = settings;
        ReadFromStoredLayout(stored, *m_Manager, "AudioManager");
        m_Manager->CheckConsistency();
        m_Manager->AwakeFromLoad(kDidLoadFromDisk);
    }

    FMOD::System* System() const { return m_Manager->GetFMODSystem(); }

    AudioCaptureScope m_Capture;
    CountingPlatformHook m_Hook;
    AudioManager* m_Manager = nullptr;
};

inline std::string GroupName(FMOD::ChannelGroup* group)
{
    char name[64] = {};
    if (group != nullptr)
        group->getName(name, sizeof(name));
    return name;
}
