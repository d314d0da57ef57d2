#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Scripting/ManagedReference/ManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
enum : int32_t
{
    kMonoBehaviourPersistentID = kMonoBehaviourPersistentTypeID,
    kTerrainPersistentID = 218,
    kLayoutAlwaysDifferentPersistentID = 2089858483,
    kTargetPlatform = kSerializedFileTargetPlatform,
    kHeaderSize = kSerializedFileHeaderSize,
};

// Bounded, byte-order aware reads over the metadata block; any read past its end fails the parse.
class MetadataReader
{
public:
    MetadataReader(const uint8_t* begin, const uint8_t* end, bool swap)
        : m_Begin(begin), m_Cursor(begin), m_End(end), m_Swap(swap), m_Failed(false)
    {
    }

    template <class T> T Read()
    {
        T value{};
        if (!Has(sizeof(T)))
            return value;
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, m_Cursor, sizeof(T));
        if (m_Swap)
            std::reverse(bytes, bytes + sizeof(T));
        memcpy(&value, bytes, sizeof(T));
        m_Cursor += sizeof(T);
        return value;
    }
    void ReadHash(Hash128& hash)
    {
        for (int i = 0; i < 4; ++i)
        {
            const uint32_t word = Read<uint32_t>();
            memcpy(hash.bytes + 4 * i, &word, 4);
        }
    }
    void ReadString(core::string& text)
    {
        const uint8_t* terminator =
            m_Failed || Remaining() == 0 ? nullptr : static_cast<const uint8_t*>(memchr(m_Cursor, 0, Remaining()));
        if (terminator == nullptr)
        {
            m_Failed = true;
            return;
        }
        text.assign(reinterpret_cast<const char*>(m_Cursor), static_cast<size_t>(terminator - m_Cursor));
        m_Cursor = terminator + 1;
    }
    void Skip(size_t size)
    {
        if (Has(size))
            m_Cursor += size;
    }
    void Align()
    {
        const size_t offset = static_cast<size_t>(m_Cursor - m_Begin);
        Skip(((offset + 3) & ~size_t(3)) - offset);
    }
    // A count read from the data that needs at least minimumSize bytes per entry.
    bool CountFits(int32_t count, size_t minimumSize)
    {
        if (count < 0 || static_cast<size_t>(count) > Remaining() / minimumSize)
            m_Failed = true;
        return !m_Failed;
    }
    bool Has(size_t size)
    {
        if (m_Failed || Remaining() < size)
            m_Failed = true;
        return !m_Failed;
    }
    size_t Remaining() const { return static_cast<size_t>(m_End - m_Cursor); }
    bool AtEnd() const { return m_Cursor == m_End; }
    bool Failed() const { return m_Failed; }
    void Fail() { m_Failed = true; }
    const uint8_t*& Cursor() { return m_Cursor; }
    const uint8_t* End() const { return m_End; }

private:
    const uint8_t* m_Begin;
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Swap;
    bool m_Failed;
};

bool HashIsZero(const Hash128& hash)
{
    for (uint8_t byte : hash.bytes)
        if (byte != 0)
            return false;
    return true;
}

std::map<int32_t, int32_t>* s_TypeIDReplacements = nullptr;

// A memory reader that owns its bytes, so the file can own the reader.
class OwnedMemoryReader : public CacheReaderBase
{
public:
    OwnedMemoryReader(const void* bytes, size_t size, const core::string& name, MemLabelId label)
        : m_Bytes(label), m_Reader(m_Bytes), m_Name(name)
    {
        m_Bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    }
    void ReadUncached(void* dst, size_t position, size_t size) override { m_Reader.ReadUncached(dst, position, size); }
    void LockBlock(size_t index, uint8_t*& start, uint8_t*& end) override { m_Reader.LockBlock(index, start, end); }
    void UnlockBlock(size_t index) override { m_Reader.UnlockBlock(index); }
    size_t GetBlockSize() const override { return m_Reader.GetBlockSize(); }
    core::string GetStreamName() const override { return m_Name; }
    size_t GetStreamLength() const override { return m_Bytes.size(); }

private:
    dynamic_array<uint8_t> m_Bytes;
    MemoryCacheReader m_Reader;
    core::string m_Name;
};
} // namespace

AttributeType kFormerPersistentTypeIDAttribute("FormerPersistentTypeID");

const char* SerializedFile::GetEngineVersionString()
{
    return "2026.1.0f1";
}

const RuntimeType* FindTypeByPersistentID(int32_t persistentTypeID)
{
    if (persistentTypeID == -1)
        return nullptr;
    if (const RuntimeType* type = TypeManager::Get().FindTypeByClassID(persistentTypeID))
        return type;
    return TypeManager::Get().GetPlaceholderType(persistentTypeID);
}

