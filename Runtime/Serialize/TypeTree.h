#pragma once
// The serialized layout of one class: one node per field in transfer order (pre-order, structure encoded
// by depth alone), with names stored as offsets into the engine's common-string block (bit 31 set) or
// into the tree's own string buffer. Trees are built by the type-tree pass, read from serialized files,
// compared to choose the fast or the tolerant reader, and shared by reference count.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct TypeTreeEntry
{
    uint16_t m_Version;
    uint8_t m_Depth;
    uint8_t m_IsArray; // bit 0: array node; further bits belong to the managed-reference descriptions
    uint32_t m_Type;
    uint32_t m_Name;
    int32_t m_ByteSize; // -1 when variable
    int32_t m_Index;    // -1 when not counted
    uint32_t m_MetaFlag;
    uint64_t m_Extra;
};
static_assert(sizeof(TypeTreeEntry) == 32, "the flat blob's 32-byte node record");

enum : uint32_t
{
    kTypeTreeCommonStringBit = 0x80000000u,
    kTypeTreeNoByteOffset = 0xFFFFFFFFu,
};

// The shareable part of a tree.
class TypeTreeData
{
public:
    explicit TypeTreeData(MemLabelId label);

    dynamic_array<TypeTreeEntry> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<uint32_t> m_ByteOffsets;
    std::atomic<int> m_RefCount;
    MemLabelId m_Label;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the data under its label when the last reference goes.
    void Release();
    // The text of a stored offset; "" for an offset outside both buffers.
    const char* GetString(uint32_t offset) const;
};

class TypeTreeIterator;

class TypeTree
{
public:
    explicit TypeTree(MemLabelId label = kMemTypeTree, bool separateData = false);
    // Shares the data: its reference count goes up by one.
    explicit TypeTree(TypeTreeData* shared);
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);
    ~TypeTree();

    TypeTreeIterator Root() const;
    bool IsEmpty() const { return m_Data->m_Nodes.empty(); }
    size_t GetNodeCount() const { return m_Data->m_Nodes.size(); }

    // Appends a child of the parent at the end of the node array; callers add nodes in pre-order.
    int AddChild(int parentIndex);
    // Stores the offset of text in a node's m_Type or m_Name: the common block first, then the own buffer.
    void InternString(uint32_t& field, const char* text);
    void SetByteOffset(int nodeIndex, uint32_t offset);

    TypeTreeData& GetData() { return *m_Data; }
    const TypeTreeData& GetData() const { return *m_Data; }
    dynamic_array<TypeTreeEntry>& Nodes() { return m_Data->m_Nodes; }
    const dynamic_array<TypeTreeEntry>& Nodes() const { return m_Data->m_Nodes; }
    dynamic_array<char>& StringBuffer() { return m_Data->m_StringBuffer; }
    const dynamic_array<char>& StringBuffer() const { return m_Data->m_StringBuffer; }
    bool UsesInlineData() const { return m_Data == &m_Inline; }

private:
    void ReleaseShared();

    TypeTreeData* m_Data;
    TypeTreeData m_Inline;
};

// A node of a tree; an iterator without data is the end iterator.
class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_Tree(nullptr), m_Data(nullptr), m_Index(0) {}
    TypeTreeIterator(const TypeTree* tree, const TypeTreeData* data, size_t index)
        : m_Tree(tree), m_Data(data), m_Index(index)
    {
    }

    bool IsNull() const { return m_Data == nullptr; }
    const TypeTreeEntry& GetNode() const { return m_Data->m_Nodes[m_Index]; }
    size_t GetIndex() const { return m_Index; }
    const TypeTree* GetTree() const { return m_Tree; }
    const char* Type() const { return m_Data->GetString(GetNode().m_Type); }
    const char* Name() const { return m_Data->GetString(GetNode().m_Name); }
    uint32_t ByteOffset() const
    {
        return m_Index < m_Data->m_ByteOffsets.size() ? m_Data->m_ByteOffsets[m_Index] : kTypeTreeNoByteOffset;
    }
    bool IsArray() const { return (GetNode().m_IsArray & 1) != 0; }

    TypeTreeIterator Children() const
    {
        const size_t next = m_Index + 1;
        if (next < m_Data->m_Nodes.size() && m_Data->m_Nodes[next].m_Depth == GetNode().m_Depth + 1)
            return TypeTreeIterator(m_Tree, m_Data, next);
        return TypeTreeIterator();
    }
    TypeTreeIterator Next() const;
    TypeTreeIterator Parent() const;
    TypeTreeIterator Last() const;
    // Another node of the same tree, by its index.
    TypeTreeIterator AtIndex(size_t index) const { return TypeTreeIterator(m_Tree, m_Data, index); }

    bool operator==(const TypeTreeIterator& other) const
    {
        return m_Data == other.m_Data && (m_Data == nullptr || m_Index == other.m_Index);
    }
    bool operator!=(const TypeTreeIterator& other) const { return !(*this == other); }

private:
    const TypeTree* m_Tree;
    const TypeTreeData* m_Data;
    size_t m_Index;
};

// Byte size, version, type and field name equal, MetaAlignAfter on both or neither, children pairwise equal.
bool TypeTreesEqual(TypeTreeIterator a, TypeTreeIterator b);

// Children searched by field name, one "."-separated segment per level; the end iterator when absent.
TypeTreeIterator TypeTreeFindByPath(TypeTreeIterator node, const char* path);

// Reads one stored tree (flat form for format 10 and 12 and above, else recursive) into a tree holding
// only its root. The cursor is left behind the blob; false for a malformed blob.
bool ReadTypeTreeBlob(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swap);

inline bool IsFlatTypeTreeBlobVersion(int formatVersion)
{
    return formatVersion == 10 || formatVersion >= 12;
}
