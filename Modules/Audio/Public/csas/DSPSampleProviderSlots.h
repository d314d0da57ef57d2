#pragma once
// The sample-provider slots of a DSP node: each slot holds null entries or one counted reference to a provider
// each. A provider held by a node carries the in-use flag; detaching clears it. Edited only on the thread that
// mixes the node's graph, never while the node's job runs.

#include "Modules/Audio/Public/csas/DSPGraphTypes.h"

#include <cstdint>

namespace csas
{
// Replaces what the entry holds by `provider` (retained, marked in use; null leaves the entry empty).
void AssignProvider(AudioSampleProvider*& entry, AudioSampleProvider* provider);
// Clears the provider's in-use flag, releases it and empties the entry.
void DetachProvider(AudioSampleProvider*& entry);

void SetSampleProvider(DSPNode& node, uint32_t slot, int32_t index, AudioSampleProvider* provider);
void InsertSampleProvider(DSPNode& node, uint32_t slot, int32_t index, AudioSampleProvider* provider);
// A negative index empties the slot; an index at or beyond its size is ignored.
void RemoveSampleProvider(DSPNode& node, uint32_t slot, int32_t index);
// Detaches every provider and leaves the node without slots.
void ReleaseAllSampleProviders(DSPNode& node);
// Releases what the slot holds without touching in-use flags, and frees its storage.
void DestroyProviderSlot(DSPSampleProviderSlot& slot);
// One slot per description: an array slot of `size` empty entries (none unless positive), else one entry.
void ResizeProviderSlots(DSPNode& node, const DSPSampleProviderSlotDescription* descriptions, uint32_t count);
} // namespace csas
