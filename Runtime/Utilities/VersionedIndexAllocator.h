#pragma once
// Hands out 32-bit handles made of a 24-bit index and an 8-bit version. An index is reused after it
// is freed, with the next version, so a caller still holding the old handle can tell it is stale.
// Entry 0 is reserved: handle 0 is never handed out. Not thread-safe.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class VersionedIndexAllocator
{
public:
    static constexpr uint32_t kIndexMask = 0x00FFFFFFu;
    static constexpr uint32_t kVersionShift = 24;

    explicit VersionedIndexAllocator(MemLabelId label);

    // (version << 24) | index; 0 when all 24-bit indices are in use.
    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }
    // The version changes at the next allocation of the index, not here.
    void Free(uint32_t index);
    // Frees the entries; the allocator must be constructed again before use.
    void Clear();

    // True while the handle's index is allocated with the handle's version.
    bool IsValid(uint32_t handle) const;

    static uint32_t GetIndex(uint32_t handle) { return handle & kIndexMask; }
    static uint32_t GetVersion(uint32_t handle) { return handle >> kVersionShift; }

private:
    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FreeHead;
};
