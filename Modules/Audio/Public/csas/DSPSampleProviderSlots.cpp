/*
 * Edits the provider pointers held in a DSP node's slots and keeps two things in step with them:
 * one reference per non-null entry, and the provider's in-use flag. Setting and inserting go
 * through AssignProvider, removal goes through DetachProvider, and destroying or shrinking a slot
 * drops the references directly. The entries are raw pointers, so each must be released before it
 * is erased or resized away. In the set, insert and remove calls, a slot number beyond the node's
 * slots is ignored without a message.
 */
#include "Modules/Audio/Public/csas/DSPSampleProviderSlots.h"

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/Utilities/LogAssert.h"

namespace csas
{
void AssignProvider(AudioSampleProvider*& entry, AudioSampleProvider* provider)
{
    if (entry != nullptr)
    {
        entry->Release();
        entry = nullptr;
    }
    if (provider != nullptr)
    {
        entry = provider;
        provider->AddRef();
        provider->SetInUse(true);
    }
}

void DetachProvider(AudioSampleProvider*& entry)
{
    if (entry == nullptr)
        return;
    AudioSampleProvider* provider = entry;
    // The entry is emptied and the flag cleared while the reference is still held, because the
    // Release below may be the last one.
    entry = nullptr;
    provider->SetInUse(false);
    provider->Release();
}

void SetSampleProvider(DSPNode& node, uint32_t slot, int32_t index, AudioSampleProvider* provider)
{
    if (slot >= node.providerSlots.size())
        return;
    DSPSampleProviderSlot& entries = node.providerSlots[slot];
    // The cast turns a negative index into a huge one (-1 becomes 4294967295), so one comparison
    // rejects both ends.
    if (uint32_t(index) < entries.size())
        AssignProvider(entries[size_t(index)], provider);
    else
        ErrorStringMsg("Trying to set provider at index %d in array of size %d", index, int(entries.size()));
}

void InsertSampleProvider(DSPNode& node, uint32_t slot, int32_t index, AudioSampleProvider* provider)
{
    if (slot >= node.providerSlots.size())
        return;
    DSPSampleProviderSlot& entries = node.providerSlots[slot];
    // A negative index appends. An index equal to the size is refused, so appending to a slot of 3
    // entries takes -1, not 3.
    if (index < 0)
    {
        entries.push_back(nullptr);
        AssignProvider(entries.back(), provider);
    }
    else if (size_t(index) < entries.size())
    {
        // The inserted copy takes a reference of its own; the temporary's goes with it.
        AudioSampleProvider* temporary = nullptr;
        AssignProvider(temporary, provider);
        if (temporary != nullptr)
            temporary->AddRef();
        entries.insert(entries.begin() + index, temporary);
        if (temporary != nullptr)
            temporary->Release();
    }
    else
        ErrorStringMsg("Trying to insert provider at index %d in array of size %d", index, int(entries.size()));
}

void RemoveSampleProvider(DSPNode& node, uint32_t slot, int32_t index)
{
    if (slot >= node.providerSlots.size())
        return;
    DSPSampleProviderSlot& entries = node.providerSlots[slot];
    if (index < 0)
    {
        for (AudioSampleProvider*& entry : entries)
            DetachProvider(entry);
        DestroyProviderSlot(entries);
    }
    else if (size_t(index) < entries.size())
    {
        DetachProvider(entries[size_t(index)]);
        // Erasing moves the later entries down by one index.
        entries.erase(entries.begin() + index);
    }
}

void DestroyProviderSlot(DSPSampleProviderSlot& slot)
{
    for (AudioSampleProvider*& entry : slot)
    {
        if (entry != nullptr)
            entry->Release();
        entry = nullptr;
    }
    slot.clear_dealloc();
}

void ReleaseAllSampleProviders(DSPNode& node)
{
    // This pass clears the in-use flags, which DestroyProviderSlot would leave set; afterwards the
    // entries are null and only storage remains to be freed.
    for (DSPSampleProviderSlot& slot : node.providerSlots)
        for (AudioSampleProvider*& entry : slot)
            DetachProvider(entry);
    for (DSPSampleProviderSlot& slot : node.providerSlots)
        DestroyProviderSlot(slot);
    node.providerSlots.clear_dealloc();
}

void ResizeProviderSlots(DSPNode& node, const DSPSampleProviderSlotDescription* descriptions, uint32_t count)
{
    // Slots past the new count give up their references here, since shrinking the outer array
    // would just discard the pointers.
    for (size_t i = count; i < node.providerSlots.size(); ++i)
        DestroyProviderSlot(node.providerSlots[i]);
    if (count < node.providerSlots.size())
        node.providerSlots.resize_initialized(count);
    else
        node.providerSlots.resize_initialized(count, DSPSampleProviderSlot(kMemAudio));
    for (uint32_t i = 0; i < count; ++i)
    {
        const DSPSampleProviderSlotDescription& description = descriptions[i];
        const size_t size = description.isArray != 0 ? (description.size > 0 ? size_t(description.size) : 0) : 1;
        DSPSampleProviderSlot& slot = node.providerSlots[i];
        // Going from 4 entries to 2, entries 2 and 3 are released before the resize drops them;
        // entries 0 and 1 stay.
        for (size_t j = size; j < slot.size(); ++j)
            if (slot[j] != nullptr)
                slot[j]->Release();
        slot.resize_initialized(size, nullptr);
    }
}
} // namespace csas