void BuildPersistentTypeIDReplacements()
{
    ClearPersistentTypeIDReplacements();
    s_TypeIDReplacements = new std::map<int32_t, int32_t>();
    const TypeManager& types = TypeManager::Get();
    for (uint32_t i = 0; i < types.GetRuntimeTypeCount(); ++i)
    {
        const RuntimeType* type = types.GetTypeByIndex(i);
        if (type == nullptr)
            continue;
        if (const void* former = type->FindAttribute(kFormerPersistentTypeIDAttribute))
            (*s_TypeIDReplacements)[*static_cast<const int32_t*>(former)] = type->persistentTypeID;
    }
}

void ClearPersistentTypeIDReplacements()
{
    delete s_TypeIDReplacements;
    s_TypeIDReplacements = nullptr;
}

int32_t ReplacePersistentTypeID(int32_t persistentTypeID)
{
    if (persistentTypeID < 0)
        return -1;
    if (s_TypeIDReplacements != nullptr)
    {
        auto found = s_TypeIDReplacements->find(persistentTypeID);
        if (found != s_TypeIDReplacements->end())
            return found->second;
    }
    return persistentTypeID;
}

bool IsPersistentTypeIDReplaced(const RuntimeType* type)
{
    return type != nullptr && ReplacePersistentTypeID(type->persistentTypeID) != type->persistentTypeID;
}

int32_t BuiltinScriptReplacement(const ExternalFileReference& external, int64_t localIdentifier)
{
    return localIdentifier == 12000 && IsDefaultResourcesExternal(external.pathName.c_str(), external.guid)
               ? kTerrainPersistentID
               : -1;
}

void SerializedTypeTreeDelete::operator()(TypeTree* tree) const
{
    ZORVA_DELETE(tree, kMemTypeTree);
}

void SerializedMatchPlanDelete::operator()(SafeBinaryReadMatchPlan* plan) const
{
    ZORVA_DELETE(plan, kMemSerialization);
}

// SerializedFile --------------------------------------------------------------------------------------------

SerializedFile::SerializedFile(MemLabelId label)
    : m_Types(label),
      m_Label(label),
      m_StartOffset(0),
      m_ReadableLength(0),
      m_Objects(label),
      m_SwapBytes(0),
      m_IsExternalStream(0),
      m_PersistentManagerMark(0),
      m_Options(0),
      m_HasTypeTrees(0),
      m_TargetPlatform(-2),
      m_ScriptTypes(label),
      m_Externals(label),
      m_Reader(nullptr),
      m_TolerantReader(nullptr),
      m_ResourceImages{nullptr, nullptr, nullptr},
      m_ReferenceCount(1)
{
}

SerializedFile::~SerializedFile()
{
    if (m_Reader != nullptr)
        ZORVA_DELETE(m_Reader, m_Label);
    for (ResourceImage*& image : m_ResourceImages)
        if (image != nullptr)
        {
            ZORVA_DELETE(image, kMemFile);
            image = nullptr;
        }
    if (m_TolerantReader != nullptr)
        ZORVA_DELETE(m_TolerantReader, kMemSerialization);
}

void SerializedFile::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ZORVA_DELETE(this, kMemSerialization);
}

CacheReaderBase* SerializedFile::SetReader(CacheReaderBase* reader)
{
    CacheReaderBase* previous = m_Reader;
    m_Reader = reader;
    return previous;
}

int32_t SerializedFile::Open(const core::string& path, ResourceImage* images[3], size_t blockSize, bool readAhead,
                             uint32_t options, uint32_t startOffset, uint32_t length)
{
    m_Reader = ZORVA_NEW(FileCacherRead, m_Label)(m_Label, path, blockSize, readAhead);
    if (images != nullptr)
        for (int i = 0; i < 3; ++i)
            m_ResourceImages[i] = images[i];
    return OpenInternal(path, options, startOffset, length);
}

int32_t SerializedFile::OpenWithReader(CacheReaderBase* reader, const core::string& path, ResourceImage* images[3],
                                       uint32_t options, uint32_t startOffset, uint32_t length)
{
    m_Reader = reader;
    if (images != nullptr)
        for (int i = 0; i < 3; ++i)
            m_ResourceImages[i] = images[i];
    return OpenInternal(path, options, startOffset, length);
}

int32_t SerializedFile::OpenFromMemory(const void* bytes, size_t size, const core::string& path, uint32_t options)
{
    return OpenWithReader(ZORVA_NEW(OwnedMemoryReader, m_Label)(bytes, size, path, m_Label), path, nullptr, options, 0,
                          kWholeStream);
}

