#pragma once
// The size pass of the relocatable blocks that BlobWriter builds: walks a structure's transfer function and
// adds up the bytes the structure itself takes, members placed as in memory (each at a multiple of its own
// alignment, a nested structure rounded to its alignment before and after), offset pointers as 8-byte slots
// whatever the offset width. What offset pointers point to is not counted.

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

#include <cstddef>
#include <type_traits>

class BlobSize : public TransferBase
{
public:
    explicit BlobSize(bool wideOffsets = true) : m_WideOffsets(wideOffsets) {}

    bool HasWideOffsets() const { return m_WideOffsets; }
    size_t GetOffsetSize() const { return m_WideOffsets ? 8 : 4; }
    size_t GetSize() const { return m_Size; }

    // The bytes data itself takes, from offset 0.
    template <class T> static size_t Measure(T& data, bool wideOffsets = true)
    {
        BlobSize size(wideOffsets);
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            size.Transfer(data);
        else
            SerializeTraits<T>::Transfer(data, size);
        return size.GetSize();
    }

    template <class T> void Transfer(T& data, const char* = nullptr, TransferMetaFlags = kNoTransferFlags)
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            Add(sizeof(T), alignof(T));
        else
        {
            AlignTo(alignof(T));
            SerializeTraits<T>::Transfer(data, *this);
            AlignTo(alignof(T));
        }
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags flags = kNoTransferFlags)
    {
        Transfer(data, name, flags);
    }
    template <class T> void TransferBasicData(T&) { Add(sizeof(T), alignof(T)); }
    // An offset pointer member: an 8-byte slot.
    void AddOffsetPtr()
    {
        AlignTo(8);
        m_Size += GetOffsetSize();
        AlignTo(8);
    }
    void Align() {}
    void AddMetaFlag(TransferMetaFlags) {}
    void SetVersion(int) {}

private:
    void AlignTo(size_t alignment) { m_Size = (m_Size + alignment - 1) / alignment * alignment; }
    void Add(size_t size, size_t alignment)
    {
        AlignTo(alignment);
        m_Size += size;
    }

    size_t m_Size = 0;
    bool m_WideOffsets;
};
