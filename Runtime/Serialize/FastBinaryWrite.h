#pragma once
// The fast write pass: every member's bytes in member order, no tags, no byte swapping; strings and
// containers as a 32-bit count then the elements; Align pads with zeros to a multiple of 4.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TransferBase.h"

class FastBinaryWrite : public TransferBase
{
public:
    explicit FastBinaryWrite(TransferInstructionFlags flags = kNoTransferInstructionFlags, int targetPlatform = -2)
        : TransferBase(flags), m_TargetPlatform(targetPlatform)
    {
    }

    // The pass writes to this cursor; the caller binds it with InitWrite and finishes it.
    CachedWriter& GetCachedWriter() { return m_Cache; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    bool IsWriting() const { return true; }

    template <class T> void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T> void TransferBasicData(T& data) { m_Cache.Write(data); }
    void Align() { m_Cache.Align(); }

    template <class C> void TransferSTLStyleArray(C& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef SerializeContainer<C> Access;
        typedef typename Access::Element Element;
        const int32_t count = (int32_t)Access::Size(data);
        m_Cache.Write(count);
        if constexpr (SerializeTraits<Element>::kIsBasicType)
        {
            if (count > 0)
                m_Cache.Write(Access::Data(data), sizeof(Element) * (size_t)count);
        }
        else
        {
            for (Element& element : data)
                SerializeTraits<Element>::Transfer(element, *this);
        }
    }
    template <class M> void TransferSTLStyleMap(M& data, TransferMetaFlags = kNoTransferFlags)
    {
        const int32_t count = (int32_t)data.size();
        m_Cache.Write(count);
        for (auto& entry : data)
        {
            std::pair<typename M::key_type, typename M::mapped_type> pair(entry.first, entry.second);
            SerializeTraits<decltype(pair)>::Transfer(pair, *this);
        }
    }

    void TransferPPtr(InstanceID& instanceID)
    {
        LocalSerializedObjectIdentifier identifier;
        if (NeedsInstanceIDRemapping())
            InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
        else
            identifier.localSerializedFileIndex = instanceID;
        m_Cache.Write(identifier.localSerializedFileIndex);
        m_Cache.Write(identifier.localIdentifierInFile);
    }

    // Typeless data: a 32-bit byte count, the bytes, padding to 4.
    void TransferTypeless(uint32_t& byteSize, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        m_Cache.Write(byteSize);
    }
    void TransferTypelessData(uint32_t byteSize, const void* data)
    {
        if (byteSize > 0)
            m_Cache.Write(data, byteSize);
        m_Cache.Align();
    }

private:
    int m_TargetPlatform;
    CachedWriter m_Cache;
};