int32_t SerializedFile::OpenInternal(const core::string& path, uint32_t options, uint32_t startOffset, uint32_t length)
{
    m_Options = options | 0x100;
    const size_t streamLength = m_Reader->GetStreamLength();
    int32_t result;
    if (streamLength > 0xFFFFFFFEu)
        result = kOpenTooLarge;
    else
        result = ReadHeaderAndMetadata(startOffset, length == kWholeStream ? static_cast<uint32_t>(streamLength) : length);
    if (result == kOpenSucceeded)
        ApplyTypeReplacements();
    else if (result == kOpenUnreadable)
        ErrorStringMsg("Unknown error occurred while loading '%s'.", path.c_str());
    else if (result == kOpenNewerFormat)
        ErrorStringMsg("Failed to load '%s' because it was serialized with a newer version of Zorva. (Has a higher "
                       "SerializedFile version)",
                       path.c_str());
    else
        ErrorStringMsg("Serialized file size of %s (%llu bytes) exceeds maximum. File name: '%s'.  Serialized files "
                       "over %s (%llu bytes) cannot be loaded by the player.  Some likely ways to reduce this are "
                       "utilizing asset bundles, re-balancing asset locations, or limiting their serialized size e.g. "
                       "limiting the maximum texture sizes.",
                       FormatBytes(static_cast<int64_t>(streamLength)).c_str(),
                       static_cast<unsigned long long>(streamLength), path.c_str(),
                       FormatBytes(4294967295LL).c_str(), 4294967295ULL);
    return result;
}

struct SerializedFileParser
{
    SerializedFile& file;
    MetadataReader& in;
    int32_t version;
    uint32_t dataOffset;
    uint32_t objectLimit; // object bytes must end at or before this file offset
    core::string engineVersion;

    bool Parse();
    bool ReadTypeRecord(SerializedTypeRecord& record, int32_t& rawClassID);
    bool ExtractScriptTypeIndex(const SerializedTypeRecord& record, uint32_t byteStart, uint32_t byteSize,
                                int16_t& scriptTypeIndex);
    bool CheckEngineVersion();
};

int32_t SerializedFile::ReadHeaderAndMetadata(uint32_t startOffset, uint32_t length)
{
    m_StartOffset = startOffset;
    m_ReadableLength = length;
    const size_t streamLength = m_Reader->GetStreamLength();
    // The readable window must lie inside the stream, or every later bound below means nothing.
    if (length < kHeaderSize || static_cast<uint64_t>(startOffset) + length > streamLength)
        return kOpenUnreadable;

    uint8_t header[kHeaderSize];
    ReadThroughBlocks(*m_Reader, header, startOffset, kHeaderSize);
    const SerializedFileHeader decoded = DecodeSerializedFileHeader(header);
    const uint32_t metadataSize = decoded.metadataSize;
    const uint32_t fileSize = decoded.fileSize;
    const uint32_t version = decoded.version;
    uint32_t dataOffset = decoded.dataOffset;
    uint8_t endianness = decoded.endianess;

    if (metadataSize == 0xFFFFFFFFu || version == 1)
        return kOpenUnreadable;
    if (version >= 20)
        return kOpenNewerFormat;

    uint64_t metadataStart;
    uint64_t metadataLength;
    uint32_t objectLimit;
    if (version >= 9)
    {
        if (dataOffset > fileSize || static_cast<uint64_t>(startOffset) + fileSize > length ||
            fileSize == 0 || fileSize == 0xFFFFFFFFu)
            return kOpenUnreadable;
        // The metadata lies between the header and the object data.
        if (static_cast<uint64_t>(kHeaderSize) + metadataSize > dataOffset)
            return kOpenUnreadable;
        metadataStart = static_cast<uint64_t>(startOffset) + kHeaderSize;
        metadataLength = metadataSize;
        objectLimit = fileSize;
    }
    else
    {
        if (metadataSize == 0 || fileSize < metadataSize || static_cast<uint64_t>(startOffset) + fileSize > length)
            return kOpenUnreadable;
        dataOffset = 0;
        uint8_t first = 0;
        ReadThroughBlocks(*m_Reader, &first, static_cast<size_t>(startOffset) + fileSize - metadataSize, 1);
        endianness = first;
        metadataStart = static_cast<uint64_t>(startOffset) + fileSize - metadataSize + 1;
        metadataLength = metadataSize - 1;
        objectLimit = fileSize - metadataSize;
    }
    if (endianness > 1)
        return kOpenUnreadable;
    m_SwapBytes = endianness;

    dynamic_array<uint8_t> metadata(kMemSerialization);
    metadata.resize_uninitialized(static_cast<size_t>(metadataLength));
    if (metadataLength > 0)
        ReadThroughBlocks(*m_Reader, metadata.data(), static_cast<size_t>(metadataStart),
                          static_cast<size_t>(metadataLength));
    MetadataReader in(metadata.data(), metadata.data() + metadata.size(), m_SwapBytes != 0);
    SerializedFileParser parser{*this, in, static_cast<int32_t>(version), dataOffset, objectLimit, core::string()};
    return parser.Parse() ? kOpenSucceeded : kOpenUnreadable;
}

