#pragma once
// The parameter layout of one GPU program: what it reads (loose values, constant buffers with their values
// and struct arrays, textures, buffers, random-write images and samplers) and where. It is filled once, by
// the shader layer from a variant's serialized lists or by a back end from its own reflection, made ready,
// and then turns property sheets into the value stream the device consumes at draw time:
//
//   loose values:      per parameter u32 (elements << 16 | position), elements of 4, 16 or 64 bytes; 0xFFFF
//   constant buffers:  the same per buffer (0xFFFF alone for a buffer bound whole or filled elsewhere)
//   textures:          u32 count, 16-byte GfxTextureBinding records
//   buffers:           (i32 position, i32 buffer) pairs, then -1
//   samplers:          u32 count, 8-byte GfxSamplerBinding records
//   buffer bindings:   u32 count, 16-byte records (constant-buffer position, buffer, offset, size)

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ShaderPropertySheet;
struct BuiltinShaderParamValues;

struct GfxTextureBinding
{
    int32_t textureIndex;
    int32_t samplerIndex;
    // Bits 0-7 the dimension, bit 8 multisampled.
    int32_t flags;
    TextureID texture;
};
static_assert(sizeof(GfxTextureBinding) == 16, "texture binding records are 16 bytes");

struct GfxSamplerBinding
{
    int32_t bindPoint;
    uint32_t samplerState;
};

enum ShaderParamType : int32_t
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
    kShaderParamHalf = 3,
    kShaderParamUInt = 5,
};

enum : uint8_t
{
    kValueParamMatrix = 1u << 0,
    // A matrix the shader reads as an array of row vectors.
    kValueParamVectorized = 1u << 1,
};

// The built-in matrices in slot order.
enum BuiltinDrawMatrixSlot : int32_t
{
    kBuiltinObjectToWorld = 0,
    kBuiltinWorldToObject = 1,
    kBuiltinMatrixV = 2,
    kBuiltinMatrixInvV = 3,
    kBuiltinProjection = 4,
    kBuiltinMatrixVP = 5,
};

struct ValueParameter
{
    int32_t name;
    // Location of a plain uniform, or byte offset in its constant buffer or struct.
    int32_t index;
    // 0 for a non-array.
    int32_t arraySize;
    int32_t type;
    uint8_t rowCount;
    uint8_t columnCount;
    uint8_t flags;

    bool IsMatrix() const { return (flags & kValueParamMatrix) != 0; }
    int32_t ElementCount() const { return arraySize > 0 ? arraySize : 1; }
};

struct StructMember
{
    int32_t name;
    int32_t index;
    int32_t type;
    uint8_t rowCount;
    uint8_t columnCount;
    uint8_t flags;
};

struct StructParameter
{
    int32_t name;
    // Byte offset of the first member in the buffer; stride between elements; elements seen.
    int32_t offset;
    int32_t stride;
    int32_t elementCount;
    dynamic_array<StructMember> members{kMemDynamicArray};
};

enum ConstantBufferKind : int32_t
{
    kConstantBufferOrdinary = 0,
    kConstantBufferInstancing = 1,
    kConstantBufferStereo = 2,
};

struct ConstantBuffer
{
    int32_t name = -1;
    dynamic_array<ValueParameter> values{kMemDynamicArray};
    dynamic_array<StructParameter> structs{kMemDynamicArray};
    int32_t size = 0;
    int32_t bindIndex = -1;
    int32_t kind = kConstantBufferOrdinary;
    uint32_t scalarCount = 0, vectorCount = 0, matrixCount = 0;
};

struct TextureParameter
{
    int32_t name;
    int32_t index;
    int32_t samplerIndex;
    int32_t multiSampled;
    int32_t dimension;
};

struct UAVParameter
{
    int32_t name;
    int32_t index;
    int32_t originalIndex;
};

struct BufferParameter
{
    int32_t name;
    int32_t index;
    // Counter binding and offset of a buffer with an atomic counter; -1 without.
    int32_t counterIndex;
    int32_t counterOffset;
};

struct BuiltinMatrixParameter
{
    int32_t index = -1;
    int16_t rowCount = 0;
    int16_t columnCount = 0;
    // The enclosing constant buffer: name id and size, and its position in the list (-1 for none).
    int32_t bufferName = 0;
    int32_t bufferSize = 0;
    int32_t bufferIndex = -1;
    uint8_t flags = 0;
};

// Values of one group that did not come from the local sheet, so that a recorded stream can be refreshed.
struct ValueDependency
{
    uint32_t streamOffset;
    int32_t name;
    uint32_t sourceOffset;
    int32_t sourceCount;
    int32_t parameterCount;
};

struct ValueDependencies
{
    dynamic_array<ValueDependency> groups[3]{dynamic_array<ValueDependency>(kMemDynamicArray),
                                             dynamic_array<ValueDependency>(kMemDynamicArray),
                                             dynamic_array<ValueDependency>(kMemDynamicArray)};
    int32_t elementTotals[3] = {};
    dynamic_array<ValueDependency> textures{kMemDynamicArray};
    dynamic_array<ValueDependency> buffers{kMemDynamicArray};
};

class GpuProgramParameters
{
public:
    GpuProgramParameters();

