/*
 * Reads and writes the constant data of a mixer, checks it and frees it. The Transfer methods walk
 * the nested records, and a reading pass notes in countsDisagree when two arrays that share a
 * count were stored with different lengths. ValidateAudioMixerConstant then tests that flag, the
 * arrays, the name buffers and the indices that link groups, effects, snapshots and parameters, so
 * it has to run after reading and before code follows those indices. NameInBuffer looks up one
 * name in a buffer of zero-terminated strings. DestroyAudioMixerConstant releases the nested
 * arrays first, and also copes with a record that validation refused.
 */
#include "Modules/Audio/Public/AudioMixerConstant.h"

#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <algorithm>
#include <cstring>

namespace audio
{
namespace mixer
{
namespace
{
// The second of two arrays that share a count. A reader takes it with its own stored length; a difference marks
// the record as disagreeing (it is refused) and the count stays the first array's, whose elements own arrays of
// their own that must still be freed.
template <class TransferFunction, class T>
void TransferSharedSecond(TransferFunction& transfer, const char* name, uint32_t& count, OffsetPtr<T>& data,
                          bool& disagree)
{
    if constexpr (kestrane::kIsReadingPass<TransferFunction>)
    {
        // With three groups but two stored GUIDs, stored becomes 2 while count stays 3, and the
        // flag is raised. The flag is never cleared here, so one record can pass it to several
        // pairs and still remember an earlier mismatch.
        uint32_t stored = count;
        kestrane::TransferArray(transfer, name, stored, data);
        if (stored != count)
            disagree = true;
    }
    else
        kestrane::TransferArraySharingCount(transfer, name, count, data);
}

template <class T> void ReleaseArray(RuntimeBaseAllocator& allocator, OffsetPtr<T>& data)
{
    kestrane::Release(allocator, data);
}
} // namespace

// Reading and writing share this one body, so the order of the calls is the stored layout: moving
// a field changes what existing data means.
template <class TransferFunction> void GroupConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(parentConstantIndex, "parentConstantIndex");
    transfer.Transfer(volumeIndex, "volumeIndex");
    transfer.Transfer(pitchIndex, "pitchIndex");
    transfer.Transfer(sendIndex, "sendIndex");
    transfer.Transfer(mute, "mute");
    transfer.Transfer(solo, "solo");
    transfer.Transfer(bypassEffects, "bypassEffects");
    // Pads after the three trailing switches, so that whatever follows the record starts at an
    // aligned position.
    transfer.Align();
}

template <class TransferFunction> void EffectConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(type, "type");
    transfer.Transfer(groupConstantIndex, "groupConstantIndex");
    transfer.Transfer(sendTargetEffectIndex, "sendTargetEffectIndex");
    transfer.Transfer(wetMixLevelIndex, "wetMixLevelIndex");
    transfer.Transfer(prevEffectIndex, "prevEffectIndex");
    transfer.Transfer(bypass, "bypass");
    transfer.Align();
    // Comes after the alignment because the array brings its own count; each effect owns its
    // array, which is why destruction has to visit the effects one by one.
    kestrane::TransferArray(transfer, "parameterIndices", parameterCount, parameterIndices);
}

template <class TransferFunction> void SnapshotConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(nameHash, "nameHash");
    // The values have a count of their own, whereas the two transition arrays below share
    // transitionCount.
    kestrane::TransferArray(transfer, "values", valueCount, values);
    kestrane::TransferArray(transfer, "transitionTypes", transitionCount, transitionTypes);
    TransferSharedSecond(transfer, "transitionIndices", transitionCount, transitionIndices, countsDisagree);
}

