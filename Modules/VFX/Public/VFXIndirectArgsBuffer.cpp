/*
 * Keeps the CPU entries of one batch together with the GPU buffers sized for the same number of
 * entries. Allocate hands out indices and calls SetCapacity when they run out; SetCapacity
 * rebuilds every buffer, carrying over the CPU entries and the additional words, while the raw and
 * indirect-arguments contents start anew. Upload then sends the counted entries to the GPU, which
 * has to happen before any command reads them. Capacity and count are separate: Release zeroes the
 * first and leaves the second.
 */
#include "Modules/VFX/Public/VFXIndirectArgsBuffer.h"

#include "Modules/VFX/Public/VFXManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ComputeBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
namespace vfxindirect
{
constexpr size_t kEntryAlignment = 16;
constexpr uint32_t kStructuredType = 0;
constexpr uint32_t kRawType = 1;
constexpr uint32_t kIndirectArgumentsType = 256;

ComputeBuffer* NewBuffer(uint64_t count, uint64_t stride, uint32_t type, MemLabelId label)
{
    return ZORVA_NEW(ComputeBuffer, label)(count, stride, type, 0);
}

// Takes the pointer by reference and nulls it, so a repeated release finds nothing to delete. The
// label has to be the one the buffer was created with.
void DeleteBuffer(ComputeBuffer*& buffer, MemLabelId label)
{
    if (buffer != nullptr)
        ZORVA_DELETE(buffer, label);
    buffer = nullptr;
}
} // namespace vfxindirect
} // namespace

VFXIndirectArgsBuffer::VFXIndirectArgsBuffer(MemLabelId label, uint32_t entrySize, uint32_t rawStride,
                                             uint32_t indirectStride, uint32_t additionalStride, float growthFactor)
    : m_EntrySize(entrySize), m_RawStride(rawStride), m_IndirectStride(indirectStride),
      m_AdditionalStride(additionalStride), m_GrowthFactor(growthFactor), m_Label(label)
{
}

VFXIndirectArgsBuffer::~VFXIndirectArgsBuffer()
{
    Release(true, true);
}

void VFXIndirectArgsBuffer::SetCapacity(uint32_t n)
{
    using namespace vfxindirect;
    // Equal capacity leaves the buffers and their contents untouched.
    if (n == m_Capacity)
        return;
    // The CPU entries and the additional buffer are spared here because their contents are still
    // to be copied below.
    Release(false, false);
    m_Capacity = n;
    if (m_EntrySize != 0)
    {
        uint8_t* entries = nullptr;
        if (n != 0)
            entries = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(m_Label, size_t(n) * m_EntrySize, kEntryAlignment));
        // A smaller capacity keeps what fits.
        if (m_CPUEntries != nullptr && entries != nullptr)
            std::memcpy(entries, m_CPUEntries, size_t(std::min(m_Count, n)) * m_EntrySize);
        if (m_CPUEntries != nullptr)
            ZORVA_FREE(m_Label, m_CPUEntries);
        m_CPUEntries = entries;
        if (n != 0)
            m_EntryBuffer = NewBuffer(n, m_EntrySize, kStructuredType, m_Label);
    }
    if (m_RawStride != 0 && n != 0)
        m_RawBuffer = NewBuffer(n, m_RawStride, kRawType, m_Label);

    const uint32_t additionalWords = n * (m_AdditionalStride / 4);
    ComputeBuffer* additional = nullptr;
    if (additionalWords != 0)
    {
        // Zeroed before the copy below, so words beyond the kept ones read 0; zeroing afterwards
        // would wipe the kept words.
        additional = NewBuffer(additionalWords, 4, kRawType, kMemDefault);
        VFXManager::UploadZeros(*additional, additionalWords);
    }
    if (m_AdditionalBuffer != nullptr)
    {
        // Both sides in words: growing keeps every old word.
        const uint32_t kept = uint32_t(std::min<uint64_t>(m_AdditionalBuffer->GetCount(), additionalWords));
        // Without a manager there is nothing to copy with, and the new buffer stays all zero.
        VFXManager* manager = GetVFXManager();
        if (additional != nullptr && kept != 0 && manager != nullptr)
            manager->CopyBuffer(*additional, 0, *m_AdditionalBuffer, 0, kept);
        DeleteBuffer(m_AdditionalBuffer, kMemDefault);
    }
    m_AdditionalBuffer = additional;

    // Counted in 4-byte words: 32 entries with a stride of 20 make 32 x 5 = 160 words.
    const uint32_t indirectWords = n * (m_IndirectStride / 4);
    if (indirectWords != 0)
    {
        m_IndirectArgsBuffer = NewBuffer(indirectWords, 4, kIndirectArgumentsType, m_Label);
        VFXManager::UploadZeros(*m_IndirectArgsBuffer, indirectWords);
    }
}

// Growth replaces the buffers and the CPU array, so pointers fetched earlier from the getters or
// GetEntry must be fetched again; indices stay valid.
uint32_t VFXIndirectArgsBuffer::Allocate()
{
    // Also past the capacity: a full release keeps the count.
    if (m_Count >= m_Capacity)
    {
        // With factor 2, a full 32 grows to 64; from 0 the product is 0 and the count plus one
        // gives 1. The product is a double so that it can be compared with the 32-bit limit before
        // the cast.
        const double grown = double(m_GrowthFactor) * double(m_Count);
        SetCapacity(std::max(m_Count + 1, grown >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(grown)));
    }
    return m_Count++;
}

void VFXIndirectArgsBuffer::Upload()
{
    const size_t bytes = size_t(m_Count) * m_EntrySize;
    if (m_CPUEntries != nullptr && bytes != 0 && m_EntryBuffer != nullptr)
        m_EntryBuffer->SetData(m_CPUEntries, bytes, 0);
}

void VFXIndirectArgsBuffer::Release(bool freeEntries, bool freeAdditional)
{
    using namespace vfxindirect;
    DeleteBuffer(m_EntryBuffer, m_Label);
    DeleteBuffer(m_RawBuffer, m_Label);
    DeleteBuffer(m_IndirectArgsBuffer, m_Label);
    if (freeEntries && m_CPUEntries != nullptr)
    {
        ZORVA_FREE(m_Label, m_CPUEntries);
        m_CPUEntries = nullptr;
    }
    if (freeAdditional)
        DeleteBuffer(m_AdditionalBuffer, kMemDefault);
    // Makes the next SetCapacity with a nonzero n rebuild the buffers instead of returning early.
    m_Capacity = 0;
}
