#pragma once
// The fast read pass: takes every member's bytes in member order, trusting that the stored layout is the
// running one. Counts read from the data are checked against the bytes that remain before anything is
// resized; a count that cannot fit fails the reader (its corruption message) and leaves the container empty.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TransferBase.h"

// The least number of bytes one stored value of T takes (0 when nothing is known).
template <class T> constexpr size_t MinimumSerializedSize()
{
    if constexpr (SerializeTraits<T>::kIsBasicType)
        return sizeof(T);
    else
        return 0;
}

class FastBinaryRead : public TransferBase
{
public:
    explicit FastBinaryRead(TransferInstructionFlags flags = kNoTransferInstructionFlags,
                            MemLabelId label = kMemSerialization)
        : TransferBase(flags), m_Label(label)
    {
    }

    CachedReader& GetCachedReader() { return m_Cache; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    void SetMemoryLabel(MemLabelId label) { m_Label = label; }
    bool IsReading() const { return true; }

    template <class T> void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T> void TransferBasicData(T& data) { m_Cache.Read(data); }
    void Align() { m_Cache.Align(); }
    void ReadDirect(void* data, size_t size) { m_Cache.Read(data, size); }

    template <class C> void TransferSTLStyleArray(C& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef SerializeContainer<C> Access;
        typedef typename Access::Element Element;
        int32_t count = 0;
        m_Cache.Read(count);
        if (!CheckCount(count, MinimumSerializedSize<Element>()))
        {
            Access::Resize(data, 0);
            return;
        }
        Access::Resize(data, (size_t)count);
        if constexpr (SerializeTraits<Element>::kIsBasicType)
        {
            if (count > 0)
                m_Cache.ReadValues(Access::Data(data), (size_t)count);
        }
        else
        {
            for (Element& element : data)
                SerializeTraits<Element>::Transfer(element, *this);
        }
    }
    template <class M> void TransferSTLStyleMap(M& data, TransferMetaFlags = kNoTransferFlags)
    {
        int32_t count = 0;
        m_Cache.Read(count);
        data.clear();
        if (!CheckCount(count, 0))
            return;
        for (int32_t i = 0; i < count && !m_Cache.HasReadOutOfBounds(); ++i)
        {
            std::pair<typename M::key_type, typename M::mapped_type> pair;
            SerializeTraits<decltype(pair)>::Transfer(pair, *this);
            data.insert(std::move(pair));
        }
    }

    void TransferPPtr(InstanceID& instanceID)
    {
        LocalSerializedObjectIdentifier identifier;
        m_Cache.Read(identifier.localSerializedFileIndex);
        m_Cache.Read(identifier.localIdentifierInFile);
        if (NeedsInstanceIDRemapping())
            instanceID = LocalSerializedObjectIdentifierToInstanceID(identifier, m_Flags);
        else
            instanceID = identifier.localSerializedFileIndex;
    }

    void TransferTypeless(uint32_t& byteSize, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        m_Cache.Read(byteSize);
        if (!m_Cache.CheckRemaining(byteSize))
            byteSize = 0;
    }
    // Reads the bytes into data, or skips them when data is null; then aligns.
    void TransferTypelessData(uint32_t byteSize, void* data)
    {
        if (byteSize > 0)
        {
            if (data != nullptr)
                m_Cache.Read(data, byteSize);
            else
                m_Cache.Skip(byteSize);
        }
        m_Cache.Align();
    }

    // Whether count stored elements of at least elementSize bytes each can lie in what remains: false (the
    // corruption message logged, the reader failed) when not.
    bool CheckCount(int32_t count, size_t elementSize)
    {
        if (count < 0)
            return m_Cache.CheckRemaining(SIZE_MAX);
        return m_Cache.CheckRemaining((size_t)count * (elementSize > 0 ? elementSize : 1));
    }

private:
    MemLabelId m_Label;
    CachedReader m_Cache;
};
