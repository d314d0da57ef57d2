#include "Runtime/Serialize/TypeTree.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Containers/CommonStrings.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
void InitRoot(TypeTreeData& data)
{
    TypeTreeEntry root = {};
    root.m_Version = 1;
    root.m_ByteSize = -1;
    root.m_Index = -1;
    data.m_Nodes.push_back(root);
}
} // namespace

TypeTreeData::TypeTreeData(MemLabelId label)
    : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label), m_RefCount(1), m_Label(label)
{
    InitRoot(*this);
}

void TypeTreeData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const MemLabelId label = m_Label;
        ZORVA_DELETE(this, label);
    }
}

const char* TypeTreeData::GetString(uint32_t offset) const
{
    if (offset & kTypeTreeCommonStringBit)
    {
        const uint32_t common = offset & ~kTypeTreeCommonStringBit;
        return common < kCommonStringBufferSize ? kCommonStringBuffer + common : "";
    }
    return offset < m_StringBuffer.size() ? m_StringBuffer.data() + offset : "";
}

TypeTree::TypeTree(MemLabelId label, bool separateData) : m_Data(&m_Inline), m_Inline(label)
{
    if (separateData)
        m_Data = ZORVA_NEW(TypeTreeData, label)(label);
}

TypeTree::TypeTree(TypeTreeData* shared) : m_Data(shared), m_Inline(shared->m_Label)
{
    shared->Retain();
}

TypeTree::TypeTree(const TypeTree& other) : m_Data(&m_Inline), m_Inline(other.m_Data->m_Label)
{
    *this = other;
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    ReleaseShared();
    if (other.UsesInlineData())
    {
        m_Inline.m_Nodes = other.m_Inline.m_Nodes;
        m_Inline.m_StringBuffer = other.m_Inline.m_StringBuffer;
        m_Inline.m_ByteOffsets = other.m_Inline.m_ByteOffsets;
        m_Data = &m_Inline;
    }
    else
    {
        m_Data = other.m_Data;
        m_Data->Retain();
    }
    return *this;
}

TypeTree::~TypeTree()
{
    ReleaseShared();
}

void TypeTree::ReleaseShared()
{
    if (m_Data != &m_Inline)
        m_Data->Release();
    m_Data = &m_Inline;
}

TypeTreeIterator TypeTree::Root() const
{
    if (m_Data->m_Nodes.empty())
        return TypeTreeIterator();
    return TypeTreeIterator(this, m_Data, 0);
}

int TypeTree::AddChild(int parentIndex)
{
    TypeTreeEntry child = {};
    child.m_Version = 1;
    child.m_Depth = (uint8_t)(m_Data->m_Nodes[parentIndex].m_Depth + 1);
    child.m_ByteSize = -1;
    child.m_Index = -1;
    m_Data->m_Nodes.push_back(child);
    return (int)m_Data->m_Nodes.size() - 1;
}

void TypeTree::InternString(uint32_t& field, const char* text)
{
    if (const char* common = CommonStringTable::Get().Find(text))
    {
        field = (uint32_t)(common - kCommonStringBuffer) | kTypeTreeCommonStringBit;
        return;
    }
    dynamic_array<char>& buffer = m_Data->m_StringBuffer;
    const size_t length = strlen(text);
    for (size_t at = 0; at < buffer.size();)
    {
        const char* stored = buffer.data() + at;
        const size_t storedLength = strnlen(stored, buffer.size() - at);
        if (storedLength == length && memcmp(stored, text, length) == 0)
        {
            field = (uint32_t)at;
            return;
        }
        at += storedLength + 1;
    }
    const size_t at = buffer.size();
    field = (uint32_t)at;
    buffer.resize_uninitialized(at + length + 1);
    memcpy(buffer.data() + at, text, length + 1);
}

