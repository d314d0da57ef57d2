#pragma once
// One opened serialized asset file: its header and metadata checked and parsed (either byte order,
// formats 2 to 19), every stored class resolved to a runtime class, and its objects read one by one with
// the fast pass when the stored layout is the running one, else with the tolerant reader. The file is
// outside input: every count, offset and index is checked against what the file holds, and a file that
// does not add up fails to open. Reference counted; the last Release destroys it.

#include <atomic>
#include <cstdint>
#include <memory>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

class TypeTree;
class CacheReaderBase;
class SafeBinaryRead;
class SafeBinaryReadMatchPlan;
class ResourceImage;

// Each record owns its stored tree and its match plan, so that a parse that stops halfway frees them with
// the record.
struct SerializedTypeTreeDelete
{
    void operator()(TypeTree* tree) const;
};
struct SerializedMatchPlanDelete
{
    void operator()(SafeBinaryReadMatchPlan* plan) const;
};

struct SerializedTypeRecord
{
    const RuntimeType* type = nullptr;
    Hash128 scriptID;
    Hash128 oldTypeHash;
    uint8_t isStripped = 0;
    // The stored tree may be compared with the running class's tree.
    uint8_t isComparable = 1;
    int16_t scriptTypeIndex = -1;
    std::unique_ptr<TypeTree, SerializedTypeTreeDelete> typeTree;
    // The tolerant reader's match plan for the stored tree, made at the first object read through it.
    std::unique_ptr<SafeBinaryReadMatchPlan, SerializedMatchPlanDelete> matchPlan;
    // -1 not yet compared, 0 equal to the running tree, 1 different.
    int32_t layoutState = -1;
};

struct SerializedObjectRecord
{
    int64_t localIdentifier;
    uint32_t byteStart; // the data offset already added
    uint32_t byteSize;
    uint32_t typeIndex;
};

struct ScriptTypeReference
{
    int32_t localFileIndex; // 0 this file, n >= 1 external n - 1
    int64_t localIdentifier;
};

struct ExternalFileReference
{
    core::string pathName;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

class SerializedFile
{
public:
    enum OpenResult : int32_t
    {
        kOpenSucceeded = 0,
        kOpenUnreadable = -1,
        kOpenNewerFormat = 1,
        kOpenTooLarge = 2,
    };
    enum : uint32_t
    {
        kWholeStream = 0xFFFFFFFFu,
    };

    explicit SerializedFile(MemLabelId label);
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the file at path through a block cache of the virtual file system.
    int32_t Open(const core::string& path, ResourceImage* images[3], size_t blockSize, bool readAhead,
                 uint32_t options, uint32_t startOffset, uint32_t length);
    // Opens over a reader that the file takes over.
    int32_t OpenWithReader(CacheReaderBase* reader, const core::string& path, ResourceImage* images[3],
                           uint32_t options, uint32_t startOffset, uint32_t length);
    // Opens over a copy of bytes held in memory; path names the file in messages.
    int32_t OpenFromMemory(const void* bytes, size_t size, const core::string& path, uint32_t options);

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    CacheReaderBase* GetReader() const { return m_Reader; }
    // Hands back the previous reader, which the caller owns again.
    CacheReaderBase* SetReader(CacheReaderBase* reader);

    bool HasObject(int64_t localIdentifier) const { return FindObject(localIdentifier) != nullptr; }
    const RuntimeType* GetObjectType(int64_t localIdentifier) const;
    bool GetObjectCreationInfo(int64_t localIdentifier, const RuntimeType*& type, ScriptTypeReference& script,
                               MemLabelId& label) const;
    void CollectCreatableObjects(dynamic_array<int64_t>& localIdentifiers) const;
    int64_t GetLastLocalIdentifier() const;
    void AddExternal(const ExternalFileReference& reference) { m_Externals.push_back(reference); }

    // Fills an existing object from the file; tree is the stored tree used (may be null).
    void ReadObjectData(int64_t localIdentifier, int mode, bool persistent, TypeTree*& tree, bool& usedTolerantRead,
                        Object& object);

    const dynamic_array<SerializedTypeRecord>& GetTypes() const { return m_Types; }
    const dynamic_array<SerializedObjectRecord>& GetObjects() const { return m_Objects; }
    const dynamic_array<ScriptTypeReference>& GetScriptTypes() const { return m_ScriptTypes; }
    const dynamic_array<ExternalFileReference>& GetExternals() const { return m_Externals; }
    bool IsSwapped() const { return m_SwapBytes != 0; }
    bool HasTypeTrees() const { return m_HasTypeTrees != 0; }
    uint32_t GetOptions() const { return m_Options; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // The two marks the persistent manager keeps on its files.
    bool IsExternalStream() const { return m_IsExternalStream != 0; }
    void SetIsExternalStream(bool value) { m_IsExternalStream = value ? 1 : 0; }
    bool HasPersistentManagerMark() const { return m_PersistentManagerMark != 0; }
    void SetPersistentManagerMark(bool value) { m_PersistentManagerMark = value ? 1 : 0; }

    // The engine version string files of this build carry.
    static const char* GetEngineVersionString();

    // Only through Release.
    ~SerializedFile();

private:
    friend struct SerializedFileParser;

    int32_t OpenInternal(const core::string& path, uint32_t options, uint32_t startOffset, uint32_t length);
    int32_t ReadHeaderAndMetadata(uint32_t startOffset, uint32_t length);
    const SerializedObjectRecord* FindObject(int64_t localIdentifier) const;
    uint32_t FindOrAddTypeRecord(const RuntimeType* type, uint8_t stripped, int16_t scriptTypeIndex, int32_t origin);
    void ApplyTypeReplacements();
    void ReportLayoutMismatch(const RuntimeType* type, uint32_t expected, size_t read, Object& object);

    dynamic_array<SerializedTypeRecord> m_Types;
    MemLabelId m_Label;
    uint32_t m_StartOffset;
    uint32_t m_ReadableLength;
    dynamic_array<SerializedObjectRecord> m_Objects;
    uint8_t m_SwapBytes;
    uint8_t m_IsExternalStream;
    uint8_t m_PersistentManagerMark;
    uint32_t m_Options;
    uint8_t m_HasTypeTrees;
    int32_t m_TargetPlatform;
    dynamic_array<ScriptTypeReference> m_ScriptTypes;
    dynamic_array<ExternalFileReference> m_Externals;
    CacheReaderBase* m_Reader;
    // The tolerant reader, kept across the file's objects.
    SafeBinaryRead* m_TolerantReader;
    ResourceImage* m_ResourceImages[3];
    std::atomic<int32_t> m_ReferenceCount;
    // Whether the records' identifiers strictly ascend; then the record found last (a load asks for an
    // object's creation info, then its data, in file order) is tried before the search.
    bool m_ObjectsAscending = false;
    mutable std::atomic<uint32_t> m_LastFoundObject{0};
};

// Runtime class of a stored persistent type ID: null for -1, a placeholder record for an unknown ID.
const RuntimeType* FindTypeByPersistentID(int32_t persistentTypeID);

// Former persistent type IDs that classes declare (the attribute's value is a pointer to the former ID).
extern AttributeType kFormerPersistentTypeIDAttribute;
void BuildPersistentTypeIDReplacements();
void ClearPersistentTypeIDReplacements();
int32_t ReplacePersistentTypeID(int32_t persistentTypeID);
bool IsPersistentTypeIDReplaced(const RuntimeType* type);

// The class that replaces a script of the default resources file (Terrain for its script 12000), or -1.
int32_t BuiltinScriptReplacement(const ExternalFileReference& external, int64_t localIdentifier);
