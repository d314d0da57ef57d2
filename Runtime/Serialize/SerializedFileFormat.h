#pragma once
// The layout of serialized asset files: a 20-byte big-endian header, a metadata block (types with their
// trees, objects, script types, externals) and the objects' bytes in the fast-read stream form. The layout
// changes with the header's format version; these are the thresholds and fixed names the reader uses.

#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>

enum : uint32_t
{
    kSerializedFileHeaderSize = 20,
    // Versions 1 and kSerializedFileFirstNewerVersion and above are refused (the latter as newer).
    kSerializedFileFirstNewerVersion = 20,
    kSerializedFileCurrentVersion = 19,
    // The player reads only data built for this target platform.
    kSerializedFileTargetPlatform = 9,
    kMonoBehaviourPersistentTypeID = 114,
};

struct SerializedFileHeader
{
    uint32_t metadataSize;
    uint32_t fileSize;
    uint32_t version;
    uint32_t dataOffset; // 0 below version 9
    uint8_t endianess;   // 0 little-endian, 1 big-endian; version 9 and above
    uint8_t reserved[3];
};

// Decodes the big-endian header from its 20 bytes; checks nothing.
SerializedFileHeader DecodeSerializedFileHeader(const uint8_t* bytes);
// The 20 header bytes of a header.
void EncodeSerializedFileHeader(const SerializedFileHeader& header, uint8_t* bytes);

// Fields present by format version.
inline bool HasMetadataAtFileEnd(uint32_t version)
{
    return version < 9;
}
inline bool HasRecursiveTypeTreeReservedWord(uint32_t version)
{
    return version == 2;
}
inline bool HasExternalGUID(uint32_t version)
{
    return version >= 5;
}
inline bool HasUserInformation(uint32_t version)
{
    return version >= 5;
}
inline bool HasExternalTempPath(uint32_t version)
{
    return version >= 6;
}
inline bool HasEngineVersionString(uint32_t version)
{
    return version >= 7;
}
inline bool HasReservedWordAfterTypes(uint32_t version)
{
    return version >= 7 && version <= 13;
}
inline bool HasTargetPlatform(uint32_t version)
{
    return version >= 8;
}
inline bool HasScriptTypeTable(uint32_t version)
{
    return version >= 11;
}
inline bool HasTypeTreeFlagAndHashes(uint32_t version)
{
    return version >= 13;
}
inline bool HasWideLocalIdentifiers(uint32_t version)
{
    return version >= 14;
}
inline bool HasObjectStrippedFlag(uint32_t version)
{
    return version == 15 || version == 16;
}
inline bool HasTypeIndexInObjects(uint32_t version)
{
    return version >= 16;
}
inline bool HasScriptTypeIndexInTypes(uint32_t version)
{
    return version >= 17;
}

// The engine's built-in resource files, compared without regard to case.
extern const char* const kDefaultResourcesPath; // "library/zorva default resources"
extern const char* const kEditorResourcesPath;  // "library/zorva editor resources"
// An external naming the default resources file, by path or by its GUID words 0, 0, 14, 0.
bool IsDefaultResourcesExternal(const char* path, const uint32_t guid[4]);
bool IsBuiltinResourcesPath(const char* path);

// Companion resource data beside a serialized file, one file per kind: "<path>.resG", ".res", ".resS".
const char* GetResourceImageExtension(int kind);
core::string GetResourceImagePath(const core::string& serializedFilePath, int kind);
