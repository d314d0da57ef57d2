#pragma once
// The read-only description of one audio mixer: its groups (index 0 the master), their effect chains, the
// snapshots with one value per mixer parameter, the names and the exposed parameters. One relocatable record:
// every array is a count with a self-relative offset, allocated from the mixer's own allocator, transferred and
// freed as a unit. Index fields of loaded data are checked by ValidateAudioMixerConstant before the runtime
// follows them.

#include "Modules/Animation/kestrane/OffsetPtr.h"
#include "Runtime/Utilities/GUID.h"

#include <cstdint>

class RuntimeBaseAllocator;

namespace audio
{
namespace mixer
{
using kestrane::OffsetPtr;

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

struct GroupConstant
{
    int32_t parentConstantIndex = -1;
    uint32_t volumeIndex = 0;
    uint32_t pitchIndex = 0;
    uint32_t sendIndex = 0;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;

    static const char* GetTypeString() { return "GroupConstant"; }
    static constexpr size_t kStoredSize = 20;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

enum EffectType : int32_t
{
    kEffectDuckVolume = -5,
    kEffectReceive = -4,
    kEffectSend = -3,
    kEffectEmbeddedFader = -2,
    kEffectPluginBase = 1000,
};

struct EffectConstant
{
    int32_t type = 0;
    uint32_t groupConstantIndex = kNoIndex;
    uint32_t sendTargetEffectIndex = kNoIndex;
    uint32_t wetMixLevelIndex = kNoIndex;
    uint32_t prevEffectIndex = kNoIndex;
    bool bypass = false;
    uint32_t parameterCount = 0;
    OffsetPtr<uint32_t> parameterIndices;

    static const char* GetTypeString() { return "EffectConstant"; }
    static constexpr size_t kStoredSize = 28;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SnapshotConstant
{
    uint32_t nameHash = 0;
    uint32_t valueCount = 0;
    OffsetPtr<float> values;
    uint32_t transitionCount = 0;
    OffsetPtr<uint32_t> transitionTypes;
    OffsetPtr<uint32_t> transitionIndices;
    // Set by a reader when the two transition arrays were stored with different lengths.
    bool countsDisagree = false;

    static const char* GetTypeString() { return "SnapshotConstant"; }
    static constexpr size_t kStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct AudioMixerConstant
{
    uint32_t groupCount = 0;
    OffsetPtr<GroupConstant> groups;
    OffsetPtr<GUID> groupGUIDs;
    uint32_t effectCount = 0;
    OffsetPtr<EffectConstant> effects;
    OffsetPtr<GUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    uint32_t snapshotCount = 0;
    OffsetPtr<SnapshotConstant> snapshots;
    OffsetPtr<GUID> snapshotGUIDs;
    uint32_t groupNameBufferLength = 0;
    OffsetPtr<char> groupNameBuffer;
    uint32_t snapshotNameBufferLength = 0;
    OffsetPtr<char> snapshotNameBuffer;
    uint32_t pluginEffectNameBufferLength = 0;
    OffsetPtr<char> pluginEffectNameBuffer;
    uint32_t exposedParameterCount = 0;
    OffsetPtr<uint32_t> exposedParameterNames;
    OffsetPtr<uint32_t> exposedParameterIndices;
    // Set by a reader when two arrays that share a count were stored with different lengths.
    bool countsDisagree = false;

    static const char* GetTypeString() { return "AudioMixerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Mixer parameters: the length of the first snapshot's values (0 without snapshots).
    uint32_t ParameterCount() const { return snapshotCount > 0 ? snapshots[0].valueCount : 0; }
};

// Entry `index` of a buffer of NUL-ended names, or null when the buffer holds fewer.
const char* NameInBuffer(const char* buffer, uint32_t length, uint32_t index);
inline const char* GroupName(const AudioMixerConstant& constant, uint32_t index)
{
    return NameInBuffer(constant.groupNameBuffer.Get(), constant.groupNameBufferLength, index);
}
inline const char* PluginEffectName(const AudioMixerConstant& constant, uint32_t index)
{
    return NameInBuffer(constant.pluginEffectNameBuffer.Get(), constant.pluginEffectNameBufferLength, index);
}

// Null when the runtime may follow every index of the constant; otherwise what is wrong with it.
const char* ValidateAudioMixerConstant(const AudioMixerConstant& constant);

// Frees every array of the constant, the per-effect and per-snapshot arrays, then the record.
void DestroyAudioMixerConstant(AudioMixerConstant* constant, RuntimeBaseAllocator& allocator);
} // namespace mixer
} // namespace audio
