/*
 * Packs arrays of floats, integers and quaternions into a bit stream and unpacks them again.
 * Packing first scans float or integer input for what fixes the layout (the range, the largest
 * value), stores the item count, sizes the byte array and runs a bit writer over it; unpacking
 * checks the stored sizes and runs a bit reader with the same widths in the same order. The stream
 * holds no markers, so both sides agree only through the item count, the bit size and the fixed
 * quaternion layout. Changing a width or the order on one side makes stored data unreadable.
 */
#include "Runtime/Graphics/Mesh/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
namespace packed_bits
{
// Rounds up to whole bytes: 10 items of 5 bits are 50 bits, (50 + 7) / 8 = 7 bytes. The 64-bit
// count keeps the product from wrapping for a 32-bit item count.
uint64_t ByteCount(uint64_t items, uint32_t bitSize)
{
    return (items * bitSize + 7) / 8;
}

// Writes values into a zero-filled stream, as many bits per step as fit in the current byte.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* data) : m_Data(data) {}
    void Write(uint32_t value, uint32_t bits)
    {
        while (bits > 0)
        {
            const uint32_t free = 8 - (m_Position & 7);
            const uint32_t taken = std::min(free, bits);
            // OR keeps the bits of earlier values in the same byte. Writing 5 bits at position 6
            // puts the low 2 at the top of byte 0 and the other 3 at the bottom of byte 1.
            m_Data[m_Position >> 3] |= uint8_t((value & ((1u << taken) - 1)) << (m_Position & 7));
            value >>= taken;
            bits -= taken;
            m_Position += taken;
        }
    }

private:
    uint8_t* m_Data;
    uint64_t m_Position = 0;
};

// Counterpart of BitWriter that can start in mid-stream. It does no bounds check; the unpacking
// methods compare the byte count first.
class BitReader
{
public:
    BitReader(const uint8_t* data, uint64_t startBit) : m_Data(data), m_Position(startBit) {}
    uint32_t Read(uint32_t bits)
    {
        uint32_t value = 0;
        uint32_t done = 0;
        while (done < bits)
        {
            const uint32_t offset = m_Position & 7;
            const uint32_t taken = std::min(8 - offset, bits - done);
            const uint32_t part = (uint32_t(m_Data[m_Position >> 3]) >> offset) & ((1u << taken) - 1);
            value |= part << done;
            done += taken;
            m_Position += taken;
        }
        return value;
    }

private:
    const uint8_t* m_Data;
    uint64_t m_Position;
};

uint32_t SignificantBits(uint32_t value)
{
    // __builtin_clz is undefined for 0, hence the separate case; 5 (binary 101) gives 32 - 29 = 3.
    return value == 0 ? 0 : 32 - uint32_t(__builtin_clz(value));
}
} // namespace packed_bits
} // namespace

using namespace packed_bits;

bool PackedBitVector::IsValid() const
{
    const uint32_t maxBits = m_Form == kFloats ? 24 : 32;
    // Quaternions have a fixed width, so the stored m_BitSize is ignored for them.
    const uint32_t bits = m_Form == kQuaternions ? 32 : m_BitSize;
    return bits <= maxBits && m_Data.size() >= ByteCount(m_NumItems, bits);
}

bool PackedBitVector::CoversItems(uint64_t first, uint64_t count) const
{
    return IsValid() && first + count <= m_NumItems;
}

void PackedBitVector::Clear()
{
    m_NumItems = 0;
    m_Range = 0.0f;
    m_Start = 0.0f;
    m_BitSize = 0;
    m_Data.clear_dealloc();
}

void PackedBitVector::PackFloats(const float* values, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize,
                                 bool adjustBitSize)
{
    const auto value = [&](int chunk, int item)
    {
        // The stride counts bytes, and memcpy reads the value without needing float alignment.
        float v;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(values) + size_t(chunk) * chunkStride + size_t(item) * 4, 4);
        return v;
    };
    if (itemsPerChunk <= 0 || chunkCount <= 0)
    {
        // Nothing to pack: no range to store either.
        Clear();
        return;
    }
    float min = std::numeric_limits<float>::infinity(), max = -std::numeric_limits<float>::infinity();
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            // With a NaN as second argument std::min and std::max return the first, so NaN values
            // do not affect the range.
            min = std::min(min, value(c, i));
            max = std::max(max, value(c, i));
        }
    // With adjustBitSize a range of 10 adds ceil(log2(10)) = 4 bits; a range of 1 or less adds
    // none, as its logarithm is not positive.
    m_Range = max - min;
    // An infinite range (values of +/-infinity) adds all the bits there are.
    if (adjustBitSize && m_Range > 0.0f)
        bitSize += std::isfinite(m_Range) ? std::max(0, int(std::ceil(std::log2(m_Range)))) : 24;
    bitSize = std::min(bitSize, 24);
    // Equal values need no bits: the start alone reproduces them.
    if (min == max)
        bitSize = 0;
    m_BitSize = uint8_t(std::max(bitSize, 0));
    m_Start = min;
    m_NumItems = uint32_t(std::max(itemsPerChunk, 0) * std::max(chunkCount, 0));
    m_Data.resize_initialized(size_t(ByteCount(m_NumItems, m_BitSize)), 0);
    if (m_BitSize == 0)
        return;
    const float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    const uint32_t top = (1u << m_BitSize) - 1;
    BitWriter writer(m_Data.data());
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            // Not-a-number values quantise to the start.
            const float scaled = (value(c, i) - m_Start) * scale;
            const float unit = scaled >= 0.0f ? std::min(scaled, 1.0f) : 0.0f;
            // Rounds to the nearest code. With start -2, range 10 and 4 bits, 2.0 becomes 0.4 * 15
            // + 0.5 = 6.5, code 6. At 24 bits float(top) + 0.5 rounds up to 2^24, which the outer
            // min brings back to top.
            writer.Write(std::min(uint32_t(unit * float(top) + 0.5f), top), m_BitSize);
        }
}

