/*
 * Records commands as bytes and replays them in key order. Push appends the function, the context,
 * a parameter offset and the optional block to m_Data, and one entry to m_Keys. Sort moves only
 * those entries, so the bytes stay where they were written and Execute finds them through the
 * offsets. Offsets are kept instead of pointers because growth may move the storage. Push clears
 * m_Sorted, while Sort and Reset set it.
 */
#include "Modules/VFX/Public/VFXCommandList.h"

#include "Modules/VFX/Public/VFXSystemDesc.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace vfxcommands
{
constexpr size_t kInitialDataBytes = 256;
constexpr size_t kDataGrowthStep = 8192;
// Runs this long are sorted by insertion before they are merged.
constexpr size_t kInsertionRun = 128;
// A command: function, context, then the parameter offset.
constexpr size_t kParameterOffsetField = 16;

inline uint32_t KeyOf(uint64_t entry)
{
    // Drops the offset half, so commands with the same key compare equal and the sort can keep
    // their push order.
    return uint32_t(entry);
}

inline size_t AlignUp(size_t value, size_t alignment)
{
    // The alignment must be a power of two: 20 aligned to 8 is 27 with its low three bits cleared,
    // 24.
    return (value + alignment - 1) & ~(alignment - 1);
}

void InsertionSort(uint64_t* entries, size_t count)
{
    for (size_t i = 1; i < count; ++i)
    {
        const uint64_t entry = entries[i];
        size_t j = i;
        // The strict comparison stops at an equal key, which keeps the earlier entry in front.
        for (; j > 0 && KeyOf(entries[j - 1]) > KeyOf(entry); --j)
            entries[j] = entries[j - 1];
        entries[j] = entry;
    }
}

// Merges the sorted runs [begin, middle) and [middle, end) of `from` into `to`; equal keys take the left run first.
void Merge(const uint64_t* from, uint64_t* to, size_t begin, size_t middle, size_t end)
{
    size_t left = begin, right = middle, out = begin;
    while (left < middle && right < end)
        to[out++] = KeyOf(from[right]) < KeyOf(from[left]) ? from[right++] : from[left++];
    while (left < middle)
        to[out++] = from[left++];
    while (right < end)
        to[out++] = from[right++];
}
} // namespace vfxcommands
} // namespace

uint32_t MakeCommandKey(const VFXSystemDesc* system, uint32_t step)
{
    const uint32_t layer = system != nullptr && system->layer != 0xFFFFFFFFu ? system->layer : 0u;
    // Layer 2, step 3 gives 0x20003. A step is cut to 16 bits so that it cannot spill into the
    // layer.
    return (layer << 16) | (step & 0xFFFFu);
}

VFXCommandList::VFXCommandList(MemLabelId label)
    : m_Keys(label), m_Data(label, vfxcommands::kInitialDataBytes, vfxcommands::kDataGrowthStep,
                            GrowableBuffer::kGrowByStep),
      m_SortScratch(label)
{
}

void VFXCommandList::Push(uint32_t key, VFXCommandFunction function, void* system, const void* parameters,
                          size_t size, size_t alignment)
{
    using namespace vfxcommands;
    // The command starts where its function pointer lands.
    const uint64_t offset = AlignUp(m_Data.GetSize(), alignof(VFXCommandFunction));
    m_Data.Write(function);
    m_Data.Write(system);
    m_HighestLayer = std::max(m_HighestLayer, key >> 16);
    m_Keys.push_back(uint64_t(key) | (offset << 32));
    m_Sorted = false;
    if (parameters == nullptr || size == 0)
    {
        // Zero can mark the absence of parameters because a block is always preceded by its
        // command's own fields and so never starts at 0.
        m_Data.Write(uint32_t(0));
        return;
    }
    // The block's start is worked out before the field that stores it is written. With 8-byte
    // pointers the first command has its field at 16; a block aligned to 8 then starts at 24 after
    // 4 bytes of padding, one aligned to 4 at 20 with none.
    const size_t field = AlignUp(m_Data.GetSize(), alignof(uint32_t));
    // Blocks are 4- or 8-aligned: the padding is at most 4 bytes.
    const size_t start = AlignUp(field + sizeof(uint32_t), alignment >= 8 ? 8 : 4);
    m_Data.Write(uint32_t(start));
    static const uint8_t kPadding[8] = {};
    m_Data.WriteBytes(kPadding, start - m_Data.GetSize());
    m_Data.WriteBytes(parameters, size);
}

void VFXCommandList::Sort()
{
    using namespace vfxcommands;
    if (m_Sorted)
        return;
    const size_t count = m_Keys.size();
    uint64_t* entries = m_Keys.data();
    for (size_t begin = 0; begin < count; begin += kInsertionRun)
        InsertionSort(entries + begin, std::min(kInsertionRun, count - begin));
    if (count > kInsertionRun)
    {
        m_SortScratch.resize_uninitialized(count);
        uint64_t* from = entries;
        uint64_t* to = m_SortScratch.data();
        for (size_t width = kInsertionRun; width < count; width *= 2)
        {
            // For 300 entries the runs are 128, 128 and 44. The first pass merges the first two
            // and copies the third, whose right run is empty through the clamping to count; the
            // second pass merges 256 with 44.
            for (size_t begin = 0; begin < count; begin += 2 * width)
            {
                const size_t middle = std::min(begin + width, count);
                Merge(from, to, begin, middle, std::min(begin + 2 * width, count));
            }
            std::swap(from, to);
        }
        // After an odd number of passes the result lies in the scratch array: 200 entries take one
        // pass and are copied back, 300 take two and already lie in place.
        if (from != entries)
            std::memcpy(entries, from, count * sizeof(uint64_t));
    }
    m_Sorted = true;
}

void VFXCommandList::Execute()
{
    Sort();
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        const uint8_t* command = m_Data.GetData() + (m_Keys[i] >> 32);
        VFXCommandFunction function;
        void* system;
        std::memcpy(&function, command, sizeof(function));
        std::memcpy(&system, command + sizeof(function), sizeof(system));
        function(system, GetParameters(i));
    }
}

const void* VFXCommandList::GetParameters(size_t i) const
{
    const uint8_t* data = m_Data.GetData();
    uint32_t parameters;
    std::memcpy(&parameters, data + (m_Keys[i] >> 32) + vfxcommands::kParameterOffsetField, sizeof(parameters));
    return parameters != 0 ? data + parameters : nullptr;
}

void VFXCommandList::Reset()
{
    m_Keys.resize_uninitialized(0);
    m_Data.Clear();
    m_HighestLayer = 0;
    m_Sorted = true;
}