void TypeTree::SetByteOffset(int nodeIndex, uint32_t offset)
{
    dynamic_array<uint32_t>& offsets = m_Data->m_ByteOffsets;
    if (offsets.size() < (size_t)nodeIndex + 1)
        offsets.resize_initialized((size_t)nodeIndex + 1, kTypeTreeNoByteOffset);
    offsets[nodeIndex] = offset;
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    const uint8_t depth = GetNode().m_Depth;
    for (size_t i = m_Index + 1; i < m_Data->m_Nodes.size(); ++i)
    {
        const uint8_t other = m_Data->m_Nodes[i].m_Depth;
        if (other <= depth)
            return other == depth ? TypeTreeIterator(m_Tree, m_Data, i) : TypeTreeIterator();
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Parent() const
{
    const uint8_t depth = GetNode().m_Depth;
    for (size_t i = m_Index; i-- > 0;)
        if (m_Data->m_Nodes[i].m_Depth + 1 == depth)
            return TypeTreeIterator(m_Tree, m_Data, i);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator it = Next(); !it.IsNull(); it = it.Next())
        last = it;
    return last;
}

bool TypeTreesEqual(TypeTreeIterator a, TypeTreeIterator b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    const TypeTreeEntry& x = a.GetNode();
    const TypeTreeEntry& y = b.GetNode();
    if (x.m_ByteSize != y.m_ByteSize || x.m_Version != y.m_Version)
        return false;
    if (((x.m_MetaFlag ^ y.m_MetaFlag) & 0x4000u) != 0)
        return false;
    // Names of the common block are compared by address, others by text.
    const char* typeA = a.Type();
    const char* typeB = b.Type();
    if (typeA != typeB && strcmp(typeA, typeB) != 0)
        return false;
    const char* nameA = a.Name();
    const char* nameB = b.Name();
    if (nameA != nameB && strcmp(nameA, nameB) != 0)
        return false;
    TypeTreeIterator childA = a.Children();
    TypeTreeIterator childB = b.Children();
    while (!childA.IsNull() && !childB.IsNull())
    {
        if (!TypeTreesEqual(childA, childB))
            return false;
        childA = childA.Next();
        childB = childB.Next();
    }
    return childA.IsNull() && childB.IsNull();
}

TypeTreeIterator TypeTreeFindByPath(TypeTreeIterator node, const char* path)
{
    while (!node.IsNull())
    {
        const char* dot = strchr(path, '.');
        const size_t length = dot != nullptr ? (size_t)(dot - path) : strlen(path);
        TypeTreeIterator child = node.Children();
        for (; !child.IsNull(); child = child.Next())
        {
            const char* name = child.Name();
            if (strlen(name) == length && memcmp(name, path, length) == 0)
                break;
        }
        if (child.IsNull() || dot == nullptr)
            return child;
        node = child;
        path = dot + 1;
    }
    return TypeTreeIterator();
}

namespace
{
template <class T> T Swapped(T value)
{
    if constexpr (sizeof(T) == 2)
        return (T)__builtin_bswap16((uint16_t)value);
    else if constexpr (sizeof(T) == 4)
        return (T)__builtin_bswap32((uint32_t)value);
    else
        return (T)__builtin_bswap64((uint64_t)value);
}

template <class T> bool ReadValue(const uint8_t*& cursor, const uint8_t* end, bool swap, T& value)
{
    if ((size_t)(end - cursor) < sizeof(T))
        return false;
    memcpy(&value, cursor, sizeof(T));
    cursor += sizeof(T);
    if (swap)
        value = Swapped(value);
    return true;
}

const char* const kInvalidHeader = "Fatal error while reading file. Header is invalid!";

bool ValidStringOffset(const TypeTreeData& data, uint32_t offset)
{
    if (offset & kTypeTreeCommonStringBit)
        return (offset & ~kTypeTreeCommonStringBit) < kCommonStringBufferSize;
    return offset < data.m_StringBuffer.size();
}

bool ReadFlat(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int version, bool swap)
{
    const uint8_t* at = cursor;
    uint32_t nodeCount = 0;
    uint32_t stringSize = 0;
    if (!ReadValue(at, end, swap, nodeCount) || !ReadValue(at, end, swap, stringSize))
        return false;
    const uint64_t recordSize = version >= 18 ? 32 : 24;
    const uint64_t need = (uint64_t)nodeCount * recordSize + stringSize;
    if (need > (uint64_t)(end - at))
        return false;

    TypeTreeData& data = tree.GetData();
    data.m_Nodes.resize_uninitialized(nodeCount);
    data.m_StringBuffer.resize_uninitialized(stringSize);
    data.m_ByteOffsets.clear();
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        TypeTreeEntry& node = data.m_Nodes[i];
        node.m_Extra = 0;
        memcpy(&node, at, (size_t)recordSize);
        at += recordSize;
        if (swap)
        {
            node.m_Version = Swapped(node.m_Version);
            node.m_Type = Swapped(node.m_Type);
            node.m_Name = Swapped(node.m_Name);
            node.m_ByteSize = Swapped(node.m_ByteSize);
            node.m_Index = Swapped(node.m_Index);
            node.m_MetaFlag = Swapped(node.m_MetaFlag);
        }
        if (version <= 17)
            node.m_IsArray = node.m_IsArray != 0 ? 1 : 0;
    }
    if (stringSize > 0)
        memcpy(data.m_StringBuffer.data(), at, stringSize);
    at += stringSize;

    // Offsets are taken from the file: each must name a string inside one of the two buffers, and the own
    // buffer must end with a terminator so that no name runs past it.
    if (stringSize > 0 && data.m_StringBuffer[stringSize - 1] != '\0')
        return false;
    for (uint32_t i = 0; i < nodeCount; ++i)
        if (!ValidStringOffset(data, data.m_Nodes[i].m_Type) || !ValidStringOffset(data, data.m_Nodes[i].m_Name))
            return false;
    cursor = at;
    return true;
}

bool ReadName(TypeTree& tree, uint32_t& field, const uint8_t*& cursor, const uint8_t* end)
{
    const void* terminator = memchr(cursor, 0, (size_t)(end - cursor));
    if (terminator == nullptr)
        return false;
    const char* text = reinterpret_cast<const char*>(cursor);
    cursor = static_cast<const uint8_t*>(terminator) + 1;
    if (strcmp(text, "SInt32") == 0)
        text = "int";
    else if (strcmp(text, "UInt32") == 0)
        text = "unsigned int";
    tree.InternString(field, text);
    return true;
}

bool ReadRecursiveNode(TypeTree& tree, int nodeIndex, const uint8_t*& cursor, const uint8_t* end, int version,
                       bool swap)
{
    if (tree.Nodes()[nodeIndex].m_Depth >= 50)
    {
        ErrorString(kInvalidHeader);
        return false;
    }
    uint32_t type = 0;
    uint32_t name = 0;
    if (!ReadName(tree, type, cursor, end) || !ReadName(tree, name, cursor, end))
        return false;
    int32_t byteSize = 0;
    int32_t index = -1;
    int32_t isArray = 0;
    int32_t nodeVersion = 1;
    uint32_t metaFlag = 0;
    int32_t childCount = 0;
    if (!ReadValue(cursor, end, swap, byteSize))
        return false;
    if (version == 2)
    {
        if (end - cursor < 4)
            return false;
        cursor += 4;
    }
    if (version != 3 && !ReadValue(cursor, end, swap, index))
        return false;
    if (!ReadValue(cursor, end, swap, isArray) || !ReadValue(cursor, end, swap, nodeVersion))
        return false;
    if (version != 3 && !ReadValue(cursor, end, swap, metaFlag))
        return false;
    if (!ReadValue(cursor, end, swap, childCount))
        return false;

    TypeTreeEntry& node = tree.Nodes()[nodeIndex];
    node.m_Type = type;
    node.m_Name = name;
    node.m_ByteSize = byteSize;
    node.m_Index = index;
    node.m_IsArray = isArray != 0 ? 1 : 0;
    node.m_Version = (uint16_t)nodeVersion;
    node.m_MetaFlag = metaFlag;

    if ((uint32_t)childCount > 5000)
    {
        ErrorString(kInvalidHeader);
        return false;
    }
    for (int32_t i = 0; i < childCount; ++i)
    {
        const int child = tree.AddChild(nodeIndex);
        if (!ReadRecursiveNode(tree, child, cursor, end, version, swap))
            return false;
    }
    return true;
}
} // namespace

bool ReadTypeTreeBlob(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swap)
{
    if (IsFlatTypeTreeBlobVersion(formatVersion))
        return ReadFlat(tree, cursor, end, formatVersion, swap);
    if (tree.IsEmpty())
        return false;
    return ReadRecursiveNode(tree, 0, cursor, end, formatVersion, swap);
}