template <class TransferFunction> void AudioMixerConstant::Transfer(TransferFunction& transfer)
{
    kestrane::TransferArray(transfer, "groups", groupCount, groups);
    // The first array of a pair must be transferred before the second, because a reader compares
    // the second length with the count the first has just set.
    TransferSharedSecond(transfer, "groupGUIDs", groupCount, groupGUIDs, countsDisagree);
    kestrane::TransferArray(transfer, "effects", effectCount, effects);
    TransferSharedSecond(transfer, "effectGUIDs", effectCount, effectGUIDs, countsDisagree);
    transfer.Transfer(numSideChainBuffers, "numSideChainBuffers");
    kestrane::TransferArray(transfer, "snapshots", snapshotCount, snapshots);
    TransferSharedSecond(transfer, "snapshotGUIDs", snapshotCount, snapshotGUIDs, countsDisagree);
    kestrane::TransferArray(transfer, "groupNameBuffer", groupNameBufferLength, groupNameBuffer);
    // A name buffer can have any length, so the stream is aligned after each of the three before
    // the next count is transferred.
    transfer.Align();
    kestrane::TransferArray(transfer, "snapshotNameBuffer", snapshotNameBufferLength, snapshotNameBuffer);
    transfer.Align();
    kestrane::TransferArray(transfer, "pluginEffectNameBuffer", pluginEffectNameBufferLength, pluginEffectNameBuffer);
    transfer.Align();
    kestrane::TransferArray(transfer, "exposedParameterNames", exposedParameterCount, exposedParameterNames);
    TransferSharedSecond(transfer, "exposedParameterIndices", exposedParameterCount, exposedParameterIndices,
                         countsDisagree);
}

// The Transfer templates are defined only in this source file, so other files can link only to the
// instantiations listed here. A new transfer class needs a line in this macro.
#define AUDIO_MIXER_INSTANTIATE(Type)                                                                                  \
    template void Type::Transfer(FastBinaryWrite&);                                                                    \
    template void Type::Transfer(FastBinaryRead&);                                                                     \
    template void Type::Transfer(ReferenceRemapTransfer&);                                                             \
    template void Type::Transfer(TypeTreeBuilder&);                                                                    \
    template void Type::Transfer(SafeBinaryRead&);
AUDIO_MIXER_INSTANTIATE(GroupConstant)
AUDIO_MIXER_INSTANTIATE(EffectConstant)
AUDIO_MIXER_INSTANTIATE(SnapshotConstant)
AUDIO_MIXER_INSTANTIATE(AudioMixerConstant)

const char* NameInBuffer(const char* buffer, uint32_t length, uint32_t index)
{
    if (buffer == nullptr)
        return nullptr;
    uint32_t start = 0;
    // Steps from terminator to terminator. For "Master" and "Music", 13 bytes with their zeros,
    // index 1 finds the first end at 6, moves start to 7 and returns buffer + 7.
    for (uint32_t entry = 0; start < length; ++entry)
    {
        const void* end = std::memchr(buffer + start, 0, length - start);
        // An unterminated tail is never returned, so a non-null result can be read as a C string
        // without passing the buffer's length.
        if (end == nullptr)
            return nullptr;
        if (entry == index)
            return buffer + start;
        start = uint32_t(static_cast<const char*>(end) - buffer) + 1;
    }
    // The index is at or beyond the number of names, or the buffer is empty.
    return nullptr;
}

namespace
{
// Counts the terminated names; two zeros in a row count as an empty name. A null buffer gives 0
// and leaves runsPast false, whatever the length.
uint32_t CountNames(const char* buffer, uint32_t length, bool& runsPast)
{
    runsPast = false;
    uint32_t names = 0;
    for (uint32_t start = 0; buffer != nullptr && start < length;)
    {
        const void* end = std::memchr(buffer + start, 0, length - start);
        if (end == nullptr)
        {
            // Alignment padding after the last name is zero; anything else runs past the buffer.
            runsPast = true;
            return names;
        }
        ++names;
        start = uint32_t(static_cast<const char*>(end) - buffer) + 1;
    }
    return names;
}

// Null data is accepted only with a zero count, so a loop bounded by the count never dereferences
// null.
bool HasArray(uint32_t count, const void* data)
{
    return count == 0 || data != nullptr;
}
} // namespace

