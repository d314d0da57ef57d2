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

// One row of the built-in table: the property's single-value name and the name its per-instance array is declared
// under (ids), its components, the length of the group it starts (0: none; 2 or more: itself and the rows after
// it) and the shader type of one element.
struct BuiltinInstancedProperty
{
    int32_t name;
    int32_t arrayName;
    uint8_t components;
    uint8_t groupLength;
    const char* shaderType;
};

// Fills the table's ids; every reader of the table runs it first (once, on whichever thread comes first).
void InitBuiltinInstancedProperties();
const BuiltinInstancedProperty& GetBuiltinInstancedProperty(int32_t row);
// The shader-side name of a built-in (as a struct member) and the property name it is recorded under.
const char* GetBuiltinInstancedMemberName(int32_t index);
const char* GetBuiltinInstancedPropertyName(int32_t index);
// The built-in index of a member name ID, 255 for an ordinary property.
uint8_t FindBuiltinInstanced(int32_t memberName);

// The text of a property-name ID, for messages.
const char* InstancedPropertyText(int32_t name);

// Adds the record of one struct member at the given byte offset, keeping the list ordered by (buffer, offset).
// A second record at the same buffer and offset, and a member of a type that cannot be instanced, add nothing.
// A stride of 0 means packed: the member's own size. Answers the position of the added record, -1 when none was
// added.
int32_t AddInstancedProperty(dynamic_array<InstancedProperty>& properties, const StructMember& member,
                             int32_t constantBuffer, int32_t offset, int32_t stride);

// Bit b set when the built-in group starting at row b (sprite flip and colour, the two light-probe sets, the two
// lightmap scale-offsets, the matrix and its inverse) lies packed in the records: same buffer, stride and
// element kind, each member right after the one before.
uint32_t FindContiguousBuiltinGroups(const dynamic_array<InstancedProperty>& properties);

class Matrix4x4f;

// Matrix writers: element `element` of `matrices` (matrixCount long), its inverse (zero when it has none), or
// both one after the other. An element outside the array writes zeros.
void WriteInstanceMatrix(int32_t element, float* destination, const Matrix4x4f* matrices, int32_t matrixCount);
void WriteInstanceInverseMatrix(int32_t element, float* destination, const Matrix4x4f* matrices, int32_t matrixCount);
void WriteInstanceMatrixPair(int32_t element, float* destination, const Matrix4x4f* matrices, int32_t matrixCount);

class Vector4f;

// The values of a draw given explicit per-instance arrays (a script's instanced mesh draw): the per-instance sheet
// (one counted reference, released on any thread), light-probe values shared by every instance when given, and
// an optional list that picks each instance's element of "zorva_ObjectToWorldArray".
struct ExplicitInstanceSource
{
    enum : uint8_t
    {
        kGivenFirstOrder = 1u << 0,
        kGivenSecondOrder = 1u << 1,
        kGivenProbeOcclusion = 1u << 2,
    };
    // Bit b keeps the built-in group starting at row b from being written as one block.
    uint32_t mergeSuppression;
    ShaderPropertySheet* sheet;
    float firstOrder[3][4];
    float secondOrder[4][4];
    float probeOcclusion[4];
    // The component of a per-instance "zorva_ProbesOcclusion" array that goes into the w of "zorva_SHC"; -1 none.
    int32_t occlusionChannel;
    uint8_t given;
    // -1 without a list.
    int32_t indexCount;
    const int32_t* indices;

    void InitDefault();
    // Takes a reference on the sheet; null coefficient sets and occlusion are not given.
    void Init(ShaderPropertySheet* perInstance, const Vector4f* firstOrderSH, const Vector4f* secondOrderSH,
              const Vector4f* occlusion, int32_t channel, int32_t listCount, const int32_t* list);
    void Release();
    void Assign(const ExplicitInstanceSource& other);
};

// Where an instanced value comes from: 0 the per-instance sheet, 1 the material's, 2 neither (index -1, offset 0).
int32_t FindInstancedPropertySource(int32_t name, int32_t kind, const ShaderPropertySheet* perInstance,
                                    const ShaderPropertySheet* material, int32_t& index, uint32_t& offset);