bool SerializedFileParser::ReadTypeRecord(SerializedTypeRecord& record, int32_t& rawClassID)
{
    rawClassID = in.Read<int32_t>();
    if (version >= 16)
        record.isStripped = in.Read<uint8_t>();
    if (version >= 17)
        record.scriptTypeIndex = in.Read<int16_t>();
    const bool scriptClass = version < 16 ? rawClassID < 0 : rawClassID == -1;
    record.type = FindTypeByPersistentID(scriptClass ? -1 : rawClassID);
    bool readScriptID = false;
    if (version >= 13)
    {
        if (scriptClass || rawClassID == kMonoBehaviourPersistentID || record.scriptTypeIndex >= 0)
        {
            in.ReadHash(record.scriptID);
            readScriptID = true;
        }
        in.ReadHash(record.oldTypeHash);
    }
    if (rawClassID == kLayoutAlwaysDifferentPersistentID && !readScriptID)
        record.layoutState = 1;
    if (in.Failed())
        return false;
    if (file.m_HasTypeTrees)
    {
        record.typeTree.reset(ZORVA_NEW(TypeTree, kMemTypeTree)(kMemTypeTree));
        if (!ReadTypeTreeBlob(*record.typeTree, in.Cursor(), in.End(), version, file.m_SwapBytes != 0))
            return false;
    }
    return true;
}

bool SerializedFileParser::ExtractScriptTypeIndex(const SerializedTypeRecord& record, uint32_t byteStart,
                                                  uint32_t byteSize, int16_t& scriptTypeIndex)
{
    if (record.typeTree == nullptr || record.typeTree->IsEmpty())
        return false;
    uint64_t offset = 0;
    bool found = false;
    for (TypeTreeIterator child = record.typeTree->Root().Children(); !child.IsNull(); child = child.Next())
    {
        const TypeTreeEntry& node = child.GetNode();
        if (node.m_ByteSize < 0)
            return false;
        if (strcmp(child.Name(), "m_Script") == 0)
        {
            found = true;
            break;
        }
        offset += static_cast<uint32_t>(node.m_ByteSize);
        if (node.m_MetaFlag & MetaAlignAfter)
            offset = (offset + 3) & ~uint64_t(3);
    }
    // The reference is read only from inside the object's bytes, and those inside the file.
    if (!found || offset + 8 > byteSize || static_cast<uint64_t>(dataOffset) + byteStart + byteSize > objectLimit)
        return false;
    uint8_t bytes[8];
    ReadThroughBlocks(*file.m_Reader, bytes, file.m_StartOffset + dataOffset + byteStart + static_cast<size_t>(offset),
                      8);
    MetadataReader reference(bytes, bytes + 8, file.m_SwapBytes != 0);
    ScriptTypeReference script;
    script.localFileIndex = reference.Read<int32_t>();
    script.localIdentifier = reference.Read<int32_t>();
    for (size_t i = 0; i < file.m_ScriptTypes.size(); ++i)
        if (file.m_ScriptTypes[i].localFileIndex == script.localFileIndex &&
            file.m_ScriptTypes[i].localIdentifier == script.localIdentifier)
        {
            scriptTypeIndex = static_cast<int16_t>(i);
            return true;
        }
    if (file.m_ScriptTypes.size() >= 0x7FFF)
        return false;
    scriptTypeIndex = static_cast<int16_t>(file.m_ScriptTypes.size());
    file.m_ScriptTypes.push_back(script);
    return true;
}