// Returns null when the data is accepted, otherwise a string literal naming the first rule broken,
// which the caller must not free. The order matters: the later loops index arrays that the earlier
// checks have shown to be present and of equal length.
const char* ValidateAudioMixerConstant(const AudioMixerConstant& c)
{
    // Has to precede every loop below: the second array of a pair may be shorter than the shared
    // count.
    if (c.countsDisagree)
        return "arrays that share a count have different lengths";
    if (!HasArray(c.groupCount, c.groups.Get()) || !HasArray(c.groupCount, c.groupGUIDs.Get()) ||
        !HasArray(c.effectCount, c.effects.Get()) || !HasArray(c.effectCount, c.effectGUIDs.Get()) ||
        !HasArray(c.snapshotCount, c.snapshots.Get()) || !HasArray(c.snapshotCount, c.snapshotGUIDs.Get()) ||
        !HasArray(c.exposedParameterCount, c.exposedParameterNames.Get()) ||
        !HasArray(c.exposedParameterCount, c.exposedParameterIndices.Get()))
        return "an array has a count but no data";
    // Group 0 is the root of the tree, so at least one group is required.
    if (c.groupCount == 0)
        return "there is no master group";
    // Each side-chain buffer goes to one effect: more than the effects would only be allocated.
    if (c.numSideChainBuffers > c.effectCount)
        return "there are more side-chain buffers than effects";
    bool runsPast = false;
    // CountNames runs before runsPast is read, since || evaluates from left to right. Extra names
    // are accepted; too few are refused, so each group index has a name.
    if (CountNames(c.groupNameBuffer.Get(), c.groupNameBufferLength, runsPast) < c.groupCount || runsPast)
        return "the group names run past their buffer";
    // Only the termination is tested. The number of names is not compared with snapshotCount, so a
    // lookup by snapshot index has to allow for null.
    CountNames(c.snapshotNameBuffer.Get(), c.snapshotNameBufferLength, runsPast);
    if (runsPast)
        return "the snapshot names run past their buffer";
    const uint32_t pluginNames = CountNames(c.pluginEffectNameBuffer.Get(), c.pluginEffectNameBufferLength, runsPast);
    if (runsPast)
        return "the plug-in effect names run past their buffer";

    const uint32_t parameters = c.ParameterCount();
    for (uint32_t s = 0; s < c.snapshotCount; ++s)
    {
        const SnapshotConstant& snapshot = c.snapshots[s];
        if (snapshot.countsDisagree)
            return "a snapshot's transition arrays have different lengths";
        // All snapshots must have the same number of values, so that one parameter index is valid
        // in each of them.
        if (snapshot.valueCount != parameters || !HasArray(snapshot.valueCount, snapshot.values.Get()) ||
            !HasArray(snapshot.transitionCount, snapshot.transitionTypes.Get()) ||
            !HasArray(snapshot.transitionCount, snapshot.transitionIndices.Get()))
            return "a snapshot does not hold one value per parameter";
        for (uint32_t k = 0; k < snapshot.transitionCount; ++k)
            if (snapshot.transitionIndices[k] >= parameters)
                return "a transition index lies outside the parameters";
    }
    // A mixer without snapshots has no parameters: its indices are never followed.
    const bool checkParameters = parameters > 0;
    for (uint32_t g = 0; g < c.groupCount; ++g)
    {
        const GroupConstant& group = c.groups[g];
        // Group 0 must have a negative parent and every other group a parent with a lower index.
        // For group 3, parents 0 to 2 pass, while 3 and -1 are refused. This rules out cycles and
        // lets a single pass in index order meet each parent before its children.
        if (g == 0 ? group.parentConstantIndex >= 0 : (group.parentConstantIndex < 0 || uint32_t(group.parentConstantIndex) >= g))
            return "a group's parent does not come before it";
        if (checkParameters &&
            (group.volumeIndex >= parameters || group.pitchIndex >= parameters || group.sendIndex >= parameters))
            return "a group's parameter index lies outside the parameters";
    }
    for (uint32_t e = 0; e < c.effectCount; ++e)
    {
        const EffectConstant& effect = c.effects[e];
        if (effect.groupConstantIndex >= c.groupCount)
            return "an effect's group lies outside the groups";
        // kNoIndex marks an effect without a target and is exempt from the range check; the
        // previous effect and the wet level use the same marker.
        if (effect.sendTargetEffectIndex != kNoIndex && effect.sendTargetEffectIndex >= c.effectCount)
            return "a send's target lies outside the effects";
        if (effect.prevEffectIndex != kNoIndex && effect.prevEffectIndex >= c.effectCount)
            return "an effect's previous effect lies outside the effects";
        // Unlike the group indices, a wet level is refused when there are no parameters, unless it
        // is kNoIndex.
        if (effect.wetMixLevelIndex != kNoIndex && (!checkParameters || effect.wetMixLevelIndex >= parameters))
            return "an effect's wet level lies outside the parameters";
        if (!HasArray(effect.parameterCount, effect.parameterIndices.Get()))
            return "an effect's parameter indices are missing";
        // With zero parameters every index fails this test, so an effect that lists parameters
        // needs at least one snapshot value to refer to.
        for (uint32_t p = 0; p < effect.parameterCount; ++p)
            if (effect.parameterIndices[p] >= parameters)
                return "an effect's parameter index lies outside the parameters";
        // Types from kEffectPluginBase upwards select a plug-in name by their offset: base + 2
        // needs at least three names. The first comparison keeps the subtraction from going
        // negative before the cast.
        if (effect.type >= kEffectPluginBase && uint32_t(effect.type - kEffectPluginBase) >= pluginNames)
            return "a plug-in effect has no name";
    }
    for (uint32_t x = 0; x < c.exposedParameterCount; ++x)
        if (c.exposedParameterIndices[x] >= parameters)
            return "an exposed parameter lies outside the parameters";
    return nullptr;
}

