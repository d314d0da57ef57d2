#pragma once
// The owner of every sound the engine opens and of the channel wrappers that play them. The audio manager
// makes it at the end of each sound-system set-up and deletes it at each close. A loaded sound is shared by
// every user of the same resource, subsound and mode; sounds opened without blocking are polled once a frame,
// and wrappers made before their sound has loaded start from that poll.

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/File/StreamedResource.h"

#include <cstdint>

class SampleClip;

class SoundManager
{
public:
    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    SoundHandle GetHandle(const StreamedResource& resource, int subsoundIndex, FMOD_MODE mode, uint32_t flags,
                          SampleClip* clip, bool forceNew);
    FMOD_RESULT CreateSoundInternal(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, SoundHandle& out,
                                    uint32_t flags, SampleClip* clip);
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags,
                                   int subsoundIndex, SoundHandle::LoadState state);
    // Opens a sound for a byte range of a file, or for a name with the caller's open information; the new
    // instance is not in any list yet.
    FMOD_RESULT OpenSound(const char* name, FMOD_MODE mode, SampleClip* clip, uint64_t size, uint64_t offset,
                          SoundHandle::Instance*& out, FMOD_CREATESOUNDEXINFO* exinfo = nullptr);

    void Update();
    void UpdateChannels();
    void DisposeSound(SoundHandle::Instance* instance);
    void FlushDisposedSounds();
    void RegisterModifiedClip(SampleClip* clip);
    void UnregisterModifiedClip(SampleClip* clip);
    void UnloadClip(SampleClip* clip);
    static void OnExitPlayModeStatic();
    static void OnBeforeDomainUnloadStatic();

    size_t CountLoading() const { return m_Loading.size_slow(); }
    size_t CountLoaded() const { return m_Loaded.size_slow(); }
    size_t CountDisposal() const { return m_Disposal.size_slow(); }
    size_t CountChannels() const { return m_Channels.size_slow(); }
    size_t CountModifiedClips() const { return m_ModifiedClips.size_slow(); }

private:
    friend class SoundHandle::Instance;
    friend class SoundChannelInstance;

    void StartBackgroundRead(SoundHandle::Instance* instance, const char* path, FMOD_MODE mode,
                             FMOD_CREATESOUNDEXINFO& exinfo);
    static void BackgroundReadDone(AsyncReadRequest& request, int status);
    void DestroyInstance(SoundHandle::Instance* instance);

    IntrusiveList<SoundChannelInstance> m_Channels;
    IntrusiveList<SoundHandle::Instance> m_Loading;
    IntrusiveList<SoundHandle::Instance> m_Loaded;
    IntrusiveList<SoundHandle::Instance> m_Disposal;
    IntrusiveList<SampleClip> m_ModifiedClips;
};

SoundManager* GetSoundManager();

// Invoked with an instance's identifier when it is destroyed, and with a clip's when the clip is.
CallbackArray<uint32_t>& SoundInstanceDestroyedCallbacks();

// The engine-wide counter of sound instances and clips: never 0.
uint32_t NextSoundIdentifier();
// Sets where the counter goes on from (tests reach its wrap).
void SetNextSoundIdentifierForTest(uint32_t value);
