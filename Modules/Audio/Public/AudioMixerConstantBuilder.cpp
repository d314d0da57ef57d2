/*
 * Copies a MixerDescription into one AudioMixerConstant whose arrays come from the given
 * allocator. The work runs through groups, effects, snapshots, name buffers and exposed parameters
 * in turn; for each, the count is set first and then sizes the arrays that share it. Position is
 * identity throughout: entry n of the description becomes entry n of the record, so indices in the
 * description are copied unchanged and have to be valid already. Names end up either in joined
 * buffers or as CRC-32 hashes.
 */
#include "Modules/Audio/Public/AudioMixerConstantBuilder.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <cstring>

namespace audio
{
namespace mixer
{
namespace
{
// Narrows the count to 32 bits, the width of the record's own count fields.
template <class T> T* Array(RuntimeBaseAllocator& allocator, size_t count)
{
    return kestrane::AllocateArray<T>(allocator, uint32_t(count));
}

// Joins the names into one block, each followed by its NUL, so that NameInBuffer can find a name
// by its position. "Master" and "Music" give 7 + 6 = 13 bytes, and length counts both NULs.
void NameBuffer(RuntimeBaseAllocator& allocator, const std::vector<std::string>& names, uint32_t& length,
                OffsetPtr<char>& buffer)
{
    std::string joined;
    // size() + 1 takes in the terminator that c_str() guarantees; without it neighbouring names
    // would run together.
    for (const std::string& name : names)
        joined.append(name.c_str(), name.size() + 1);
    length = uint32_t(joined.size());
    char* bytes = Array<char>(allocator, joined.size());
    if (bytes != nullptr)
        std::memcpy(bytes, joined.data(), joined.size());
    buffer = bytes;
}

// Hashes the characters only, without the terminating NUL; whoever looks a name up has to hash it
// the same way.
uint32_t Hash(const std::string& name)
{
    return Crc32Compute(name.data(), name.size());
}
} // namespace

AudioMixerConstant* BuildAudioMixerConstant(const MixerDescription& description, RuntimeBaseAllocator& allocator)
{
    AudioMixerConstant* constant = kestrane::CreateRecord<AudioMixerConstant>(allocator, 8);
    if (constant == nullptr)
        return nullptr;
    // A reference and not a copy: each OffsetPtr is relative to its own address, so the record is
    // filled where it was allocated.
    AudioMixerConstant& c = *constant;

    c.groupCount = uint32_t(description.groups.size());
    c.groups = Array<GroupConstant>(allocator, c.groupCount);
    c.groupGUIDs = Array<GUID>(allocator, c.groupCount);
    std::vector<std::string> groupNames;
    for (uint32_t g = 0; g < c.groupCount; ++g)
    {
        const MixerDescription::Group& in = description.groups[g];
        GroupConstant& out = c.groups[g];
        out.parentConstantIndex = in.parent;
        out.volumeIndex = in.volumeIndex;
        out.pitchIndex = in.pitchIndex;
        out.sendIndex = in.sendIndex;
        out.mute = in.mute;
        out.solo = in.solo;
        out.bypassEffects = in.bypassEffects;
        c.groupGUIDs[g] = in.id;
        // Pushed in group order, which lets GroupName use the group's index as the name's index.
        groupNames.push_back(in.name);
    }
    NameBuffer(allocator, groupNames, c.groupNameBufferLength, c.groupNameBuffer);

    c.effectCount = uint32_t(description.effects.size());
    c.effects = Array<EffectConstant>(allocator, c.effectCount);
    c.effectGUIDs = Array<GUID>(allocator, c.effectCount);
    for (uint32_t e = 0; e < c.effectCount; ++e)
    {
        const MixerDescription::Effect& in = description.effects[e];
        EffectConstant& out = c.effects[e];
        out.type = in.type;
        out.groupConstantIndex = in.group;
        out.sendTargetEffectIndex = in.sendTarget;
        out.wetMixLevelIndex = in.wetMixLevelIndex;
        out.prevEffectIndex = in.previous;
        out.bypass = in.bypass;
        out.parameterCount = uint32_t(in.parameterIndices.size());
        uint32_t* indices = Array<uint32_t>(allocator, out.parameterCount);
        if (indices != nullptr)
            std::copy(in.parameterIndices.begin(), in.parameterIndices.end(), indices);
        out.parameterIndices = indices;
        // Descriptions carry no identifier for effects, so one is made from the position: effect 0
        // gets 1, effect 1 gets 2. Identifiers made this way differ within one mixer but repeat
        // from mixer to mixer.
        c.effectGUIDs[e].data[0] = e + 1;
    }
    c.numSideChainBuffers = description.numSideChainBuffers;

    c.snapshotCount = uint32_t(description.snapshots.size());
    c.snapshots = Array<SnapshotConstant>(allocator, c.snapshotCount);
    c.snapshotGUIDs = Array<GUID>(allocator, c.snapshotCount);
    std::vector<std::string> snapshotNames;
    for (uint32_t s = 0; s < c.snapshotCount; ++s)
    {
        const MixerDescription::Snapshot& in = description.snapshots[s];
        SnapshotConstant& out = c.snapshots[s];
        out.nameHash = Hash(in.name);
        // The length of the first snapshot's values is what ParameterCount reports for the whole
        // mixer.
        out.valueCount = uint32_t(in.values.size());
        float* values = Array<float>(allocator, out.valueCount);
        if (values != nullptr)
            std::copy(in.values.begin(), in.values.end(), values);
        out.values = values;
        out.transitionCount = uint32_t(in.transitions.size());
        uint32_t* types = Array<uint32_t>(allocator, out.transitionCount);
        uint32_t* indices = Array<uint32_t>(allocator, out.transitionCount);
        for (uint32_t k = 0; types != nullptr && indices != nullptr && k < out.transitionCount; ++k)
        {
            // The pair holds the parameter index first and the kind second: {4, 1} puts 4 in
            // transitionIndices and 1 in transitionTypes.
            indices[k] = in.transitions[k].first;
            types[k] = in.transitions[k].second;
        }
        out.transitionTypes = types;
        out.transitionIndices = indices;
        c.snapshotGUIDs[s].data[0] = s + 1;
        snapshotNames.push_back(in.name);
    }
    NameBuffer(allocator, snapshotNames, c.snapshotNameBufferLength, c.snapshotNameBuffer);
    NameBuffer(allocator, description.pluginEffectNames, c.pluginEffectNameBufferLength, c.pluginEffectNameBuffer);

    c.exposedParameterCount = uint32_t(description.exposed.size());
    c.exposedParameterNames = Array<uint32_t>(allocator, c.exposedParameterCount);
    c.exposedParameterIndices = Array<uint32_t>(allocator, c.exposedParameterCount);
    for (uint32_t x = 0; x < c.exposedParameterCount; ++x)
    {
        // Only the hash of an exposed name is kept; the text itself is not stored in the record.
        c.exposedParameterNames[x] = Hash(description.exposed[x].first);
        c.exposedParameterIndices[x] = description.exposed[x].second;
    }
    return constant;
}
} // namespace mixer
} // namespace audio