// The allocator must be the one that the record and its arrays came from. Null is accepted and
// does nothing.
void DestroyAudioMixerConstant(AudioMixerConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    // The null test matters for a refused record, which can have a count without data. These inner
    // arrays are reachable only through the effects, so they go before the effects array does.
    for (uint32_t e = 0; e < constant->effectCount && !constant->effects.IsNull(); ++e)
        ReleaseArray(allocator, constant->effects[e].parameterIndices);
    for (uint32_t s = 0; s < constant->snapshotCount && !constant->snapshots.IsNull(); ++s)
    {
        SnapshotConstant& snapshot = constant->snapshots[s];
        ReleaseArray(allocator, snapshot.values);
        ReleaseArray(allocator, snapshot.transitionTypes);
        ReleaseArray(allocator, snapshot.transitionIndices);
    }
    ReleaseArray(allocator, constant->groups);
    ReleaseArray(allocator, constant->groupGUIDs);
    ReleaseArray(allocator, constant->effects);
    ReleaseArray(allocator, constant->effectGUIDs);
    ReleaseArray(allocator, constant->snapshots);
    ReleaseArray(allocator, constant->snapshotGUIDs);
    ReleaseArray(allocator, constant->groupNameBuffer);
    ReleaseArray(allocator, constant->snapshotNameBuffer);
    ReleaseArray(allocator, constant->pluginEffectNameBuffer);
    ReleaseArray(allocator, constant->exposedParameterNames);
    ReleaseArray(allocator, constant->exposedParameterIndices);
    // Released last, because the counts and array pointers used above are stored in this block.
    kestrane::Release(allocator, static_cast<void*>(constant));
}
} // namespace mixer
} // namespace audio
