/*
 * Runs an object's transfer functions without moving data and records each member they present as
 * a TypeTree node. BeginTransfer opens a node and makes it current; the matching EndTransfer folds
 * its size and alignment flag into the parent and makes that current again. m_Current and the
 * m_OpenNodes stack hold the path to the open node. The tree handed in must already have its root
 * entry, since the first BeginTransfer fills node 0 instead of adding one.
 */
#include "Runtime/Serialize/TypeTreeBuilder.h"

TypeTreeBuilder::TypeTreeBuilder(TypeTree& tree, TransferInstructionFlags flags)
    : TransferBase(flags), m_Tree(tree), m_Current(-1), m_OpenNodes(kMemTypeTree), m_ObjectStart(nullptr),
      m_ObjectSize(0), m_ScriptStart(nullptr), m_ScriptSize(0), m_NodeCounter(0)
{
}

void TypeTreeBuilder::BeginTransfer(const char* name, const char* typeName, const void* address,
                                    TransferMetaFlags metaFlags)
{
    int node;
    if (m_Current < 0)
    {
        node = 0;
        m_Tree.Nodes()[0].m_MetaFlag = metaFlags;
    }
    else
    {
        const TransferMetaFlags inherited = m_Tree.Nodes()[m_Current].m_MetaFlag;
        node = m_Tree.AddChild(m_Current);
        // A child takes over its parent's flags except MetaChildAligned, which an earlier sibling
        // may have caused and which says nothing about the new node.
        m_Tree.Nodes()[node].m_MetaFlag = (metaFlags | inherited) & ~(TransferMetaFlags)MetaChildAligned;
    }
    uint32_t typeOffset = 0;
    uint32_t nameOffset = 0;
    m_Tree.InternString(typeOffset, typeName);
    m_Tree.InternString(nameOffset, name);
    // The reference is taken only after AddChild, which can move the node array as it grows.
    TypeTreeEntry& stored = m_Tree.Nodes()[node];
    stored.m_Type = typeOffset;
    stored.m_Name = nameOffset;
    stored.m_ByteSize = 0;
    if ((stored.m_MetaFlag & MetaUnnumbered) != 0 && (m_Flags & TransferNoIndexForMarked) != 0)
        stored.m_Index = -1;
    else
        stored.m_Index = m_NodeCounter++;

    const char* at = static_cast<const char*>(address);
    // A member 24 bytes into the object records 24, one 24 bytes into the script data 0x80000018.
    // Locals such as an array's count lie in neither range and record nothing.
    if (at != nullptr && m_ObjectStart != nullptr && at >= m_ObjectStart && at < m_ObjectStart + m_ObjectSize)
        m_Tree.SetByteOffset(node, (uint32_t)(at - m_ObjectStart));
    else if (at != nullptr && m_ScriptStart != nullptr && at >= m_ScriptStart && at < m_ScriptStart + m_ScriptSize)
        m_Tree.SetByteOffset(node, (uint32_t)(at - m_ScriptStart) | 0x80000000u);
    if (m_Current >= 0)
        m_OpenNodes.push_back(m_Current);
    m_Current = node;
}

void TypeTreeBuilder::EndTransfer()
{
    const TypeTreeEntry child = m_Tree.Nodes()[m_Current];
    if (m_OpenNodes.empty())
    {
        // The root closed: the tree is complete.
        m_Current = 0;
        return;
    }
    m_Current = m_OpenNodes.back();
    m_OpenNodes.pop_back();
    TypeTreeEntry& father = m_Tree.Nodes()[m_Current];
    if (child.m_ByteSize == -1 || father.m_ByteSize == -1)
        father.m_ByteSize = -1;
    else
        father.m_ByteSize += child.m_ByteSize;
    if (child.m_MetaFlag & MetaChildAligned)
        father.m_MetaFlag |= MetaChildAligned;
}

void TypeTreeBuilder::BeginArrayTransfer(const char* name, const char* typeName, int32_t& count,
                                         TransferMetaFlags metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    GetActiveNode().m_IsArray |= kTypeTreeNodeIsArray;
    BeginTransfer("size", "int", &count, kNoTransferFlags);
    GetActiveNode().m_ByteSize = 4;
    EndTransfer();
}

void TypeTreeBuilder::EndArrayTransfer()
{
    // Replaces the sum of the count and the one described element, for TypelessData 4 + 1 = 5;
    // each enclosing node then becomes -1 as it closes.
    GetActiveNode().m_ByteSize = -1;
    EndTransfer();
}

void TypeTreeBuilder::SetVersion(int version)
{
    GetActiveNode().m_Version = (uint16_t)version;
}

void TypeTreeBuilder::Align()
{
    const TypeTreeIterator current(&m_Tree, &m_Tree.GetData(), (size_t)m_Current);
    const TypeTreeIterator first = current.Children();
    // The flag goes on a node already described, so Align has to follow the member it applies to.
    if (first.IsNull())
        return;
    m_Tree.Nodes()[first.Last().GetIndex()].m_MetaFlag |= MetaAlignAfter;
    GetActiveNode().m_MetaFlag |= MetaChildAligned;
}

void TypeTreeBuilder::TransferTypeless(uint32_t&, const char* name, TransferMetaFlags metaFlags)
{
    int32_t count = 0;
    BeginArrayTransfer(name, "TypelessData", count, metaFlags);
    BeginTransfer("data", "UInt8", nullptr, kNoTransferFlags);
    GetActiveNode().m_ByteSize = 1;
    EndTransfer();
    EndArrayTransfer();
    // Called once the array is closed, so the flag lands among the enclosing node's children and
    // not inside the array.
    Align();
}

void GenerateTypeTree(Object& object, TypeTree& tree, TransferInstructionFlags flags, const void* scriptData,
                      size_t scriptDataSize)
{
    TypeTreeBuilder builder(tree, flags);
    builder.SetObjectRange(&object, (size_t)object.GetType()->size);
    if (scriptData != nullptr)
        builder.SetScriptDataRange(scriptData, scriptDataSize);
    builder.BeginTransfer("Base", object.GetClassName(), nullptr, kNoTransferFlags);
    object.TransferTypeTree(builder);
    builder.EndTransfer();
}
