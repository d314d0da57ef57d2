/*
 * Lays out a serialized file in memory. Write gathers the metadata and the object data in two
 * separate buffers, because the header and the object table need sizes and offsets known only once
 * those parts are built, and then joins header, metadata, padding and data. Type trees go through
 * WriteTypeTreeBlob, which also serves callers on its own and handles the older recursive formats
 * as well as the flat one. Offsets stay relative to their own buffer until the end, when the
 * optional Layout turns them into file positions.
 */
#include "Tools/DataWriters/SerializedFileWriter.h"

#include "Runtime/Serialize/SerializedFileFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
// Appends to a vector it does not own, which must outlive it. It keeps no position of its own, so
// two sinks can take turns on one vector, as Write and WriteTypeTreeBlob do with the metadata.
class ByteSink
{
public:
    explicit ByteSink(std::vector<uint8_t>& out, bool swap = false) : m_Out(out), m_Swap(swap) {}

    // T sets the width of the stored field, so callers name it explicitly; a deduced type could
    // change the format.
    template <class T> void Put(T value)
    {
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        if (m_Swap)
            std::reverse(bytes, bytes + sizeof(T));
        m_Out.insert(m_Out.end(), bytes, bytes + sizeof(T));
    }
    // The terminating zero is stored too and marks the end of the text, so an empty string takes
    // one byte.
    void PutText(const char* text) { m_Out.insert(m_Out.end(), text, text + strlen(text) + 1); }
    void PutRaw(const void* data, size_t size)
    {
        m_Out.insert(m_Out.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    // Pads with zeros to a multiple of 4 counted from start: 13 bytes become 16, and 16 stay as
    // they are.
    void AlignFrom(size_t start)
    {
        while ((m_Out.size() - start) % 4 != 0)
            m_Out.push_back(0);
    }
    size_t Size() const { return m_Out.size(); }

private:
    std::vector<uint8_t>& m_Out;
    bool m_Swap;
};

// Writes a node before its children, depth first. Version 2 has one more word, written as 0, and
// version 3 leaves out the index and the meta flag.
void WriteRecursiveNode(const TypeTreeIterator& node, int version, ByteSink& sink)
{
    const TypeTreeEntry& entry = node.GetNode();
    sink.PutText(node.Type());
    sink.PutText(node.Name());
    sink.Put<int32_t>(entry.m_ByteSize);
    if (version == 2)
        sink.Put<int32_t>(0);
    if (version != 3)
        sink.Put<int32_t>(entry.m_Index);
    sink.Put<int32_t>(entry.m_IsArray & 1);
    sink.Put<int32_t>(entry.m_Version);
    if (version != 3)
        sink.Put<uint32_t>(entry.m_MetaFlag);
    int32_t count = 0;
    // The count is stored ahead of the children, so they are walked once to count and again to
    // write.
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        ++count;
    sink.Put<int32_t>(count);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        WriteRecursiveNode(child, version, sink);
}
} // namespace

void WriteTypeTreeBlob(const TypeTree& tree, int formatVersion, bool swap, std::vector<uint8_t>& out)
{
    ByteSink sink(out, swap);
    if (!IsFlatTypeTreeBlobVersion(formatVersion))
    {
        WriteRecursiveNode(tree.Root(), formatVersion, sink);
        return;
    }
    const dynamic_array<TypeTreeEntry>& nodes = tree.Nodes();
    const dynamic_array<char>& strings = tree.StringBuffer();
    sink.Put<uint32_t>((uint32_t)nodes.size());
    sink.Put<uint32_t>((uint32_t)strings.size());
    for (const TypeTreeEntry& node : nodes)
    {
        // A node record takes 24 bytes, or 32 from format 18 on. Field order and widths are the
        // format itself, and the string buffer follows the last node.
        sink.Put<uint16_t>(node.m_Version);
        sink.Put<uint8_t>(node.m_Depth);
        sink.Put<uint8_t>(node.m_IsArray);
        sink.Put<uint32_t>(node.m_Type);
        sink.Put<uint32_t>(node.m_Name);
        sink.Put<int32_t>(node.m_ByteSize);
        sink.Put<int32_t>(node.m_Index);
        sink.Put<uint32_t>(node.m_MetaFlag);
        if (formatVersion >= 18)
            sink.PutRaw(&node.m_Extra, 8);
    }
    sink.PutRaw(strings.data(), strings.size());
}

std::vector<uint8_t> SerializedFileWriter::Write(Layout* layout) const
{
    Layout placed;
    std::vector<uint8_t> metadata;
    ByteSink meta(metadata, bigEndian);
    meta.PutText(engineVersion.c_str());
    meta.Put<int32_t>(targetPlatform);
    meta.Put<uint8_t>(withTypeTrees ? 1 : 0);
    meta.Put<int32_t>((int32_t)types.size());
    for (const Type& type : types)
    {
        meta.Put<int32_t>(type.classID);
        meta.Put<uint8_t>(type.stripped ? 1 : 0);
        meta.Put<int16_t>(type.scriptTypeIndex);
        // Other types leave these words out altogether, so type records vary in length and a
        // reader has to apply the same condition.
        if (type.classID == -1 || type.classID == 114 || type.scriptTypeIndex >= 0)
            for (uint32_t word : type.scriptID)
                meta.Put<uint32_t>(word);
        for (uint32_t word : type.oldTypeHash)
            meta.Put<uint32_t>(word);
        if (withTypeTrees)
        {
            // Relative to the metadata for now; the header's size is added when the layout is
            // filled in.
            placed.typeTreeOffsets.push_back((uint32_t)metadata.size());
            TypeTree empty;
            // A type without a tree gets the blob of an empty one, so that the records and the
            // recorded offsets stay in step with types.
            WriteTypeTreeBlob(type.tree != nullptr ? *type.tree : empty, kFormatVersion, bigEndian, metadata);
        }
    }

    std::vector<const Object*> sorted;
    for (const Object& object : objects)
        sorted.push_back(&object);
    // The object table is in ascending order of identifier, whatever order the objects were added
    // in. Identifiers should be unique, as the sort leaves the order of equal ones open.
    std::sort(sorted.begin(), sorted.end(),
              [](const Object* a, const Object* b) { return a->localIdentifier < b->localIdentifier; });
    std::vector<uint8_t> data;
    std::vector<uint32_t> starts;
    for (const Object* object : sorted)
    {
        // Padding goes before an object and is not part of its stored size. With an alignment of
        // 8, objects of 5 and 3 bytes start at 0 and 8, and the data ends at 11. The alignment
        // must not be 0.
        while (data.size() % objectAlignment != 0)
            data.push_back(0);
        starts.push_back((uint32_t)data.size());
        data.insert(data.end(), object->bytes.begin(), object->bytes.end());
    }
    meta.Put<int32_t>((int32_t)sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        // Alignment counts from the start of the metadata, not of the file.
        meta.AlignFrom(0);
        meta.Put<int64_t>(sorted[i]->localIdentifier);
        meta.Put<uint32_t>(starts[i]);
        meta.Put<uint32_t>((uint32_t)sorted[i]->bytes.size());
        meta.Put<uint32_t>(sorted[i]->typeIndex);
    }
    meta.Put<int32_t>((int32_t)scriptTypes.size());
    for (const ScriptType& script : scriptTypes)
    {
        meta.Put<int32_t>(script.localFileIndex);
        meta.AlignFrom(0);
        meta.Put<int64_t>(script.localIdentifier);
    }
    meta.Put<int32_t>((int32_t)externals.size());
    for (const External& external : externals)
    {
        meta.PutText(external.tempPath.c_str());
        for (uint32_t word : external.guid)
            meta.Put<uint32_t>(word);
        meta.Put<int32_t>(external.type);
        meta.PutText(external.path.c_str());
    }
    meta.PutText(userInformation.c_str());

    uint32_t dataOffset = kSerializedFileHeaderSize + (uint32_t)metadata.size();
    // Rounds up to a multiple of 16: 100 becomes 112, and 112 stays. An object alignment that
    // divides 16 therefore also holds for positions in the file. Offsets and sizes are 32-bit,
    // which limits the whole file to less than 4 GiB.
    dataOffset = (dataOffset + 15) & ~15u;
    const uint32_t fileSize = dataOffset + (uint32_t)data.size();

    SerializedFileHeader header = {};
    header.metadataSize = (uint32_t)metadata.size();
    header.fileSize = fileSize;
    header.version = kFormatVersion;
    header.dataOffset = dataOffset;
    header.endianess = bigEndian ? 1 : 0;
    std::vector<uint8_t> file(kSerializedFileHeaderSize);
    EncodeSerializedFileHeader(header, file.data());
    file.insert(file.end(), metadata.begin(), metadata.end());
    // Fills the gap after the metadata with zeros, so that the data lands exactly at dataOffset.
    file.resize(dataOffset, 0);
    file.insert(file.end(), data.begin(), data.end());
    if (layout != nullptr)
    {
        placed.dataOffset = dataOffset;
        for (uint32_t& offset : placed.typeTreeOffsets)
            offset += kSerializedFileHeaderSize;
        for (const Object& object : objects)
        {
            // The layout lists objects in the order of the objects member, while starts follows
            // the sorted order, so each one's rank is looked up by address. With identifiers 5 and
            // 2, the first object has rank 1 and takes starts[1].
            const size_t rank = (size_t)(std::find(sorted.begin(), sorted.end(), &object) - sorted.begin());
            placed.objectOffsets.push_back(dataOffset + starts[rank]);
        }
        *layout = placed;
    }
    return file;
}
