#pragma once
// The audio mixer asset (persistent type 240, stored also as 241): a tree of mixer groups, snapshots and exposed
// parameters described by its constant data, and the runtime built from it on first need. The mixer routes its
// master group into the group of another mixer ("m_OutputGroup") or into the audio manager's "FX_UseVol",
// evaluates mute and solo, applies snapshots and the values scripts set by name, and is updated every frame by
// the audio manager.

#include "Modules/Audio/Public/AudioAllocator.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AudioMixerGroup;
class AudioMixerSnapshot;
namespace FMOD
{
class ChannelGroup;
}
namespace audio
{
namespace mixer
{
struct AudioMixerConstant;
struct AudioMixerMemory;
} // namespace mixer
} // namespace audio

class AudioMixer : public NamedObject
{
    ZORVA_DECLARE_OBJECT(AudioMixer, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AudioMixer(MemLabelId label, ObjectCreationMode mode);
    ~AudioMixer() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;

    virtual void OnSnapshotApplied(AudioMixerSnapshot* snapshot);
    virtual bool SetFloat(const char* name, float value);
    virtual bool ClearFloat(const char* name);
    virtual bool CanSetFloat() { return true; }
    virtual void OnHook() {}
    virtual int GetStartSnapshotIndex();
    virtual void OnRuntimeCreated() {}
    virtual void ResetToStartSnapshot();
    virtual void ClearExposedOverrides();
    // No generator in this program: constant data comes only from the player data.
    virtual audio::mixer::AudioMixerConstant* GenerateConstant() { return nullptr; }

    bool EnsureRuntime();
    bool GetFloat(const char* name, float* value);
    FMOD::ChannelGroup* GetGroupChannelGroup(const GUID& groupID);
    void ResumeProcessing();
    void Update(float deltaSeconds);
    void RouteOutput();
    // Routes `mixer` and everything that outputs into it; with null, every active source and every mixer.
    static void RouteDependents(AudioMixer* mixer);
    void TransitionToSnapshot(AudioMixerSnapshot* snapshot);
    int GetSnapshotIndex(AudioMixerSnapshot* snapshot);
    // Destroys the runtime only (the constant data stays, so the next operation builds it again).
    void DestroyRuntime();

    AudioMixerGroup* GetOutputGroup() const;
    void SetOutputGroup(AudioMixerGroup* group);
    AudioMixerGroup* GetMasterGroup() const;
    void SetMasterGroup(AudioMixerGroup* group);
    dynamic_array<PPtr<AudioMixerSnapshot>>& GetSnapshots() { return m_Snapshots; }
    AudioMixerSnapshot* GetStartSnapshot() const;
    void SetStartSnapshot(AudioMixerSnapshot* snapshot);
    float GetSuspendThreshold() const { return m_SuspendThreshold; }
    void SetSuspendThreshold(float decibels) { m_SuspendThreshold = decibels; }
    bool GetEnableSuspend() const { return m_EnableSuspend; }
    void SetEnableSuspend(bool enable) { m_EnableSuspend = enable; }
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    bool IsInitialized() const { return m_Runtime != nullptr; }

    const audio::mixer::AudioMixerConstant* GetMixerConstant() const { return m_MixerConstant; }
    // Takes the constant (allocated from GetAllocator()); the runtime is built again from it on next use.
    void SetMixerConstant(audio::mixer::AudioMixerConstant* constant);
    audio::mixer::AudioMixerMemory* GetRuntime() const { return m_Runtime; }
    RuntimeBaseAllocator& GetAllocator() { return m_Allocator; }

    // True when `group` is one of this mixer's groups (by owner).
    bool OwnsGroup(const AudioMixerGroup* group) const;

private:
    friend class AudioManager;
    void ApplyMuteAndSolo();
    void DestroyRuntimeAndConstant();
    // The mixer that `m_OutputGroup` belongs to, when the group resolves.
    AudioMixer* OutputMixer() const;
    // Its instance ID, which still names a mixer that is being destroyed.
    InstanceID OutputMixerID() const;

    audio::memory::HeapAllocator m_Allocator;
    PPtr<AudioMixerGroup> m_MasterGroup;
    dynamic_array<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    audio::mixer::AudioMixerConstant* m_MixerConstant = nullptr;
    audio::mixer::AudioMixerMemory* m_Runtime = nullptr;
    IntrusiveListNode<AudioMixer> m_Node;
    PPtr<AudioMixerGroup> m_OutputGroup;
    float m_SuspendThreshold = -80.0f;
    bool m_EnableSuspend = true;
    int32_t m_UpdateMode = 0;
};
