#pragma once
// Per-instance properties of instancing constant buffers: the records the batcher keeps for every struct member
// it writes, the table of built-in instanced properties, and the copiers that write the values of a run of
// instances from a property sheet's arrays straight into constant-buffer update memory.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ShaderPropertySheet;
struct StructMember;

enum InstancedElementKind : uint8_t
{
    kInstancedFloat = 0,
    kInstancedHalf = 1,
    kInstancedInt = 2,
};

enum InstancedShape : uint8_t
{
    kInstancedScalar = 0,
    kInstancedVector = 1,
    kInstancedMatrix = 2,
};

struct InstancedProperty
{
    int32_t name;
    uint8_t constantBuffer;
    // 0 to 15 for a property of the built-in table, 255 otherwise.
    uint8_t builtin;
    // Low nibble the element kind, high nibble the shape.
    uint8_t type;
    uint8_t componentCount;
    uint16_t offset;
    uint16_t stride;

    uint8_t Kind() const { return type & 0xF; }
    uint8_t Shape() const { return type >> 4; }
    uint32_t ElementSize() const { return Kind() == kInstancedHalf ? 2 : 4; }
    uint32_t End() const { return uint32_t(offset) + componentCount * ElementSize(); }
};
static_assert(sizeof(InstancedProperty) == 12, "instanced property records are 12 bytes");

enum : uint8_t
{
    kNotBuiltinInstanced = 255,
    kBuiltinInstancedCount = 16,
};

enum BuiltinInstancedIndex : uint8_t
{
    kInstancedRenderingLayer = 0,
    kInstancedLODFade = 1,
    kInstancedSpriteFlip = 2,
    kInstancedSpriteColor = 3,
    kInstancedSHFirst = 4,
    kInstancedSHLast = 10,
    kInstancedProbesOcclusion = 11,
    kInstancedLightmapST = 12,
    kInstancedDynamicLightmapST = 13,
    kInstancedObjectToWorld = 14,
    kInstancedWorldToObject = 15,
};

// The shader-side name of a built-in (as a struct member) and the property name it is recorded under.
const char* GetBuiltinInstancedMemberName(int32_t index);
const char* GetBuiltinInstancedPropertyName(int32_t index);
// The built-in index of a member name ID, 255 for an ordinary property.
uint8_t FindBuiltinInstanced(int32_t memberName);

// The text of a property-name ID, for messages.
const char* InstancedPropertyText(int32_t name);

// Adds the record of one struct member at the given byte offset, keeping the list ordered by (buffer, offset).
// A second record at the same buffer and offset, and a member of a type that cannot be instanced, add nothing.
// Answers the position of the added record, -1 when none was added.
int32_t AddInstancedProperty(dynamic_array<InstancedProperty>& properties, const StructMember& member,
                             int32_t constantBuffer, int32_t offset, int32_t stride);

class Matrix4x4f;

// Matrix writers: element `element` of `matrices` (matrixCount long), its inverse (zero when it has none), or
// both one after the other. An element outside the array writes zeros.
void WriteInstanceMatrix(int32_t element, float* destination, const Matrix4x4f* matrices, int32_t matrixCount);
void WriteInstanceInverseMatrix(int32_t element, float* destination, const Matrix4x4f* matrices,
                                int32_t matrixCount);
void WriteInstanceMatrixPair(int32_t element, float* destination, const Matrix4x4f* matrices, int32_t matrixCount);

// Writes instances [first, first + count) of every property from the sheet's arrays into the update blocks
// (one per constant buffer), instance k of the run at block + k × stride + offset. Elements past an array's
// end, and properties the sheet lacks, are zeros ((1, 1, 1, 1) for the probe occlusion). The world-to-object
// rows are the inverses of the sheet's "zorva_ObjectToWorldArray".
void CopyInstancedPropertiesFromSheet(const dynamic_array<InstancedProperty>& properties,
                                      const ShaderPropertySheet& sheet, uint32_t first, uint32_t count,
                                      void* const* blocks);

class RenderNodeQueue;
struct BatchInstanceData;
struct BuiltinShaderParamValues;

// Writes instances [first, first + count) of a run of render-node records (instance k is records[first + k]):
// each node's matrix and its inverse, LOD fade and rendering-layer mask; the per-instance light-probe,
// occlusion and lightmap rows from the device block `builtins` (the draw batcher flushes a run whenever it
// uploads new ones, so one run shares them); and ordinary values from each node's own custom sheet, else the
// material's, else zeros.
void CopyInstancedPropertiesFromRenderNodes(const dynamic_array<InstancedProperty>& properties,
                                            const RenderNodeQueue& queue, const BatchInstanceData* records,
                                            uint32_t first, uint32_t count, const ShaderPropertySheet* material,
                                            const BuiltinShaderParamValues& builtins, void* const* blocks);
