/*
 * Holds per-element attributes as 32-bit words with a layout from name to type and offset, and
 * works out which words to copy between buffers whose layouts differ. The plan builders match
 * attributes by name and clip each one to the element, recording offsets within one element
 * instead of copying data. ApplyGpuCopyPlan then carries out a GPU plan for one pair of elements.
 * A plan holds only offsets, so it must be rebuilt when a layout, stride or capacity it came from
 * changes.
 */
#include "Modules/VFX/Public/VFXAttributeBuffer.h"

#include "Modules/VFX/Public/VFXBufferDesc.h"
#include "Modules/VFX/Public/VFXValueContainer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace attributebuffer
{
// The packed word keeps the type in its top 8 bits and the word offset below them: type 3 at
// offset 5 is 0x03000005.
struct AttributeEntry
{
    int32_t name;
    uint32_t packed;
};

uint32_t PackedOffset(uint32_t packed)
{
    return packed & VFXAttributeBuffer::kOffsetMask;
}

int32_t PackedType(uint32_t packed)
{
    return static_cast<int32_t>(packed >> 24);
}

// The layout's entries by increasing offset; entries of one offset keep the layout's own order.
dynamic_array<AttributeEntry> EntriesByOffset(const VFXAttributeBuffer::Layout& layout)
{
    dynamic_array<AttributeEntry> entries(kMemTempAlloc);
    entries.reserve(layout.size());
    for (const auto& entry : layout)
        entries.push_back({entry.first, entry.second});
    // AppendOrExtend compares with the last step only, so neighbouring attributes must arrive in
    // offset order to merge into one copy.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const AttributeEntry& a, const AttributeEntry& b)
                     { return PackedOffset(a.packed) < PackedOffset(b.packed); });
    return entries;
}

// Words of one element that a buffer holds: none without elements.
uint32_t ElementWords(const VFXAttributeBuffer& buffer)
{
    // A result of 0 makes ClippedWordCount return 0 for every attribute, so plans for an empty
    // buffer come out empty.
    return buffer.GetCapacity() > 0 && buffer.GetData().size() >= buffer.GetStride() ? buffer.GetStride() : 0;
}

// Words of the type that fit from offset into an element of elementWords words; 0 for an invalid type (reported
// by the size table) or an offset outside the element.
uint32_t ClippedWordCount(int32_t type, uint32_t offset, uint32_t elementWords)
{
    // Testing the offset first keeps the subtraction below from wrapping. A 4-word type at offset
    // 6 of an 8-word element is clipped to 2 words.
    if (offset >= elementWords)
        return 0;
    const uint32_t size = VFXValueContainer::GetValueTypeSize(type);
    if (size == VFXValueContainer::kInvalidValueTypeSize)
        return 0;
    return std::min(size, elementWords - offset);
}

void AppendOrExtend(dynamic_array<VFXAttributeBuffer::CopyStep>& steps, uint32_t count, uint32_t source,
                    uint32_t destination)
{
    if (!steps.empty())
    {
        VFXAttributeBuffer::CopyStep& last = steps.back();
        // Steps merge only when both sides continue without a gap. After {2, 0, 0}, one word from
        // 2 to 2 gives {3, 0, 0}, while one from 2 to 3 starts a new step. The 64-bit sums cannot
        // wrap.
        if (uint64_t(last.count) + last.sourceOffset == source &&
            uint64_t(last.count) + last.destinationOffset == destination)
        {
            last.count += count;
            return;
        }
    }
    steps.push_back({count, source, destination});
}
} // namespace attributebuffer
} // namespace

VFXAttributeBuffer& VFXAttributeBuffer::operator=(const VFXAttributeBuffer& other)
{
    if (this == &other)
        return *this;
    m_Stride = other.m_Stride;
    m_Capacity = other.m_Capacity;
    m_Data = other.m_Data;
    m_Layout = other.m_Layout;
    return *this;
}

void VFXAttributeBuffer::InitFromDesc(const VFXCPUBufferDesc& desc)
{
    // Resetting first means that the size check below leaves an empty buffer behind, not the old
    // contents.
    Reset();
    // Multiplied in 64 bits because the product can pass 32: 65536 elements of 65536 words would
    // wrap to 0 and slip through the check.
    const uint64_t words = uint64_t(desc.stride) * desc.capacity;
    if (words > 0xFFFFFFFFu)
    {
        ErrorStringMsg("CPU buffer of %u elements of %u words is too large; it is left empty", desc.capacity,
                       desc.stride);
        return;
    }
    // Only the element part of the offset is kept, since elements here lie one after another;
    // bucket and structure matter just for GPU buffers.
    for (const VFXLayoutElementDesc& element : desc.layout)
        m_Layout.insert(element.name.index, (uint32_t(element.type) << 24) | (element.offset.element & kOffsetMask));
    m_Stride = desc.stride;
    m_Capacity = desc.capacity;
    // The words start out undefined, so the copy and the fill below must cover all of them between
    // them: with 12 words and 4 given, 8 are zeroed.
    m_Data.resize_uninitialized(size_t(words));
    // Initial data holds every word or none; a description that holds some gives those and zeros after them.
    const size_t given = std::min<size_t>(desc.initialData.data.size(), size_t(words));
    if (given > 0)
        std::memcpy(m_Data.data(), desc.initialData.data.data(), given * sizeof(uint32_t));
    if (words > given)
        std::memset(m_Data.data() + given, 0, (size_t(words) - given) * sizeof(uint32_t));
}

