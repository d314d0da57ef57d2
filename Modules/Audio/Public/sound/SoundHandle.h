#pragma once
// Counted references to the sounds the sound manager opens. One instance stands for one opened kit sound (a
// sound-bank container with the chosen subsound, or one piece of sound); every handle holds a reference on the
// instance's weak control block, and the instance one more. A disposed instance clears the block's target, so
// its handles read empty before the kit has let go of the sound.

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/sound/SoundUserDataGeneric.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Utilities/WeakPtr.h"

#include <atomic>
#include <cstdint>

class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundManager;
struct AsyncReadRequest;

class SoundHandleAPI;

class SoundHandle
{
public:
    enum LoadState : int32_t
    {
        kLoadStateUnloaded = 0,
        kLoadStateLoadingContainer = 1,
        kLoadStateLoadingSubsound = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };
    // Bit of the instance's flags: one kit sound per playing channel (clips that stream).
    enum : uint32_t
    {
        kFlagOneSoundPerChannel = 1,
    };

    class Instance;

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();
    void Release() { *this = SoundHandle(); }

    // Null when empty or when the instance has been disposed.
    SoundHandleAPI* operator->() const;
    bool IsValid() const { return operator->() != nullptr; }
    Instance* GetInstance() const;
    // An empty channel when the handle is empty or its sound failed; may reassign this handle to a sibling.
    SoundChannel CreateChannel(bool paused);

    friend bool operator==(const SoundHandle& a, const SoundHandle& b) { return a.m_Data == b.m_Data; }

private:
    WeakPtr<Instance>::SharedData* m_Data = nullptr;
};

// What users of a handle read.
class SoundHandleAPI
{
public:
    SoundHandle::LoadState GetLoadState() const { return SoundHandle::LoadState(m_LoadState.load()); }
    uint32_t GetID() const { return m_ID; }
    FMOD::Sound* GetSound() const { return m_Sound.load(); }
    FMOD::Sound* GetContainer() const { return m_FSB.load(); }
    FMOD_MODE GetMode() const { return m_Mode; }
    uint32_t GetFlags() const { return m_Flags; }
    int GetSubsoundIndex() const { return m_SubsoundIndex; }
    int GetSampleFormat() const { return m_SampleFormat; }
    const StreamedResource& GetResource() const { return m_Resource; }
    SampleClip* GetClip() const { return m_Clip.Get(); }
    bool IsDisposed() const { return m_Disposed; }
    size_t GetChannelCount() const;

protected:
    SoundHandleAPI() = default;
    ~SoundHandleAPI() = default;

    uint32_t m_ID = 0;
    SoundUserDataGeneric m_UserData;
    int m_SubsoundIndex = -1;
    IntrusiveList<SoundChannelInstance> m_Channels;
    int m_SampleFormat = 0;
    void* m_Memory = nullptr;
    uint32_t m_MemorySize = 0;
    // Written by the background read's completion on the read thread, polled on the main thread.
    std::atomic<FMOD::Sound*> m_FSB{nullptr};
    std::atomic<FMOD::Sound*> m_Sound{nullptr};
    std::atomic<int32_t> m_LoadState{SoundHandle::kLoadStateUnloaded};
    FMOD_MODE m_Mode = 0;
    WeakPtr<SampleClip> m_Clip;
    uint32_t m_Flags = 0;
    StreamedResource m_Resource;
    IntrusiveList<SoundChannelInstance> m_Pending;
    bool m_Disposed = false;
};

class SoundHandle::Instance : public SoundHandleAPI
{
public:
    static const char* const kTypeName;

    explicit Instance(WeakPtr<SampleClip>::SharedData* clip);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void UpdateLoadState();
    void FinishLoading();
    void Dispose();
    void ReleaseIfNotReferenced();
    // The clip's instance ID, the context of log entries about the sound (0 without a clip).
    int ContextID() const;

private:
    friend class SoundHandle;
    friend class SoundManager;
    friend class SoundChannelInstance;

    void JoinSiblings(Instance& other);
    void LeaveSiblings();
    FMOD::Sound* TakeSubsound(FMOD::Sound* container) const;
    bool PlayPending(SoundChannelInstance& wrapper);

    IntrusiveListNode<Instance> m_ListNode;
    Instance* m_PrevSibling;
    Instance* m_NextSibling;
    WeakPtr<Instance>::SharedData* m_Weak;
    // The background read while it runs.
    struct BackgroundRead;
    BackgroundRead* m_Read = nullptr;
};
