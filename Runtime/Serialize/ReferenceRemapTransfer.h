#pragma once
// The reference-remapping pass: visits only object references, in member order, and passes each instance
// ID through a functor together with the effective meta flags of the member (its own OR-ed with those of
// its enclosing members); with write-back the answer replaces the reference.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class GenerateIDFunctor
{
public:
    virtual InstanceID GenerateInstanceID(InstanceID instanceID, TransferMetaFlags metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};

// Answers the mapped ID from a table sorted by source ID, or the ID itself when absent.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    typedef std::pair<InstanceID, InstanceID> Entry;
    explicit RemapFunctorTempRemapTable(const dynamic_array<Entry>& sortedTable) : m_Table(sortedTable) {}
    InstanceID GenerateInstanceID(InstanceID instanceID, TransferMetaFlags metaFlags) override;

private:
    const dynamic_array<Entry>& m_Table;
};

// Effective meta flags of the members being visited: each push ORs its flags with the top.
class TransferMetaFlagStack
{
public:
    TransferMetaFlagStack() : m_Stack(kMemSerialization)
    {
        m_Stack.reserve(4);
        m_Stack.push_back(0);
    }
    void Push(TransferMetaFlags flags) { m_Stack.push_back(flags | m_Stack.back()); }
    void Pop() { m_Stack.pop_back(); }
    TransferMetaFlags GetCurrent() const { return m_Stack.back(); }

private:
    dynamic_array<TransferMetaFlags> m_Stack;
};

class ReferenceRemapTransfer : public TransferBase
{
public:
    ReferenceRemapTransfer(TransferInstructionFlags flags, GenerateIDFunctor& functor, bool writeBack);

    bool IsRemapPPtrTransfer() const { return true; }
    bool IsWritingBack() const { return m_WriteBack; }
    TransferMetaFlags GetCurrentMetaFlags() const { return m_CurrentMetaFlags; }
    void PushMetaFlag(TransferMetaFlags flags)
    {
        m_MetaFlagStack.Push(flags);
        m_CurrentMetaFlags = m_MetaFlagStack.GetCurrent();
    }
    void PopMetaFlag()
    {
        m_MetaFlagStack.Pop();
        m_CurrentMetaFlags = m_MetaFlagStack.GetCurrent();
    }

    template <class T> void Transfer(T& data, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        if constexpr (SerializeTraits<T>::kMightContainPPtr)
        {
            if (metaFlags != kNoTransferFlags)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != kNoTransferFlags)
                PopMetaFlag();
        }
        else
            (void)data;
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    template <class T> void TransferBasicData(T&) {}
    void Align() {}

    template <class C> void TransferSTLStyleArray(C& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef typename SerializeContainer<C>::Element Element;
        if constexpr (SerializeTraits<Element>::kMightContainPPtr)
            for (Element& element : data)
                SerializeTraits<Element>::Transfer(element, *this);
        else
            (void)data;
    }
    template <class M> void TransferSTLStyleMap(M& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef typename M::mapped_type Value;
        // Keys are constant inside the map: only the values are remapped.
        if constexpr (SerializeTraits<Value>::kMightContainPPtr)
            for (auto& entry : data)
                SerializeTraits<Value>::Transfer(entry.second, *this);
        else
            (void)data;
    }

    void TransferPPtr(InstanceID& instanceID)
    {
        const InstanceID answer = m_Functor.GenerateInstanceID(instanceID, m_CurrentMetaFlags);
        if (m_WriteBack)
            instanceID = answer;
    }

    void TransferTypeless(uint32_t&, const char*, TransferMetaFlags = kNoTransferFlags) {}
    void TransferTypelessData(uint32_t, const void*) {}

private:
    GenerateIDFunctor& m_Functor;
    TransferMetaFlagStack m_MetaFlagStack;
    TransferMetaFlags m_CurrentMetaFlags;
    bool m_WriteBack;
};