bool SerializedFileParser::CheckEngineVersion()
{
    const char* expected = SerializedFile::GetEngineVersionString();
    const char* lineBreak = strchr(engineVersion.c_str(), '\n');
    const bool matches = lineBreak != nullptr ? strcmp(lineBreak + 1, "2") == 0 : engineVersion == expected;
    if (!matches)
        ErrorStringMsg("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                       file.m_Reader->GetStreamName().c_str(), expected, engineVersion.c_str());
    return matches;
}

bool SerializedFileParser::Parse()
{
    if (version >= 7)
        in.ReadString(engineVersion);
    if (version >= 8)
    {
        file.m_TargetPlatform = in.Read<int32_t>();
        if (!in.Failed() && file.m_TargetPlatform != kTargetPlatform)
        {
            ErrorStringMsg("The file can not be loaded because it was created for another build target that is not "
                           "compatible with this platform.\nPlease make sure to build AssetBundles using the build "
                           "target platform that it is used by.\nFile's Build target is: %d\n",
                           file.m_TargetPlatform);
            return false;
        }
    }
    file.m_HasTypeTrees = version >= 13 ? in.Read<uint8_t>() : 1;

    // Types. A record needs at least its class ID.
    const int32_t typeCount = in.Read<int32_t>();
    if (in.Failed())
        return false;
    if (version < 16 && typeCount <= 0)
    {
        ErrorString("Unable to load type information from this file.");
        return false;
    }
    if (!in.CountFits(typeCount, 4))
        return false;
    file.m_Types.reserve(static_cast<size_t>(typeCount));
    for (int32_t i = 0; i < typeCount; ++i)
        file.m_Types.emplace_back();
    std::map<int32_t, int32_t> classIDToRecord;
    for (int32_t i = 0; i < typeCount; ++i)
    {
        int32_t rawClassID = 0;
        if (!ReadTypeRecord(file.m_Types[i], rawClassID))
            return false;
        if (version < 16)
            classIDToRecord[rawClassID] = i;
    }
    if (version >= 7 && version <= 13)
        in.Skip(4);

    // Objects. The smallest record is 20 bytes (versions below 14 with a 32-bit identifier).
    const int32_t objectCount = in.Read<int32_t>();
    if (!in.CountFits(objectCount, 20))
        return false;
    file.m_Objects.reserve(static_cast<size_t>(objectCount));
    // Per record: whether an object already set its stripped flag and script type index.
    dynamic_array<uint8_t> recordSeen(kMemTempAlloc);
    for (int32_t i = 0; i < objectCount; ++i)
    {
        SerializedObjectRecord object;
        if (version >= 14)
        {
            in.Align();
            object.localIdentifier = in.Read<int64_t>();
        }
        else
            object.localIdentifier = in.Read<int32_t>();
        object.byteStart = in.Read<uint32_t>();
        object.byteSize = in.Read<uint32_t>();
        const uint32_t storedType = in.Read<uint32_t>();
        int16_t objectClassID = 0;
        int16_t scriptTypeIndex = -1;
        uint8_t stripped = 0;
        if (version < 16)
        {
            objectClassID = in.Read<int16_t>();
            if (version < 11)
                in.Skip(2);
            else
                scriptTypeIndex = in.Read<int16_t>();
            if (version == 15)
                stripped = in.Read<uint8_t>();
        }
        else if (version == 16)
        {
            scriptTypeIndex = in.Read<int16_t>();
            stripped = in.Read<uint8_t>();
        }
        if (in.Failed())
            return false;

        if (version >= 16)
        {
            if (storedType >= file.m_Types.size())
                return false;
            object.typeIndex = storedType;
        }
        else
        {
            auto found = classIDToRecord.find(static_cast<int32_t>(storedType));
            if (found == classIDToRecord.end())
                found = classIDToRecord.emplace(static_cast<int32_t>(storedType), 0).first;
            uint32_t index = static_cast<uint32_t>(found->second);
            SerializedTypeRecord& record = file.m_Types[index];
            if (record.type == nullptr || record.type->persistentTypeID == -1)
            {
                record.type = FindTypeByPersistentID(objectClassID);
                record.isComparable = 0;
            }
            else if (record.type->persistentTypeID != objectClassID)
            {
                index = file.FindOrAddTypeRecord(FindTypeByPersistentID(objectClassID), stripped, scriptTypeIndex,
                                                 static_cast<int32_t>(index));
                file.m_Types[index].isComparable = 0;
            }
            object.typeIndex = index;
            if (version < 11 && file.m_Types[index].type != nullptr &&
                file.m_Types[index].type->persistentTypeID == kMonoBehaviourPersistentID)
            {
                if (!ExtractScriptTypeIndex(file.m_Types[index], object.byteStart, object.byteSize, scriptTypeIndex))
                {
                    ErrorString("Script extraction failure");
                    return false;
                }
            }
        }

        if (version <= 16)
        {
            if (recordSeen.size() < file.m_Types.size())
                recordSeen.resize_initialized(file.m_Types.size(), 0);
            SerializedTypeRecord& record = file.m_Types[object.typeIndex];
            if (!recordSeen[object.typeIndex])
            {
                recordSeen[object.typeIndex] = 1;
                record.isStripped = stripped;
                record.scriptTypeIndex = scriptTypeIndex;
            }
            else if (record.isStripped != stripped)
            {
                ErrorStringMsg("Invalid serialized file. File: \"%s\"", file.m_Reader->GetStreamName().c_str());
                return false;
            }
            else if (record.scriptTypeIndex != scriptTypeIndex)
            {
                object.typeIndex = file.FindOrAddTypeRecord(record.type, stripped, scriptTypeIndex,
                                                            static_cast<int32_t>(object.typeIndex));
                if (recordSeen.size() < file.m_Types.size())
                    recordSeen.resize_initialized(file.m_Types.size(), 0);
                recordSeen[object.typeIndex] = 1;
            }
        }

        const uint64_t start = static_cast<uint64_t>(object.byteStart) + dataOffset;
        if (start > 0xFFFFFFFFu || start + object.byteSize > 0xFFFFFFFFu || start + object.byteSize > objectLimit)
            return false;
        object.byteStart = static_cast<uint32_t>(start);
        file.m_Objects.push_back(object);
    }
    file.m_ObjectsAscending = std::adjacent_find(file.m_Objects.begin(), file.m_Objects.end(),
                                                 [](const SerializedObjectRecord& a, const SerializedObjectRecord& b)
                                                 { return a.localIdentifier >= b.localIdentifier; }) ==
                              file.m_Objects.end();

    if (!file.m_Objects.empty() && !file.m_HasTypeTrees && (file.m_Options & TransferBuiltinResources) == 0 &&
        !CheckEngineVersion())
        return false;

    if (version >= 11)
    {
        const int32_t scriptCount = in.Read<int32_t>();
        if (!in.CountFits(scriptCount, 8))
            return false;
        for (int32_t i = 0; i < scriptCount; ++i)
        {
            ScriptTypeReference script;
            script.localFileIndex = in.Read<int32_t>();
            if (version >= 14)
            {
                in.Align();
                script.localIdentifier = in.Read<int64_t>();
            }
            else
                script.localIdentifier = in.Read<int32_t>();
            file.m_ScriptTypes.push_back(script);
        }
    }

    const int32_t externalCount = in.Read<int32_t>();
    if (!in.CountFits(externalCount, 1))
        return false;
    for (int32_t i = 0; i < externalCount && !in.Failed(); ++i)
    {
        ExternalFileReference external;
        if (version >= 6)
        {
            core::string unused;
            in.ReadString(unused);
        }
        if (version >= 5)
        {
            for (uint32_t& word : external.guid)
                word = in.Read<uint32_t>();
            external.type = in.Read<int32_t>();
        }
        in.ReadString(external.pathName);
        file.m_Externals.push_back(external);
    }
    if (version >= 5)
    {
        core::string userInformation;
        in.ReadString(userInformation);
    }
    if (in.Failed() || !in.AtEnd())
        return false;

    // Every index into a table must name an entry of that table.
    for (const SerializedTypeRecord& record : file.m_Types)
        if (record.scriptTypeIndex >= 0 && static_cast<size_t>(record.scriptTypeIndex) >= file.m_ScriptTypes.size())
            return false;
    for (const ScriptTypeReference& script : file.m_ScriptTypes)
        if (script.localFileIndex < 0 || static_cast<size_t>(script.localFileIndex) > file.m_Externals.size())
            return false;
    return true;
}

uint32_t SerializedFile::FindOrAddTypeRecord(const RuntimeType* type, uint8_t stripped, int16_t scriptTypeIndex,
                                             int32_t origin)
{
    const int32_t classID = type != nullptr ? type->persistentTypeID : -1;
    for (size_t i = 0; i < m_Types.size(); ++i)
    {
        const SerializedTypeRecord& record = m_Types[i];
        const int32_t recordID = record.type != nullptr ? record.type->persistentTypeID : -1;
        if (recordID != classID || record.isStripped != stripped || record.scriptTypeIndex != scriptTypeIndex)
            continue;
        if (origin >= 0)
        {
            const SerializedTypeRecord& originRecord = m_Types[origin];
            if ((originRecord.type != nullptr ? originRecord.type->persistentTypeID : -1) != classID)
                continue;
        }
        return static_cast<uint32_t>(i);
    }
    SerializedTypeRecord added;
    added.type = type;
    added.isStripped = stripped;
    added.scriptTypeIndex = scriptTypeIndex;
    if (origin >= 0 && !HashIsZero(m_Types[origin].oldTypeHash))
    {
        added.oldTypeHash = m_Types[origin].oldTypeHash;
        if (m_Types[origin].typeTree != nullptr)
            added.typeTree.reset(ZORVA_NEW(TypeTree, kMemTypeTree)(*m_Types[origin].typeTree));
    }
    m_Types.push_back(std::move(added));
    return static_cast<uint32_t>(m_Types.size() - 1);
}

void SerializedFile::ApplyTypeReplacements()
{
    const RuntimeType* monoBehaviour = TypeManager::Get().FindTypeByClassID(kMonoBehaviourPersistentID);
    for (SerializedObjectRecord& object : m_Objects)
    {
        const SerializedTypeRecord& record = m_Types[object.typeIndex];
        const bool scriptClass =
            record.type == nullptr || (monoBehaviour != nullptr && record.type->IsDerivedFrom(monoBehaviour));
        if (!scriptClass)
        {
            const int32_t replaced = ReplacePersistentTypeID(record.type->persistentTypeID);
            if (replaced != record.type->persistentTypeID)
                object.typeIndex = FindOrAddTypeRecord(FindTypeByPersistentID(replaced), record.isStripped, -1,
                                                       static_cast<int32_t>(object.typeIndex));
            continue;
        }
        if (record.scriptTypeIndex < 0)
            continue;
        const ScriptTypeReference& script = m_ScriptTypes[record.scriptTypeIndex];
        if (script.localFileIndex < 1)
            continue;
        const int32_t replacement = BuiltinScriptReplacement(m_Externals[script.localFileIndex - 1], script.localIdentifier);
        if (replacement != -1)
            object.typeIndex = FindOrAddTypeRecord(FindTypeByPersistentID(replacement), record.isStripped, -1,
                                                   static_cast<int32_t>(object.typeIndex));
    }
}

// Lookups ---------------------------------------------------------------------------------------------------

const SerializedObjectRecord* SerializedFile::FindObject(int64_t localIdentifier) const
{
    if (m_ObjectsAscending)
    {
        const size_t last = m_LastFoundObject.load(std::memory_order_relaxed);
        for (size_t index = last; index < m_Objects.size() && index <= last + 1; ++index)
            if (m_Objects[index].localIdentifier == localIdentifier)
            {
                if (index != last)
                    m_LastFoundObject.store(static_cast<uint32_t>(index), std::memory_order_relaxed);
                return &m_Objects[index];
            }
    }
    const SerializedObjectRecord* found =
        std::lower_bound(m_Objects.begin(), m_Objects.end(), localIdentifier,
                         [](const SerializedObjectRecord& record, int64_t id) { return record.localIdentifier < id; });
    if (found == m_Objects.end() || found->localIdentifier != localIdentifier)
        return nullptr;
    if (m_ObjectsAscending)
        m_LastFoundObject.store(static_cast<uint32_t>(found - m_Objects.begin()), std::memory_order_relaxed);
    return found;
}

const RuntimeType* SerializedFile::GetObjectType(int64_t localIdentifier) const
{
    const SerializedObjectRecord* object = FindObject(localIdentifier);
    return object != nullptr ? m_Types[object->typeIndex].type : nullptr;
}

bool SerializedFile::GetObjectCreationInfo(int64_t localIdentifier, const RuntimeType*& type,
                                           ScriptTypeReference& script, MemLabelId& label) const
{
    const SerializedObjectRecord* object = FindObject(localIdentifier);
    if (object == nullptr)
        return false;
    const SerializedTypeRecord& record = m_Types[object->typeIndex];
    type = record.type;
    script = record.scriptTypeIndex >= 0 ? m_ScriptTypes[record.scriptTypeIndex] : ScriptTypeReference{-1, 0};
    label = m_Label;
    return true;
}

void SerializedFile::CollectCreatableObjects(dynamic_array<int64_t>& localIdentifiers) const
{
    for (const SerializedObjectRecord& object : m_Objects)
    {
        const RuntimeType* type = m_Types[object.typeIndex].type;
        if (type != nullptr && type->factory != nullptr && !type->isAbstract)
            localIdentifiers.push_back(object.localIdentifier);
    }
}

int64_t SerializedFile::GetLastLocalIdentifier() const
{
    int64_t highest = 0;
    for (const SerializedObjectRecord& object : m_Objects)
        highest = std::max(highest, object.localIdentifier);
    return highest;
}

// Object reads ----------------------------------------------------------------------------------------------

void SerializedFile::ReadObjectData(int64_t localIdentifier, int mode, bool persistent, TypeTree*& tree,
                                    bool& usedTolerantRead, Object& object)
{
    usedTolerantRead = false;
    tree = nullptr;
    const SerializedObjectRecord* found = FindObject(localIdentifier);
    if (found == nullptr)
        return;
    const SerializedObjectRecord record = *found;
    SerializedTypeRecord& type = m_Types[record.typeIndex];

    if (m_HasTypeTrees && type.isComparable && type.layoutState == -1)
    {
        TypeTree running;
        TypeTreeCache::GetTypeTree(&object, m_Options | TransferCompareWithFile, running);
        type.layoutState =
            type.typeTree != nullptr && TypeTreesEqual(type.typeTree->Root(), running.Root()) ? 0 : 1;
    }

    TransferInstructionFlags flags = m_Options | TransferFromSerializedFile;
    if (m_SwapBytes)
        flags |= TransferSwapBytes;
    if (mode == 1)
        flags |= TransferThreadedLoad;
    object.SetIsPersistent(persistent);

    const size_t start = static_cast<size_t>(m_StartOffset) + record.byteStart;
    const bool hasTree = type.typeTree != nullptr && !type.typeTree->IsEmpty();
    if (hasTree && (type.layoutState != 0 || m_SwapBytes))
    {
        object.Reset();
        if (m_TolerantReader == nullptr)
            m_TolerantReader = ZORVA_NEW(SafeBinaryRead, kMemSerialization)(flags, object.GetMemoryLabel());
        if (type.matchPlan == nullptr)
            type.matchPlan.reset(ZORVA_NEW(SafeBinaryReadMatchPlan, kMemSerialization)(type.typeTree->GetNodeCount()));
        const size_t end = ReadObjectWithTypeTree(*m_TolerantReader, object, *m_Reader, start, record.byteSize,
                                                  type.typeTree->Root(), flags, type.matchPlan.get());
        if (end - start > record.byteSize)
            ReportLayoutMismatch(type.type, record.byteSize, end == SIZE_MAX ? SIZE_MAX : end - start, object);
        usedTolerantRead = true;
    }
    else if (!hasTree && m_SwapBytes)
    {
        // Without a stored layout other-endian bytes cannot be read.
    }
    else
    {
        FastBinaryRead read(flags, object.GetMemoryLabel());
        CachedReader& reader = read.GetCachedReader();
        reader.InitRead(*m_Reader, start, record.byteSize);
        for (int i = 0; i < kResourceImageKindCount; ++i)
            reader.SetResourceImage(static_cast<ResourceImageKind>(i), m_ResourceImages[i]);
        object.TransferFastBinaryRead(read);
        const size_t end = reader.End();
        if (end - start != record.byteSize)
            ReportLayoutMismatch(type.type, record.byteSize, end == SIZE_MAX ? SIZE_MAX : end - start, object);
    }
    tree = type.typeTree.get();
    if (m_Options & TransferBuiltinResources)
        object.SetHideFlags(0x3F);
}

void SerializedFile::ReportLayoutMismatch(const RuntimeType* type, uint32_t expected, size_t read, Object& object)
{
    // A read that left the object's range answers SIZE_MAX: it has no byte count to show.
    char sizes[96];
    if (read == SIZE_MAX)
        snprintf(sizes, sizeof(sizes), "The read failed: it went past the end of the object's %u bytes", expected);
    else
        snprintf(sizes, sizeof(sizes), "Read %zu bytes but expected %u bytes", read, expected);
    const RuntimeType* monoBehaviour = TypeManager::Get().FindTypeByClassID(kMonoBehaviourPersistentID);
    if (type == nullptr)
        ErrorStringMsg("Mismatched serialization in an unknown class. (%s)", sizes);
    else if (monoBehaviour != nullptr && type->IsDerivedFrom(monoBehaviour))
    {
        core::string script("script unknown or not yet loaded");
        SerializableManagedRef* reference = GetManagedReference(object);
        if (reference != nullptr && reference->GetScriptInstanceID() != kInstanceIDNone &&
            Object::IDToPointer(reference->GetScriptInstanceID()) != nullptr)
            script = core::string("probably ") + reference->GetScriptFullName() + "?";
        ErrorStringMsg("A scripted object (%s) has a different serialization layout when loading. (%s)\nDid you "
                       "#ifdef ZORVA_EDITOR a section of your serialized properties in any of your scripts?",
                       script.c_str(), sizes);
    }
    else if (type->factory != nullptr)
        ErrorStringMsg("Mismatched serialization in the builtin class '%s'. (%s)", type->className, sizes);
    else
        ErrorStringMsg("Mismatched serialization in the unknown class with type id '%d'. (%s)", type->persistentTypeID,
                       sizes);
}
