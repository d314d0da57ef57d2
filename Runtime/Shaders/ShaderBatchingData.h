#pragma once
// What the batched render path needs of a shader, worked out once right after its runtime form is built:
// per-material data lives in the constant buffer "ZorvaPerMaterial" and per-object data in "ZorvaPerDraw".
// The shader keeps the per-material layout (which property goes to which offset, in which type), its size,
// the table of material textures its programs bind and whether any sub-shader can be drawn batched; each
// sub-shader keeps a compatibility code with the offending name and its per-draw layout; each compiled
// variant keeps where its built-in and material textures and its three special buffers are bound.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/BuiltinPerRenderer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ShaderImpl;

// Compatibility codes of a sub-shader; the per-draw check adds its own (4 to 8, 13, 17, 18).
enum ShaderBatchingCode : int32_t
{
    kBatchingCompatible = 0,
    kBatchingNoProgram = 1,
    kBatchingBuiltinOutsidePerDraw = 9,
    kBatchingMaterialPropertyOutsidePerMaterial = 10,
    kBatchingMaterialPropertyAsBuffer = 11,
    kBatchingBuiltinTextureStages = 12,
    kBatchingPerMaterialSize = 15,
    kBatchingPerMaterialKind = 16,
    // More distinct material textures than the table holds.
    kBatchingTooManyTextures = 19,
};

enum : int32_t
{
    kMaxBatchingMaterialTextures = 64,
    kBuiltinBatchingTextureCount = 7,
};

// One member of "ZorvaPerMaterial": kind 0 scalar, 1 vector, 2 matrix; data type as the program declares it
// (0 float, 1 int, 2 byte, 3 half, 4 short, 5 unsigned int).
struct ShaderBatchingLayoutEntry
{
    int32_t name;
    int32_t kind;
    int32_t offset;
    int32_t componentCount;
    int32_t byteSize;
    int32_t dataType;
};

struct ShaderBatchingData
{
    struct TextureSlot
    {
        int32_t propertyID;
        int32_t dimension;
    };
    int32_t textureCount = 0;
    TextureSlot textures[kMaxBatchingMaterialTextures];
    // Sorted by offset.
    dynamic_array<ShaderBatchingLayoutEntry> perMaterialLayout{kMemDynamicArray};
    // -1: no "ZorvaPerMaterial" seen.
    int32_t perMaterialSize = -1;
    uint32_t instancingArrayMask = 0;
    bool compatible = false;

    ShaderBatchingData() { Reset(); }
    void Reset();
};

struct SubShaderBatchingData
{
    int32_t code = kBatchingNoProgram;
    core::string name{kMemString};
    PerDrawBufferLayout perDraw;
};

struct SubProgramBatchingData
{
    struct Binding
    {
        int32_t textureIndex;
        int32_t samplerIndex;
    };
    struct MaterialTexture
    {
        // Position in the shader's material-texture table.
        int32_t tableIndex;
        int32_t textureIndex;
        int32_t samplerIndex;
    };
    // By built-in slot: "zorva_DynamicLightmap", "zorva_DynamicDirectionality", "zorva_Lightmap",
    // "zorva_LightmapInd", "zorva_ProbeVolumeSH", "zorva_SpecCube0", "zorva_SpecCube1".
    Binding builtinTextures[kBuiltinBatchingTextureCount];
    int32_t builtinTextureCount = 0;
    int32_t materialTextureCount = 0;
    MaterialTexture materialTextures[kMaxBatchingMaterialTextures];
    int32_t perMaterialSlot = -1;
    int32_t perDrawSlot = -1;
    int32_t instancingSlot = -1;
    uint32_t instancingMask = 0;
    int32_t instancingStructSize = 0;

    SubProgramBatchingData() { Reset(); }
    void Reset();
};

// The built-in slot of a texture name, or -1 (names are compared exactly).
int32_t GetBuiltinBatchingTextureSlot(const char* name);

// Fills the shader's data and every sub-shader's and variant's records; 0 without a runtime form, else 1.
int32_t ComputeBatchingData(ShaderImpl* impl, ShaderBatchingData& data);