bool PackedBitVector::UnpackFloats(float* out, int itemsPerChunk, int chunkStride, int startItem, int chunkCount) const
{
    if (itemsPerChunk <= 0 || startItem < 0)
        return false;
    if (chunkCount < 0)
        chunkCount = int(m_NumItems / uint32_t(itemsPerChunk));
    if (!CoversItems(uint64_t(startItem), uint64_t(itemsPerChunk) * uint64_t(chunkCount)))
        return false;
    const uint32_t top = m_BitSize != 0 ? (1u << m_BitSize) - 1 : 0;
    // Inverse of the packing: with 4 bits and range 10 the step is 10 / 15, so code 6 and start -2
    // give 4 - 2 = 2.
    const double step = m_BitSize != 0 ? double(m_Range) / double(top) : double(m_Range);
    BitReader reader(m_Data.data(), uint64_t(startItem) * m_BitSize);
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            const float v = m_BitSize == 0 ? m_Start : float(step * double(reader.Read(m_BitSize)) + double(m_Start));
            std::memcpy(reinterpret_cast<uint8_t*>(out) + size_t(c) * chunkStride + size_t(i) * 4, &v, 4);
        }
    return true;
}

void PackedBitVector::PackInts(const uint32_t* values, size_t count)
{
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, values[i]);
    m_NumItems = uint32_t(count);
    // The largest value sets the common width. For zeros alone, or no values, it is 0 and no bytes
    // are stored; UnpackInts then writes zeros.
    m_BitSize = uint8_t(SignificantBits(largest));
    m_Data.resize_initialized(size_t(ByteCount(count, m_BitSize)), 0);
    BitWriter writer(m_Data.data());
    for (size_t i = 0; i < count && m_BitSize != 0; ++i)
        writer.Write(values[i], m_BitSize);
}

void PackedBitVector::PackInts(const uint16_t* values, size_t count)
{
    dynamic_array<uint32_t> wide(count, kMemTempAlloc);
    std::copy(values, values + count, wide.begin());
    PackInts(wide.data(), count);
}

bool PackedBitVector::UnpackInts(uint32_t* out) const
{
    if (!IsValid())
        return false;
    BitReader reader(m_Data.data(), 0);
    const uint32_t mask = m_BitSize >= 32 ? 0xFFFFFFFFu : (1u << m_BitSize) - 1;
    for (uint32_t i = 0; i < m_NumItems; ++i)
        out[i] = m_BitSize == 0 ? 0 : reader.Read(m_BitSize) & mask;
    return true;
}

bool PackedBitVector::UnpackInts(uint16_t* out) const
{
    if (!IsValid())
        return false;
    BitReader reader(m_Data.data(), 0);
    // Values wider than 16 bits lose their upper bits, but the reader still advances by the full
    // width, so the following values stay in step.
    for (uint32_t i = 0; i < m_NumItems; ++i)
        out[i] = m_BitSize == 0 ? 0 : uint16_t(reader.Read(m_BitSize));
    return true;
}

void PackedBitVector::PackQuaternions(const Quaternionf* values, size_t count)
{
    m_NumItems = uint32_t(count);
    m_Data.resize_initialized(count * 4, 0);
    BitWriter writer(m_Data.data());
    for (size_t q = 0; q < count; ++q)
    {
        const Quaternionf& value = values[q];
        int largest = 0;
        for (int k = 1; k < 4; ++k)
            if (std::fabs(value[k]) > std::fabs(value[largest]))
                largest = k;
        // Bits 0 and 1 hold the index, bit 2 the sign; the magnitude follows from the unit length
        // when unpacking.
        writer.Write(uint32_t(largest) | (value[largest] < 0.0f ? 4u : 0u), 3);
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            // The component after the largest gets 9 bits: with largest 2 that is component 3,
            // while 0 and 1 get 10.
            const uint32_t bits = k == (largest + 1) % 4 ? 9 : 10;
            const float unit = std::clamp((value[k] + 1.0f) * 0.5f, 0.0f, 1.0f);
            writer.Write(uint32_t(unit * float((1u << bits) - 1)), bits);
        }
    }
}

bool PackedBitVector::UnpackQuaternions(Quaternionf* out) const
{
    if (m_Data.size() < uint64_t(m_NumItems) * 4)
        return false;
    BitReader reader(m_Data.data(), 0);
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        const uint32_t code = reader.Read(3);
        const int largest = int(code & 3);
        double sum = 0.0;
        Quaternionf value(0, 0, 0, 0);
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            const uint32_t bits = k == (largest + 1) % 4 ? 9 : 10;
            const double component = double(reader.Read(bits)) / (double((1u << bits) - 1) * 0.5) - 1.0;
            value[k] = float(component);
            sum += component * component;
        }
        // Quantisation can push the sum of squares slightly past 1; the clamp keeps the root from
        // becoming NaN.
        const double rest = std::sqrt(std::max(0.0, 1.0 - sum));
        value[largest] = float((code & 4) != 0 ? -rest : rest);
        out[q] = value;
    }
    return true;
}
