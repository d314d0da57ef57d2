#pragma once
// Writes serialized files and type-tree blobs for tests and data builders; the player only reads them.
// Files are written in format 19, little-endian, with or without type trees; blobs in the flat form
// (formats 10 and 12 and above) or the recursive form (the others).

#include "Runtime/Serialize/TypeTree.h"

#include <cstdint>
#include <string>
#include <vector>

void WriteTypeTreeBlob(const TypeTree& tree, int formatVersion, bool swap, std::vector<uint8_t>& out);

class SerializedFileWriter
{
public:
    static constexpr uint32_t kFormatVersion = 19;

    struct Type
    {
        int32_t classID = 0;
        bool stripped = false;
        int16_t scriptTypeIndex = -1;
        uint32_t scriptID[4] = {};
        uint32_t oldTypeHash[4] = {};
        const TypeTree* tree = nullptr;
    };
    struct Object
    {
        int64_t localIdentifier = 0;
        uint32_t typeIndex = 0;
        std::vector<uint8_t> bytes;
    };
    struct ScriptType
    {
        int32_t localFileIndex = 0;
        int64_t localIdentifier = 0;
    };
    struct External
    {
        std::string tempPath;
        uint32_t guid[4] = {};
        int32_t type = 0;
        std::string path;
    };

    std::string engineVersion = "2026.1.0f1";
    int32_t targetPlatform = 9;
    bool withTypeTrees = true;
    // Metadata in big-endian order; object bytes are written as given.
    bool bigEndian = false;
    std::string userInformation;
    std::vector<Type> types;
    std::vector<Object> objects; // written sorted by local identifier
    std::vector<ScriptType> scriptTypes;
    std::vector<External> externals;
    // Objects start at multiples of this in the data area.
    uint32_t objectAlignment = 8;

    // Where the parts landed in the file written last.
    struct Layout
    {
        uint32_t dataOffset = 0;
        std::vector<uint32_t> typeTreeOffsets; // per type, when trees are written
        std::vector<uint32_t> objectOffsets;   // per object of `objects`, from the file start
    };
    std::vector<uint8_t> Write(Layout* layout = nullptr) const;
};
