#pragma once
// Values packed back to back into one little-endian bit stream: bit k of the stream is bit (k mod 8) of byte
// k / 8, each value least significant bit first. Three forms: floats quantised over their range (bit size 0
// to 24), unsigned integers (0 to 32 bits) and unit quaternions (32 bits each: the largest component's
// index and sign in 3 bits, the other three in 9, 10 and 10 bits). Compressed meshes and compressed
// rotation curves store their data this way.
//
// The unpacking operations check the stored bytes against the item count and bit size first, and refuse
// (false) data that is too short or ranges past the items.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class PackedBitVector
{
public:
    enum Form : uint8_t
    {
        kFloats = 0,
        kIntegers = 1,
        kQuaternions = 2,
    };

    explicit PackedBitVector(Form form = kFloats) : m_Form(form) {}

    // chunkCount chunks of itemsPerChunk consecutive floats, chunk i starting chunkStride * i bytes after the
    // first. With adjustBitSize the bit size grows by ceil(log2(range)) for ranges above 1.
    void PackFloats(const float* values, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize,
                    bool adjustBitSize);
    // chunkCount chunks (all of them for -1) of itemsPerChunk floats from value startItem on.
    bool UnpackFloats(float* out, int itemsPerChunk, int chunkStride, int startItem = 0, int chunkCount = -1) const;
    void PackInts(const uint32_t* values, size_t count);
    void PackInts(const uint16_t* values, size_t count);
    bool UnpackInts(uint32_t* out) const;
    bool UnpackInts(uint16_t* out) const;
    void PackQuaternions(const Quaternionf* values, size_t count);
    bool UnpackQuaternions(Quaternionf* out) const;

    // Whether the bytes cover the items and the bit size is one the form can have.
    bool IsValid() const;
    // Whether items [first, first + count) exist and the bytes cover them.
    bool CoversItems(uint64_t first, uint64_t count) const;
    void Clear();

    uint32_t GetItemCount() const { return m_NumItems; }
    float GetRange() const { return m_Range; }
    float GetStart() const { return m_Start; }
    uint8_t GetBitSize() const { return m_BitSize; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    Form GetForm() const { return m_Form; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        if (m_Form == kFloats)
        {
            transfer.Transfer(m_Range, "m_Range");
            transfer.Transfer(m_Start, "m_Start");
        }
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        if (m_Form != kQuaternions)
        {
            transfer.Transfer(m_BitSize, "m_BitSize");
            transfer.Align();
        }
    }

    // Fields as stored (for readers of other layouts and for tests).
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data{kMemDynamicArray};

private:
    Form m_Form;
};
