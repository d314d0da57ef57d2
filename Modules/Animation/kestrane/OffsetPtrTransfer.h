#pragma once
// How kestrane data blocks meet the transfer passes. One transfer function per record drives them all:
//   - an OffsetPtr member is stored as "OffsetPtr" with the single child "data", the target; the reading
//     passes and the fast write first take a default target from the transfer's allocator when the pointer
//     is null (the stream form always holds the target), the type-tree pass describes a default temporary;
//   - an array (count + OffsetPtr) is stored as "vector"; a reader checks the stored count against the bytes
//     that remain before it allocates, and always takes new storage;
//   - a fixed array is stored as "staticvector": written at its capacity, read up to it;
//   - the image passes (BlobSize, BlobWriter) see the members where they lie in memory, so that an image is
//     the record's own layout and can be read in place once copied;
//   - the remapping pass has nothing to visit: the blocks hold no object references.

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtr.h"
#include "Runtime/Serialize/BlobWriter.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <type_traits>

class FastBinaryRead;
class FastBinaryWrite;
class SafeBinaryRead;
class TypeTreeBuilder;
class ReferenceRemapTransfer;

namespace kestrane
{
template <class TransferFunction>
constexpr bool kIsReadingPass =
    std::is_same_v<TransferFunction, FastBinaryRead> || std::is_same_v<TransferFunction, SafeBinaryRead>;

// The least number of bytes one stored element takes, for the count checks: a value element states it
// (kStoredSize), a record reached through a pointer counts as one byte.
template <class T> constexpr size_t StoredElementSize()
{
    if constexpr (SerializeTraits<T>::kIsBasicType)
        return sizeof(T);
    else if constexpr (requires { T::kStoredSize; })
        return T::kStoredSize;
    else
        return 1;
}

template <class T, class TransferFunction> void TransferElement(T& element, TransferFunction& transfer)
{
    transfer.Transfer(element, "data");
}

// Reads count stored elements into nothing, so that the fast reader stays in step after a failed allocation.
template <class T, class TransferFunction> void SkipStoredElements(TransferFunction& transfer, int32_t count)
{
    if constexpr (SerializeTraits<T>::kIsBasicType)
        transfer.GetCachedReader().Skip(sizeof(T) * (size_t)count);
    else
    {
        T dropped;
        for (int32_t i = 0; i < count && !transfer.GetCachedReader().HasReadOutOfBounds(); ++i)
            TransferElement(dropped, transfer);
    }
}

template <class TransferFunction> RuntimeBaseAllocator* ReadingAllocator(TransferFunction& transfer)
{
    RuntimeBaseAllocator* allocator = transfer.GetTransferAllocator();
    AssertMsg(allocator != nullptr, "A kestrane data block is transferred without an allocator");
    return allocator;
}

// The target of an OffsetPtr member, in every pass.
template <class T, class TransferFunction> void TransferOffsetPtr(OffsetPtr<T>& pointer, TransferFunction& transfer)
{
    static_assert(!std::is_arithmetic_v<T>, "a single value is stored as a one-element array");
    if constexpr (std::is_same_v<TransferFunction, BlobSize>)
        transfer.AddOffsetPtr();
    else if constexpr (std::is_same_v<TransferFunction, BlobWriter>)
    {
        T* target = pointer.Get();
        BlobOffsetPtrRecord record;
        transfer.WriteOffsetPtr(target != nullptr, &record, alignof(T));
        if (target != nullptr)
        {
            transfer.Transfer(*target, "data");
            transfer.ReduceCopy(record, alignof(T));
        }
    }
    else if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        (void)pointer;
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
    {
        if (T* target = pointer.Get())
            transfer.Transfer(*target, "data");
        else
        {
            T temporary;
            transfer.Transfer(temporary, "data");
        }
    }
    else
    {
        if (pointer.IsNull())
        {
            RuntimeBaseAllocator* allocator = ReadingAllocator(transfer);
            if (T* target = allocator != nullptr ? CreateRecord<T>(*allocator) : nullptr)
                pointer = target;
        }
        if (T* target = pointer.Get())
            transfer.Transfer(*target, "data");
        else
        {
            // No room for the target: the stream still goes through a default one.
            T temporary;
            transfer.Transfer(temporary, "data");
        }
    }
}

// An array's count and pointer, presented to the stream passes as one "vector" member.
template <class T> struct OffsetPtrArrayRef
{
    typedef T value_type;
    uint32_t& count;
    OffsetPtr<T>& data;
    TransferMetaFlags arrayFlags;

    size_t size() const { return data.IsNull() ? 0 : count; }
    T* begin() const { return data.Get(); }
    T* end() const { return data.Get() + size(); }
};

// A fixed array: written at its capacity, read up to it; storedCount, when given, receives the count a reader
// found.
template <class T> struct StaticArrayRef
{
    typedef T value_type;
    T* elements;
    uint32_t capacity;
    int32_t* storedCount;

    size_t size() const { return capacity; }
    T* begin() const { return elements; }
    T* end() const { return elements + capacity; }
};

// The readers take an array's stored count, check it against what remains, then take new storage. The
// tolerant reader finds each element by its place in the stored tree; the fast reader reads them in turn.
template <class TransferFunction, class T> void ReadArray(TransferFunction& transfer, OffsetPtrArrayRef<T>& array)
{
    int32_t stored = 0;
    if constexpr (std::is_same_v<TransferFunction, FastBinaryRead>)
    {
        transfer.TransferBasicData(stored);
        if (stored != 0 && !transfer.CheckCount(stored, StoredElementSize<T>()))
            stored = 0;
    }
    else
    {
        if (!transfer.BeginArrayTransfer("Array", "Array", stored))
            return;
        if (stored != 0 && !transfer.CheckElementCount(stored))
            stored = 0;
    }
    array.count = 0;
    array.data = nullptr;
    RuntimeBaseAllocator* allocator = stored > 0 ? ReadingAllocator(transfer) : nullptr;
    T* elements = allocator != nullptr ? AllocateArray<T>(*allocator, (uint32_t)stored) : nullptr;
    if (elements != nullptr)
    {
        array.data = elements;
        array.count = (uint32_t)stored;
        if constexpr (std::is_same_v<TransferFunction, FastBinaryRead> && SerializeTraits<T>::kIsBasicType)
            transfer.GetCachedReader().ReadValues(elements, (size_t)stored);
        else
            for (int32_t i = 0; i < stored; ++i)
                TransferElement(elements[i], transfer);
    }
    if constexpr (std::is_same_v<TransferFunction, FastBinaryRead>)
    {
        if (elements == nullptr && stored > 0)
            SkipStoredElements<T>(transfer, stored);
    }
    else
        transfer.EndArrayTransfer();
}

template <class TransferFunction, class T> void ReadStaticArray(TransferFunction& transfer, StaticArrayRef<T>& array)
{
    int32_t stored = 0;
    bool fits;
    if constexpr (std::is_same_v<TransferFunction, FastBinaryRead>)
    {
        transfer.TransferBasicData(stored);
        fits = transfer.CheckCount(stored, StoredElementSize<T>());
    }
    else
    {
        if (!transfer.BeginArrayTransfer("Array", "Array", stored))
            return;
        fits = transfer.CheckElementCount(stored);
    }
    if (array.storedCount != nullptr)
        *array.storedCount = stored;
    const int32_t taken = fits ? std::min<int32_t>(stored, (int32_t)array.capacity) : 0;
    for (int32_t i = 0; i < taken; ++i)
        TransferElement(array.elements[i], transfer);
    if constexpr (std::is_same_v<TransferFunction, FastBinaryRead>)
    {
        // Elements past the capacity are passed over, so that what follows is read from its place.
        if (fits)
            SkipStoredElements<T>(transfer, stored - taken);
    }
    else
        transfer.EndArrayTransfer();
}

// An array's elements as one block of the image, each element at its place in it; what the elements point
// to follows the block.
template <class T> void WriteArrayBlock(BlobWriter& writer, uint32_t count, OffsetPtr<T>& data)
{
    T* elements = count > 0 ? data.Get() : nullptr;
    BlobOffsetPtrRecord record;
    writer.WriteOffsetPtr(elements != nullptr, &record, alignof(T));
    if (elements == nullptr)
        return;
    size_t stride = sizeof(T);
    if constexpr (!std::is_arithmetic_v<T>)
        stride = writer.BlockSize(elements[0]);
    AssertMsg(stride == sizeof(T), "A kestrane record's transfer does not follow its layout");
    writer.Push(stride * count, std::min<size_t>(alignof(T), 16));
    for (uint32_t i = 0; i < count; ++i)
    {
        writer.Seek(i * stride);
        if constexpr (std::is_arithmetic_v<T>)
            writer.TransferBasicData(elements[i]);
        else
            SerializeTraits<T>::Transfer(elements[i], writer);
    }
    writer.Pop();
    writer.ReduceCopy(record, alignof(T));
}

// An array member: its count, then its pointer.
template <class TransferFunction, class T>
void TransferArray(TransferFunction& transfer, const char* name, uint32_t& count, OffsetPtr<T>& data,
                   TransferMetaFlags arrayFlags = kNoTransferFlags)
{
    if constexpr (std::is_same_v<TransferFunction, BlobSize>)
    {
        transfer.Transfer(count);
        transfer.AddOffsetPtr();
    }
    else if constexpr (std::is_same_v<TransferFunction, BlobWriter>)
    {
        transfer.Transfer(count);
        WriteArrayBlock(transfer, count, data);
    }
    else if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        (void)transfer;
    else
    {
        OffsetPtrArrayRef<T> array{count, data, arrayFlags};
        transfer.Transfer(array, name);
    }
}

// The second of two arrays that share one count: in memory the count stands once, before the first pointer.
template <class TransferFunction, class T>
void TransferArraySharingCount(TransferFunction& transfer, const char* name, uint32_t& count, OffsetPtr<T>& data)
{
    if constexpr (std::is_same_v<TransferFunction, BlobSize>)
        transfer.AddOffsetPtr();
    else if constexpr (std::is_same_v<TransferFunction, BlobWriter>)
        WriteArrayBlock(transfer, count, data);
    else
        TransferArray(transfer, name, count, data);
}

template <class TransferFunction, class T, size_t N>
void TransferStaticArray(TransferFunction& transfer, const char* name, T (&elements)[N], int32_t* storedCount = nullptr)
{
    if constexpr (std::is_same_v<TransferFunction, BlobSize> || std::is_same_v<TransferFunction, BlobWriter>)
    {
        for (T& element : elements)
            transfer.Transfer(element);
    }
    else if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        (void)transfer;
    else
    {
        StaticArrayRef<T> array{elements, (uint32_t)N, storedCount};
        transfer.Transfer(array, name);
    }
}

// A record's image: the record at offset 0, everything it reaches after it, all references relative.
template <class T> void WriteBlobImage(T& record, dynamic_array<uint8_t>& image, bool wideOffsets = true)
{
    image.clear();
    BlobWriter writer(image, 0, wideOffsets ? -2 : 0);
    writer.Transfer(record, "Base");
}

// The image copied into a block of the allocator (alignment 16), where it is valid as it stands.
template <class T> T* CopyBlobImage(const dynamic_array<uint8_t>& image, RuntimeBaseAllocator& allocator)
{
    if (image.empty())
        return nullptr;
    void* block = allocator.Allocate(image.size(), 16);
    if (block != nullptr)
        std::memcpy(block, image.data(), image.size());
    return static_cast<T*>(block);
}
} // namespace kestrane

