#include "Runtime/Serialize/SerializedFileFormat.h"

#include <strings.h>

const char* const kDefaultResourcesPath = "library/zorva default resources";
const char* const kEditorResourcesPath = "library/zorva editor resources";

namespace
{
uint32_t ReadBigEndian(const uint8_t* bytes)
{
    return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
}
void WriteBigEndian(uint32_t value, uint8_t* bytes)
{
    bytes[0] = (uint8_t)(value >> 24);
    bytes[1] = (uint8_t)(value >> 16);
    bytes[2] = (uint8_t)(value >> 8);
    bytes[3] = (uint8_t)value;
}
} // namespace

SerializedFileHeader DecodeSerializedFileHeader(const uint8_t* bytes)
{
    SerializedFileHeader header;
    header.metadataSize = ReadBigEndian(bytes);
    header.fileSize = ReadBigEndian(bytes + 4);
    header.version = ReadBigEndian(bytes + 8);
    header.dataOffset = ReadBigEndian(bytes + 12);
    header.endianess = bytes[16];
    header.reserved[0] = bytes[17];
    header.reserved[1] = bytes[18];
    header.reserved[2] = bytes[19];
    return header;
}

void EncodeSerializedFileHeader(const SerializedFileHeader& header, uint8_t* bytes)
{
    WriteBigEndian(header.metadataSize, bytes);
    WriteBigEndian(header.fileSize, bytes + 4);
    WriteBigEndian(header.version, bytes + 8);
    WriteBigEndian(header.dataOffset, bytes + 12);
    bytes[16] = header.endianess;
    bytes[17] = header.reserved[0];
    bytes[18] = header.reserved[1];
    bytes[19] = header.reserved[2];
}

bool IsBuiltinResourcesPath(const char* path)
{
    return strcasecmp(path, kDefaultResourcesPath) == 0 || strcasecmp(path, kEditorResourcesPath) == 0;
}

bool IsDefaultResourcesExternal(const char* path, const uint32_t guid[4])
{
    if (strcasecmp(path, kDefaultResourcesPath) == 0)
        return true;
    return guid[0] == 0 && guid[1] == 0 && guid[2] == 14 && guid[3] == 0;
}

const char* GetResourceImageExtension(int kind)
{
    static const char* const kExtensions[] = {"resG", "res", "resS"};
    return kind >= 0 && kind < 3 ? kExtensions[kind] : "";
}

core::string GetResourceImagePath(const core::string& serializedFilePath, int kind)
{
    return serializedFilePath + "." + GetResourceImageExtension(kind);
}