// Writes instances [first, first + count) of every property into the update blocks (one per constant buffer),
// instance k of the range at block + k × stride + offset. Per-instance arrays are read at the absolute instance
// index; instances past an array's end, and properties without one, take the material's value, else zeros
// ((1, 1, 1, 1) for the probe occlusion). The light-probe rows take the source's values when given. The matrix
// rows come from the per-instance "zorva_ObjectToWorldArray" and its inverses: instance k takes element k as far
// as the array goes, or with a list element index[k], zeros for an element outside the array and for instances
// past the list.
// Groups found by FindContiguousBuiltinGroups (and not suppressed by the source) are written one block per
// instance; 0 writes every entry on its own. Without `report` the warnings are left to another writer of the
// same batch (the fill job's first range).
void CopyInstancedPropertiesFromArrays(const dynamic_array<InstancedProperty>& properties, void* const* blocks,
                                       uint32_t first, uint32_t count, const ShaderPropertySheet* material,
                                       const ExplicitInstanceSource& source, uint32_t contiguousGroups = 0,
                                       bool report = true);

// One caller-supplied array for the property `name`: elementCount elements of kind 0, 1 or 2 (1, 4 or 16 floats).
struct SingleArrayInstanceSource
{
    // Bit b keeps the built-in group starting at row b from being written as one block.
    uint32_t mergeSuppression;
    const float* values;
    int32_t kind;
    uint32_t elementCount;
    int32_t name;
};

// Writes instances [first, first + count) of the entries named like the source's property: element k as far as
// the array goes, then the material's value, else zeros. Entries of other names, and integer entries, are left
// alone; an entry of another kind is reported and left alone. Built-in groups are written member by member, so
// that no member reads past the one array.
void CopyInstancedPropertiesFromSingleArray(const dynamic_array<InstancedProperty>& properties, void* const* blocks,
                                            uint32_t first, uint32_t count, const ShaderPropertySheet* material,
                                            const SingleArrayInstanceSource& source, bool report = true);

class RenderNodeQueue;
struct BatchInstanceData;

struct RenderNode;

// Whether a node was made by a sprite renderer (its draw is the sprite node draw), the only source of the sprite
// colour and flip rows; otherwise warns with the node's renderer.
bool CheckSpriteRendererForInstancing(const RenderNode& node);

// The per-instance values of a run of render nodes as the draw batcher collects them: each instance takes
// slotsPerInstance consecutive 16-byte slots, slot 0 its node and sub-mesh, the others the light-probe,
// occlusion and lightmap vectors its draw uploaded (seven from lightProbeSlot, one at occlusionSlot, two from
// lightmapSlot; 0 where the layout has none). So a run no longer breaks where those values change.
struct RenderNodeInstanceSource
{
    // Bit b keeps the built-in group starting at row b from being written as one block.
    uint32_t mergeSuppression;
    const BatchInstanceData* slots;
    uint32_t slotsPerInstance;
    uint32_t lightProbeSlot;
    uint32_t occlusionSlot;
    uint32_t lightmapSlot;
    const RenderNodeQueue* queue;

    const BatchInstanceData& Record(uint32_t instance) const;
    // Slot `slot` of an instance as four floats.
    const float* Vector(uint32_t instance, uint32_t slot) const;
};

// Writes instances [first, first + count) of the source's render nodes: each node's matrix and its inverse,
// LOD fade and rendering-layer mask; a sprite run's colours and flips; the light-probe, occlusion and lightmap
// rows from each instance's slots (zeros when the source has no slot for them); and ordinary values from each
// node's own custom sheet, else the material's, else zeros.
void CopyInstancedPropertiesFromRenderNodes(const dynamic_array<InstancedProperty>& properties, void* const* blocks,
                                            uint32_t first, uint32_t count, const ShaderPropertySheet* material,
                                            const RenderNodeInstanceSource& source, uint32_t contiguousGroups = 0,
                                            bool report = true);