template <class T> struct SerializeTraits<kestrane::OffsetPtr<T>>
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction> static void Transfer(kestrane::OffsetPtr<T>& data, TransferFunction& transfer)
    {
        kestrane::TransferOffsetPtr(data, transfer);
    }
};

template <class T> struct SerializeContainer<kestrane::OffsetPtrArrayRef<T>>
{
    typedef T Element;
    static size_t Size(const kestrane::OffsetPtrArrayRef<T>& c) { return c.size(); }
    static T* Data(kestrane::OffsetPtrArrayRef<T>& c) { return c.begin(); }
};

template <class T> struct SerializeTraits<kestrane::OffsetPtrArrayRef<T>>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    static void Transfer(kestrane::OffsetPtrArrayRef<T>& data, TransferFunction& transfer)
    {
        if constexpr (kestrane::kIsReadingPass<TransferFunction>)
            kestrane::ReadArray(transfer, data);
        else
            transfer.TransferSTLStyleArray(data, data.arrayFlags);
    }
};

template <class T> struct SerializeContainer<kestrane::StaticArrayRef<T>>
{
    typedef T Element;
    static size_t Size(const kestrane::StaticArrayRef<T>& c) { return c.size(); }
    static T* Data(kestrane::StaticArrayRef<T>& c) { return c.begin(); }
};

template <class T> struct SerializeTraits<kestrane::StaticArrayRef<T>>
{
    static const char* GetTypeString() { return "staticvector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    static void Transfer(kestrane::StaticArrayRef<T>& data, TransferFunction& transfer)
    {
        if constexpr (kestrane::kIsReadingPass<TransferFunction>)
            kestrane::ReadStaticArray(transfer, data);
        else
            transfer.TransferSTLStyleArray(data);
    }
};

// A record's transfer function, instantiated for every pass in the record's own .cpp (which includes
// Runtime/Serialize/SerializeTransfer.h).
#define KESTRANE_INSTANTIATE_TRANSFER(Type)                                                                            \
    template void Type::Transfer(FastBinaryWrite&);                                                                    \
    template void Type::Transfer(FastBinaryRead&);                                                                     \
    template void Type::Transfer(ReferenceRemapTransfer&);                                                             \
    template void Type::Transfer(TypeTreeBuilder&);                                                                    \
    template void Type::Transfer(SafeBinaryRead&);                                                                     \
    template void Type::Transfer(BlobSize&);                                                                           \
    template void Type::Transfer(BlobWriter&);
