#pragma once
// Clips played on the test capture: an audio manager with the file system and the asynchronous read manager
// that clips read their data through, the clips a test makes (destroyed after it), and a way to hear a channel.

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Modules/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/TemporaryFolder.h"

#include <chrono>
#include <thread>
#include <vector>

class ClipPlaybackTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        CreateVirtualFileSystem();
        CreateAsyncReadManager();
        Load();
    }
    void TearDown() override
    {
        for (AudioClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        m_Clips.clear();
        AudioManagerTest::TearDown();
        DestroyAsyncReadManager();
        DestroyVirtualFileSystem();
    }

    // Unpaused, unspatialised, in the group that sounds at the source's volume.
    void Audible(const SoundChannel& channel)
    {
        channel->m_SpatialLevel = 0.0f;
        channel->m_Paused = false;
        channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume());
        channel->Update3DPanLevel();
        channel->UpdatePauseState();
    }

    // Runs frames until the manager's loading list is empty (bounded).
    void UpdateUntilLoaded()
    {
        for (int frame = 0; frame < 2000 && GetSoundManager()->CountLoading() != 0; ++frame)
        {
            m_Manager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    TemporaryFolder m_Folder;
    std::vector<AudioClip*> m_Clips;
    LogCapture m_Log;
};