    // Each add turns the name into a property id; with a name list, plain ids (and -1) are appended to it.
    void AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension,
                        int32_t cbIndex, int32_t cbMemberIndex, dynamic_array<int32_t>* nameList);
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount,
                        int32_t columnCount, int32_t cbIndex, int32_t cbMemberIndex, dynamic_array<int32_t>* nameList,
                        uint8_t flags = kValueParamMatrix);
    void AddValueParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount,
                       int32_t columnCount, int32_t cbIndex, int32_t cbMemberIndex, dynamic_array<int32_t>* nameList,
                       uint8_t flags);
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t multiSampled, int32_t dimension,
                         dynamic_array<int32_t>* nameList);
    void AddUAVParam(const char* name, int32_t index, int32_t originalIndex, dynamic_array<int32_t>* nameList);
    void AddBufferParam(const char* name, int32_t index, dynamic_array<int32_t>* nameList, int32_t counterIndex = -1,
                        int32_t counterOffset = -1);
    // Appends a constant buffer; kind 1 for a name beginning "ZorvaInstancing". Answers its position.
    int32_t AddConstantBuffer(const char* name, int32_t size, int32_t bindIndex);
    // Appends a struct to a constant buffer; answers its position, -1 for a buffer outside the list.
    int32_t AddStructParam(const char* name, int32_t cbIndex, int32_t offset, int32_t stride, int32_t elementCount);
    void AddSampler(int32_t bindPoint, uint32_t samplerState);
    // The binding of each of the program's atomic counter buffers, in the program's order.
    void AddAtomicCounterBinding(int32_t binding) { m_AtomicCounterBindings.push_back(binding); }
    void MakeReady();

    // Value streams; see the top of the file.
    void PrepareValues(const ShaderPropertySheet* localSheet, const ShaderPropertySheet* globalSheet,
                       dynamic_array<uint8_t>& stream, uint32_t baseOffset, ValueDependencies* dependencies,
                       bool* outUsesDefaultTexture) const;
    // Only what the sheet holds: values it lacks keep those the pass applied (per-renderer overrides).
    void PrepareValuesFromSheet(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& stream) const;
    // Only the values read from the device's built-in vectors and matrices, as `builtins` holds them now: the
    // per-object values (lightmap scale-offset, harmonics, LOD fade, winding) that loops change between draws
    // of a pass that stays applied. Appends nothing when the layout reads no built-in value.
    void PrepareBuiltinValues(const BuiltinShaderParamValues& builtins, dynamic_array<uint8_t>& stream) const;
    bool ReadsBuiltinValues() const { return m_ReadsBuiltinValues; }

    const dynamic_array<ValueParameter>& GetValues() const { return m_Values; }
    dynamic_array<ValueParameter>& GetValues() { return m_Values; }
    const dynamic_array<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    dynamic_array<ConstantBuffer>& GetConstantBuffers() { return m_ConstantBuffers; }
    const dynamic_array<TextureParameter>& GetTextures() const { return m_Textures; }
    const dynamic_array<UAVParameter>& GetUAVs() const { return m_UAVs; }
    const dynamic_array<BufferParameter>& GetBuffers() const { return m_Buffers; }
    const dynamic_array<GfxSamplerBinding>& GetSamplers() const { return m_Samplers; }
    const dynamic_array<int32_t>& GetAtomicCounterBindings() const { return m_AtomicCounterBindings; }
    const BuiltinMatrixParameter& GetBuiltinMatrix(int32_t slot) const { return m_BuiltinMatrices[slot]; }
    BuiltinMatrixParameter& GetBuiltinMatrix(int32_t slot) { return m_BuiltinMatrices[slot]; }
    uint32_t GetScalarCount() const { return m_ScalarCount; }
    uint32_t GetVectorCount() const { return m_VectorCount; }
    uint32_t GetMatrixCount() const { return m_MatrixCount; }
    uint32_t GetValuesSize() const { return m_ValuesSize; }

private:
    dynamic_array<ValueParameter>* ValueListOf(int32_t cbIndex);

    uint32_t m_ScalarCount = 0, m_VectorCount = 0, m_MatrixCount = 0;
    uint32_t m_ValuesSize = 0;
    bool m_ReadsBuiltinValues = false;
    dynamic_array<ValueParameter> m_Values{kMemDynamicArray};
    dynamic_array<TextureParameter> m_Textures{kMemDynamicArray};
    dynamic_array<UAVParameter> m_UAVs{kMemDynamicArray};
    dynamic_array<BufferParameter> m_Buffers{kMemDynamicArray};
    dynamic_array<GfxSamplerBinding> m_Samplers{kMemDynamicArray};
    dynamic_array<ConstantBuffer> m_ConstantBuffers{kMemDynamicArray};
    dynamic_array<int32_t> m_AtomicCounterBindings{kMemDynamicArray};
    BuiltinMatrixParameter m_BuiltinMatrices[6];
};

// Read one counted section of a value stream, hand it to the device and answer the position after it.
const uint8_t* ApplyTextureBindings(const uint8_t* stream, GfxDevice& device, int32_t stage);
const uint8_t* ApplySamplerBindings(const uint8_t* stream, GfxDevice& device, int32_t stage);
