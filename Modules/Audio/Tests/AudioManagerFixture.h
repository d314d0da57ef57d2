#pragma once
// An audio manager in the engine's slot for a test, read from stored settings and awakened as the player loads
// the project's one, with its sound system on the kit's test capture; destroyed after the test.

#include "FMOD/FMODHost.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Tests/StoredAudioSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/AudioSamples.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <string>

// Counts the manager's set-ups and closes.
struct CountingPlatformHook : AudioManager::PlatformHook
{
    int setups = 0;
    int closes = 0;
    void BeforeOutputSetup(AudioManager&) override { ++setups; }
    void OnClose(AudioManager&) override { ++closes; }
};

// A manager read from `settings` into the engine's slot and awakened, which builds its sound system; `hook` (may be
// null) sees the set-up.
inline AudioManager* CreateTestAudioManager(const StoredAudioSettings& settings = StoredAudioSettings(),
                                            AudioManager::PlatformHook* hook = nullptr)
{
    auto* manager = static_cast<AudioManager*>(Object::Produce(TypeOf<AudioManager>(), TypeOf<AudioManager>(),
                                                               kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    if (hook != nullptr)
        manager->AddPlatformHook(hook);
    StoredAudioSettings stored = settings;
    ReadFromStoredLayout(stored, *manager, "AudioManager");
    manager->CheckConsistency();
    SetManagerInSlot(ManagerContext::kAudioManager, manager);
    manager->AwakeFromLoad(kDidLoadFromDisk);
    return manager;
}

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
        m_Manager = CreateTestAudioManager(settings, &m_Hook);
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