void VFXAttributeBuffer::Reset()
{
    m_Stride = 0;
    m_Capacity = 0;
    m_Layout.clear_dealloc();
    m_Data.clear_dealloc();
}

// When the name is not in the layout, type and offset keep whatever the caller had in them.
bool VFXAttributeBuffer::FindAttribute(int32_t name, int32_t& type, uint32_t& offset) const
{
    using namespace attributebuffer;
    const Layout::const_iterator found = m_Layout.find(name);
    if (found == m_Layout.end())
        return false;
    type = PackedType(found->second);
    offset = PackedOffset(found->second);
    return true;
}

// Offsets and types come from A, names and order from B, and source and destination offsets are
// equal. With x (3 words at 0) and y (1 word at 3) in A, a B that places x first gives the single
// step {4, 0, 0}; one that places y first gives {1, 3, 3} and {3, 0, 0}.
void VFXAttributeBuffer::BuildCopyRanges(dynamic_array<CopyStep>& result, const VFXAttributeBuffer& a,
                                         const VFXAttributeBuffer& b)
{
    using namespace attributebuffer;
    result.clear();
    // B's layout as a copy of it iterates: ties of offset go to the first entry met there.
    const Layout working(b.m_Layout);
    const uint32_t words = ElementWords(a);
    for (const AttributeEntry& entry : EntriesByOffset(working))
    {
        const Layout::const_iterator inA = a.m_Layout.find(entry.name);
        if (inA == a.m_Layout.end())
            continue;
        const uint32_t offset = PackedOffset(inA->second);
        const uint32_t count = ClippedWordCount(PackedType(inA->second), offset, words);
        if (count > 0)
            AppendOrExtend(result, count, offset, offset);
    }
}

void VFXAttributeBuffer::BuildCopyPlan(dynamic_array<CopyStep>& plan, const VFXAttributeBuffer& source,
                                       const VFXAttributeBuffer& destination)
{
    using namespace attributebuffer;
    plan.clear();
    const uint32_t sourceWords = ElementWords(source);
    const uint32_t destinationWords = ElementWords(destination);
    for (const AttributeEntry& entry : EntriesByOffset(destination.m_Layout))
    {
        const Layout::const_iterator inSource = source.m_Layout.find(entry.name);
        if (inSource == source.m_Layout.end())
            continue;
        const uint32_t from = PackedOffset(inSource->second);
        const uint32_t to = PackedOffset(entry.packed);
        // The length follows the source's type; the destination's type is not compared.
        uint32_t count = ClippedWordCount(PackedType(inSource->second), from, sourceWords);
        // Clips to the destination element as well, so a copy cannot run into the next element.
        // The comparison comes first because destinationWords - to would wrap for an offset
        // outside.
        count = to < destinationWords ? std::min(count, destinationWords - to) : 0;
        if (count > 0)
            AppendOrExtend(plan, count, from, to);
    }
}

void VFXAttributeBuffer::BuildGpuCopyPlan(GatherList& plan, const VFXAttributeBuffer& buffer,
                                          const VFXGPUBufferDesc& desc)
{
    using namespace attributebuffer;
    // Kept in the plan because ApplyGpuCopyPlan needs it to find where each bucket starts.
    plan.capacity = desc.capacity;
    plan.records.clear();
    const uint32_t words = ElementWords(buffer);
    for (const VFXLayoutElementDesc& element : desc.layout)
    {
        const Layout::const_iterator found = buffer.m_Layout.find(element.name.index);
        if (found == buffer.m_Layout.end())
            continue;
        const uint32_t offset = PackedOffset(found->second);
        const uint32_t count = ClippedWordCount(PackedType(found->second), offset, words);
        // Each attribute keeps its own record, even next to another, because bucket and structure
        // can differ between them.
        if (count > 0)
            plan.records.push_back(
                {offset, element.offset.bucket, element.offset.structure, element.offset.element, count});
    }
}

// The buffer must have the layout the plan was built from, as the records hold its offsets. Both
// element indices may be out of range; such records are clipped or skipped.
void VFXAttributeBuffer::ApplyGpuCopyPlan(const GatherList& plan, const VFXAttributeBuffer& buffer,
                                          uint32_t* destination, size_t destinationWords, uint32_t sourceElement,
                                          uint32_t destinationElement)
{
    const dynamic_array<uint32_t>& data = buffer.m_Data;
    for (const GatherRecord& record : plan.records)
    {
        const uint64_t from = uint64_t(sourceElement) * buffer.m_Stride + record.sourceOffset;
        // A bucket starts at bucket * capacity words, and inside it elements are structure words
        // apart. With capacity 100, bucket 4, structure 8, destination element 2 and element
        // offset 1, the word is 400 + 16 + 1 = 417.
        const uint64_t to =
            uint64_t(record.bucket) * plan.capacity + uint64_t(destinationElement) * record.structure + record.element;
        // Skips just this record, since others may still fit. It also keeps the two subtractions
        // below from wrapping.
        if (from >= data.size() || to >= destinationWords)
            continue;
        const uint64_t count = std::min<uint64_t>({record.count, data.size() - from, destinationWords - to});
        std::memcpy(destination + to, data.data() + from, size_t(count) * sizeof(uint32_t));
    }
}
