#pragma once
// The type-tree pass: every member presentation opens a node under the current one (names interned,
// index numbered in pre-order, byte offset recorded when the member lies inside the described object),
// scalar leaves set their size, closing a node adds its size to the parent's (-1 when either is
// variable) and lifts MetaChildAligned. Arrays describe exactly one default element.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class TypeTreeBuilder : public TransferBase
{
public:
    TypeTreeBuilder(TypeTree& tree, TransferInstructionFlags flags);

    // The native object being described, for byte offsets; and the script instance's field data.
    void SetObjectRange(const void* start, size_t size)
    {
        m_ObjectStart = static_cast<const char*>(start);
        m_ObjectSize = size;
    }
    void SetScriptDataRange(const void* start, size_t size)
    {
        m_ScriptStart = static_cast<const char*>(start);
        m_ScriptSize = size;
    }
    bool IsBuildingTypeTree() const { return true; }

    void BeginTransfer(const char* name, const char* typeName, const void* address, TransferMetaFlags metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, int32_t& count, TransferMetaFlags metaFlags);
    void EndArrayTransfer();
    void SetVersion(int version);
    void AddMetaFlag(TransferMetaFlags flags) { GetActiveNode().m_MetaFlag |= flags; }
    void Align();
    // The node being described.
    TypeTreeEntry& GetActiveNode() { return m_Tree.Nodes()[m_Current]; }

    template <class T> void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName,
                                TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        BeginTransfer(name, typeName, &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }
    template <class T> void TransferBasicData(T&) { GetActiveNode().m_ByteSize = (int32_t)sizeof(T); }

    template <class C> void TransferSTLStyleArray(C&, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename SerializeContainer<C>::Element Element;
        int32_t count = 0;
        BeginArrayTransfer("Array", "Array", count, metaFlags);
        Element element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }
    template <class M> void TransferSTLStyleMap(M&, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        int32_t count = 0;
        BeginArrayTransfer("Array", "Array", count, metaFlags);
        std::pair<typename M::key_type, typename M::mapped_type> element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }

    void TransferPPtr(InstanceID&)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        Transfer(fileID, "m_FileID", MetaReferenceMember | MetaHideInEditor);
        Transfer(pathID, "m_PathID", MetaReferenceMember | MetaHideInEditor);
    }

    void TransferTypeless(uint32_t& byteSize, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t, const void*) {}

private:
    TypeTree& m_Tree;
    int m_Current;                  // -1 before the root is opened
    dynamic_array<int> m_OpenNodes; // the open nodes above the current one
    const char* m_ObjectStart;
    size_t m_ObjectSize;
    const char* m_ScriptStart;
    size_t m_ScriptSize;
    int32_t m_NodeCounter;
};

// The tree of an object: the root member "Base" typed with the class name, then its transfer function. With
// script data given, the offsets of the script instance's fields are recorded too (marked with bit 31).
void GenerateTypeTree(Object& object, TypeTree& tree, TransferInstructionFlags flags, const void* scriptData = nullptr,
                      size_t scriptDataSize = 0);
