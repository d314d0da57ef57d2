#pragma once
// The flat draw record that a camera's render-node queue holds for one visible renderer, and the renderer
// data block it copies from the renderer in whole pieces. A node keeps its own references on the materials'
// shared data and the property sheets it points to, so it stays valid for the rest of the frame whatever
// happens to its renderer; its arrays and per-type data live in the queue's scratch pages.

#include "Runtime/Camera/ProbeSamplingContext.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;
class RenderNodeQueue;
class ShaderPropertySheet;
class SharedMaterialData;

// The transform data at the head of the renderer data block; written by the renderer's owner.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    // The world matrix of the previous frame, for motion vectors.
    Matrix4x4f prevWorldMatrix;
    AABB worldAABB;
    AABB localAABB;
    // Scale classification of the world matrix (bit 0 uniform, bit 1 non-uniform, bit 2 odd negative scale).
    uint32_t transformType;
    uint32_t transformUpdateFrame;
};

struct StaticBatchInfo
{
    uint16_t firstSubMesh;
    // 0: not statically batched.
    uint16_t subMeshCount;

    static const char* GetTypeString() { return "StaticBatchInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSubMesh, "firstSubMesh");
        transfer.Transfer(subMeshCount, "subMeshCount");
    }
};

// The block from the static-batch range to the renderer priority, copied into a node in one piece.
struct RendererData
{
    StaticBatchInfo staticBatchInfo;
    // ((sorting layer + 0x8000) mod 0x10000) << 16 | ((sorting order + 0x8000) mod 0x10000).
    uint32_t sortingKey;
    // Bits 12-31 the index of the sorting group (0xFFFFF: none), bits 0-11 the order within it.
    uint32_t sortingGroupWord;
    Vector4f lightmapST;
    Vector4f dynamicLightmapST;
    // 0xFFFF: none.
    uint16_t lightmapIndex;
    uint16_t dynamicLightmapIndex;
    uint32_t flags;
    uint32_t renderingLayerMask;
    int32_t rendererPriority;
};

// A material slot of a node: one reference held on the shared data.
struct RenderNodeMaterial
{
    SharedMaterialData* sharedMaterialData;
    // The material's custom render queue; -1 for the default material of an empty slot.
    int32_t customRenderQueue;
};

// One entry of a node's per-sub-mesh custom properties: one reference held on the sheet, which may be null.
struct RenderNodeCustomProperties
{
    ShaderPropertySheet* sheet;
    // Bit 0 clear, bits 1-31 the sheet's hash; 0 for no sheet.
    uint32_t hash;
    uint32_t layoutHash;
};

enum RenderNodeKind : uint32_t
{
    kRenderNodeRenderer = 0,
    // The per-type data begins with the bounds that shadow code uses instead of the world bounds.
    kRenderNodeShadowBounds = 1,
    kRenderNodeProjector = 2,
};

// A run of nodes handed to a batch draw function, with the draw batcher's own information.
struct BatchInstanceData
{
    uint32_t nodeIndex;
    uint32_t subMeshIndex;
    uint8_t perDraw[8];
};
struct RenderNodeBatchInfo;
struct RenderNodeBatch
{
    const BatchInstanceData* instances;
    size_t count;
    const RenderNodeBatchInfo* info;
};

// Per-type node operations; channels are the shader channels the prepared pass needs.
typedef void (*RenderNodeDrawFunction)(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels,
                                       uint32_t subMeshIndex);
typedef void (*RenderNodeBatchDrawFunction)(const RenderNodeQueue& queue, const RenderNodeBatch& batch,
                                            uint32_t channels);
// Releases the node's per-type data when the queue is cleared.
typedef void (*RenderNodeCleanupFunction)(RenderNodeQueue& queue, uint32_t nodeIndex);

enum RenderNodeBatchFlags : uint32_t
{
    kRenderNodeBatchable = 1u << 0,
    kRenderNodeInstancing = 1u << 1,
    kRenderNodeProceduralInstancing = 1u << 2,
    kRenderNodeInstancingWhenAlone = 1u << 3,
};

struct RenderNode
{
    TransformInfo transformInfo;
    RendererData rendererData;
    uint32_t nodeKind;
    // The renderer's layer; projector nodes keep their render queue here.
    int32_t layer;
    int32_t materialCount;
    // 24-bit identity of the drawn geometry, a key of the opaque sort; 0 = none.
    uint32_t geometryID;
    float lodFade;
    uint8_t lodMask;
    // Added to the node's camera distance when transparent nodes are sorted.
    float sortingDistanceBias;
    // One ShaderPropertySheet, or an array of RenderNodeCustomProperties (one per material slot from the
    // static batch's first sub-mesh on), or null.
    void* customProperties;
    // Bit 0: customProperties is an array; bits 1-31: the single sheet's hash.
    uint32_t customPropertyHash;
    uint32_t customPropertyLayoutHash;
    int16_t lightProbeProxyVolumeIndex;
    // Tie-break of transparent nodes at equal distance.
    uint16_t sortingSubOrder;
    int16_t reflectionProbeIndex;
    int16_t reflectionProbeImportance;
    // Read only while reflectionProbeIndex is set.
    AABB probeBounds;
    // Read only while its index is set.
    ProbeBlendCoordinates lightProbeCoordinates;
    RenderNodeMaterial* materials;
    void* perTypeData;
    RenderNodeDrawFunction draw;
    // Used instead of draw by passes that ask for it when renderer flag bit 9 is set.
    RenderNodeDrawFunction secondDraw;
    RenderNodeBatchDrawFunction batchDraw;
    RenderNodeCleanupFunction cleanup;
    uint32_t batchFlags;
    // A key of batching (a float for some types); nodes batch only when draw operations, flags and this agree.
    uint32_t batchParameter;
    // 0 for intermediate renderers.
    int32_t instanceID;
    BaseRenderer* renderer;

    bool HasCustomPropertyArray() const { return (customPropertyHash & 1u) != 0; }
};

// Drops the node's references: the custom sheets (as many array entries as the material count) and the
// material slots. Its per-type data is its cleanup operation's business.
void ReleaseRenderNodeReferences(RenderNode& node);
