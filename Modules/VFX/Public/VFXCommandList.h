#pragma once
// A frame's recorded GPU work: commands of a function, the context it acts for and a small parameter block,
// each under a 32-bit key (system layer in the high half, step in the low half). A list runs its commands in key
// order, stable for equal keys, so the work of all effects groups by layer and step whatever the order in which
// the effects recorded it. All commands and parameters live in one growing byte buffer and one 64-bit entry per
// command is all that is sorted: once the buffers have grown, pushing, sorting and running allocate nothing.
//
//   VFXCommandList& list = batch.GetUpdateList();
//   const uint32_t key = MakeCommandKey(&systemDesc, 2);
//   PushCommand(list, key, &RunStep, system, &params, sizeof(params), alignof(Params));
//   list.Execute();

#include "Runtime/Containers/GrowableBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

struct VFXSystemDesc;

// Called with the context pushed with the command (a system, or none) and its parameter block (null for none).
typedef void (*VFXCommandFunction)(void* system, const void* parameters);

// Step 65535 of a layer runs after every other step of that layer.
constexpr uint32_t kVFXLastStepOfLayer = 0xFFFF;

// Bits 16 to 31 the system description's layer, bits 0 to 15 the step; layer 0 without a system or for layer -1.
uint32_t MakeCommandKey(const VFXSystemDesc* system, uint32_t step);

class VFXCommandList
{
public:
    explicit VFXCommandList(MemLabelId label);

    // Appends a command; parameters of `size` bytes are copied after it at `alignment` (4 or 8).
    void Push(uint32_t key, VFXCommandFunction function, void* system, const void* parameters = nullptr,
              size_t size = 0, size_t alignment = 4);
    // Orders the commands by key, keeping the push order of equal keys; nothing when already sorted.
    void Sort();
    // Sorts, then runs every command in order. The list keeps its commands and can run again.
    void Execute();
    // No commands, highest layer 0, sorted; the storage stays.
    void Reset();

    size_t GetCommandCount() const { return m_Keys.size(); }
    // The key of the command at position i of the list's current order.
    uint32_t GetKey(size_t i) const { return uint32_t(m_Keys[i]); }
    // The parameter block of the command at position i, or null.
    const void* GetParameters(size_t i) const;
    uint32_t GetHighestLayer() const { return m_HighestLayer; }
    bool IsSorted() const { return m_Sorted; }

private:
    // Low 32 bits the key, high 32 bits the command's offset in the data.
    dynamic_array<uint64_t> m_Keys;
    GrowableBuffer m_Data;
    uint32_t m_HighestLayer = 0;
    bool m_Sorted = true;
    // The merge sort's second half, kept from frame to frame with the keys.
    dynamic_array<uint64_t> m_SortScratch;
};

// The command forms the systems use: without parameters, and with a parameter block of `size` bytes.
inline void PushCommand(VFXCommandList& list, uint32_t key, VFXCommandFunction function, void* system)
{
    list.Push(key, function, system);
}
inline void PushCommand(VFXCommandList& list, uint32_t key, VFXCommandFunction function, void* system,
                        const void* parameters, size_t size, size_t alignment)
{
    list.Push(key, function, system, parameters, size, alignment);
}
