#pragma once
// The indirect draw and dispatch arguments of one frame batch. While recording, systems allocate entries, write a
// small CPU record per entry and bind the GPU buffers in their commands; a compute pass per layer turns the
// records and the systems' GPU counts into arguments. It grows by a factor when full; the GPU-only additional
// buffer keeps its contents across growth through a GPU copy, the other GPU buffers start empty.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class ComputeBuffer;

class VFXIndirectArgsBuffer
{
public:
    // Byte sizes of a CPU entry and of an entry in the raw (0: none), indirect-arguments and additional buffers.
    VFXIndirectArgsBuffer(MemLabelId label, uint32_t entrySize, uint32_t rawStride, uint32_t indirectStride,
                          uint32_t additionalStride, float growthFactor);
    ~VFXIndirectArgsBuffer();
    VFXIndirectArgsBuffer(const VFXIndirectArgsBuffer&) = delete;
    VFXIndirectArgsBuffer& operator=(const VFXIndirectArgsBuffer&) = delete;

    // Buffers for n entries; the first count CPU entries and the additional words are kept. Nothing when the
    // capacity is n already.
    void SetCapacity(uint32_t n);
    // The next entry, growing when full.
    uint32_t Allocate();
    // Entry index of the CPU entries; valid for indices below the count.
    void* GetEntry(uint32_t index) { return m_CPUEntries + size_t(index) * m_EntrySize; }
    // The count's CPU entries into the entry buffer.
    void Upload();
    // Releases the entry, raw and indirect-arguments buffers, with freeEntries the CPU entries, with
    // freeAdditional the additional buffer; the capacity becomes 0, the count stays.
    void Release(bool freeEntries, bool freeAdditional);
    // Entries are handed out again from the first.
    void ResetCount() { m_Count = 0; }

    uint32_t GetCount() const { return m_Count; }
    uint32_t GetCapacity() const { return m_Capacity; }
    ComputeBuffer* GetEntryBuffer() const { return m_EntryBuffer; }
    ComputeBuffer* GetRawBuffer() const { return m_RawBuffer; }
    ComputeBuffer* GetIndirectArgsBuffer() const { return m_IndirectArgsBuffer; }
    ComputeBuffer* GetAdditionalBuffer() const { return m_AdditionalBuffer; }

private:
    uint32_t m_EntrySize;
    uint32_t m_RawStride;
    uint32_t m_IndirectStride;
    uint32_t m_AdditionalStride;
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
    float m_GrowthFactor;
    uint8_t* m_CPUEntries = nullptr;
    ComputeBuffer* m_EntryBuffer = nullptr;
    ComputeBuffer* m_RawBuffer = nullptr;
    ComputeBuffer* m_IndirectArgsBuffer = nullptr;
    ComputeBuffer* m_AdditionalBuffer = nullptr;
    MemLabelId m_Label;
};
