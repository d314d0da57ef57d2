#pragma once
// The records a canvas and its jobs share: the per-renderer render instruction and the canvas's list of
// them, the per-material-slot batch instruction the gather makes, the batches and draws the batch job
// writes, the canvas's device buffers and the job settings. Instructions are fixed-size (at most eight
// material slots and sub-meshes) so the jobs read them without indirection, except through the mesh.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxBuffer;
class ShaderPropertySheet;

namespace UI
{
constexpr int kMaxInstructionSlots = 8;
constexpr uint32_t kMaxDrawVertices = 65535;

// Canvas-space box; empty as min +infinity and max -infinity.
struct CanvasBounds
{
    Vector3f min;
    Vector3f max;

    static CanvasBounds Empty();
    bool IsEmpty() const;
    void Encapsulate(const CanvasBounds& other);
};

struct CanvasRenderData;

// Where a renderer's instruction lives in its canvas's list.
struct RenderInstructionHandle
{
    CanvasRenderData* list = nullptr;
    int32_t instructionIndex = -1;
    int32_t handleIndex = -1;
    int32_t absoluteDepth = -1;

    void Reset()
    {
        list = nullptr;
        instructionIndex = -1;
        handleIndex = -1;
        absoluteDepth = -1;
    }
};

enum RenderInstructionChangeLevel : uint16_t
{
    kInstructionStructureChanged = 2,
    kInstructionColorChanged = 4,
};

struct RenderInstruction
{
    int32_t materials[kMaxInstructionSlots];
    SubMesh subMeshes[kMaxInstructionSlots];
    int32_t drawCount;
    int32_t texture;
    int32_t alphaTexture;
    float textureSize[4];
    SharedMeshData* mesh;
    int32_t index;
    Matrix4x4f matrix;
    CanvasBounds localBounds;
    CanvasBounds canvasBounds;
    float rectA[4];
    float rectB[4];
    ColorRGBAf color;
    float inheritedAlpha;
    float clipRect[4];
    uint16_t changeLevel;
    bool alphaOnlyTexture;
    bool rectClipping;
    bool nestedCanvas;
    bool flat;
    bool cull;
    bool cullTransparentMesh;

    RenderInstruction();
    // Drops the mesh reference.
    void ReleaseMesh();
};

// A canvas's instruction list.
struct CanvasRenderData
{
    enum Flags : uint16_t
    {
        kRebuildBatches = 2,
        kCollectAgain = 4,
    };

    Matrix4x4f worldToRoot;
    dynamic_array<RenderInstructionHandle*> handles{kMemDynamicArray};
    dynamic_array<RenderInstruction> instructions{kMemDynamicArray};
    uint32_t totalVertices = 0;
    uint32_t totalIndices = 0;
    uint16_t flags = 0;

    CanvasRenderData() { worldToRoot.SetIdentity(); }
    ~CanvasRenderData() { Destroy(); }
    CanvasRenderData(const CanvasRenderData&) = delete;
    CanvasRenderData& operator=(const CanvasRenderData&) = delete;

    // Appends a default instruction and registers the handle for it.
    void Register(RenderInstructionHandle& handle);
    // Forgets one handle; its instruction stays until the next collection, without its mesh.
    void Release(RenderInstructionHandle& handle);
    // Resets every handle and instruction, keeping the storage.
    void Clear();
    void Destroy();
};

// One drawable material slot of a render instruction, or a nested-canvas marker.
struct alignas(16) BatchInstruction
{
    int32_t material;
    int32_t texture;
    int32_t alphaTexture;
    float texelSize[4];
    SharedMeshData* mesh;
    SubMesh subMesh;
    int32_t index;
    Matrix4x4f transform;
    float rectA[4];
    float rectB[4];
    CanvasBounds bounds;
    ColorRGBAf color;
    float inheritedAlpha;
    float clipRect[4];
    uint8_t alphaOnlyTexture;
    uint8_t rectClipping;
    uint8_t nestedCanvas;
    uint8_t flat;
    uint8_t valid;
};

struct InstructionSortKey
{
    int32_t index;
    int32_t depth;
    int32_t material;
    uint32_t texture;
};

struct CanvasBatch
{
    uint8_t nestedCanvas;
    int32_t material;
    int32_t firstDraw;
    int32_t drawCount;
};

struct CanvasDraw
{
    ShaderPropertySheet* sheet = nullptr;
    DrawRange range = {uint32_t(-1), 0, 0, 0, 0, 0, 0};
};

// What the geometry job writes for one sorted batch instruction.
struct alignas(16) BatchItem
{
    SharedMeshData* mesh;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t firstIndexByte;
    uint32_t indexCount;
    Matrix4x4f transform;
    ColorRGBAf color;
    uint32_t drawBaseVertex;
    uint8_t valid;
};

// Deletes one device buffer through the device; nothing for null or without a device.
void DestroyDeviceBuffer(GfxBuffer* buffer);

// A canvas's device buffers; counted on the main thread by the canvas and the batch renderers drawing it.
struct CanvasBuffers
{
    int32_t label;
    int32_t refCount;
    GfxBuffer* vertexBuffer;
    GfxBuffer* indexBuffer;

    void AddRef() { ++refCount; }
    // Deletes both buffers through the device with the last reference.
    void Release();
};

struct CanvasJobSettings
{
    bool notWorldSpace = true;
    float bucketNormalizedSize = 0.1f;
    int32_t rectBucketSize = 120;
    int32_t shaderChannels = 0;
};

// Shared by one canvas's jobs; freed by the geometry job.
struct CanvasJobData
{
    int32_t vertexTotal;
    int32_t indexTotal;
    int32_t batchInstructionCount;
    BatchInstruction* gathered;
    BatchInstruction* sorted;
    BatchItem* items;
    CanvasBounds bounds;
};

struct CanvasBatchData
{
    dynamic_array<CanvasBatch> batches{kMemDynamicArray};
    dynamic_array<CanvasDraw> draws{kMemDynamicArray};
    int32_t drawsUsed = 0;
    CanvasBounds bounds = CanvasBounds::Empty();
    CanvasBuffers* buffers = nullptr;
    int32_t channelMask = 0;
    JobFence batchFence;
    uint32_t geometryFence = uint32_t(-1);

    CanvasBatchData() = default;
    ~CanvasBatchData() { Release(); }
    CanvasBatchData(const CanvasBatchData&) = delete;
    CanvasBatchData& operator=(const CanvasBatchData&) = delete;

    // Drops every sheet, completes the geometry job, drops the buffers.
    void Release();
    void CompleteGeometryJob();
};

// Stride and channel mask of the canvas vertex layout for the canvas shader channel flags.
uint32_t GetCanvasVertexStride(int32_t shaderChannels);
int32_t GetCanvasVertexChannelMask(int32_t shaderChannels);
// The vertex layout of a channel mask, for the draw's declaration.
void BuildCanvasVertexChannels(int32_t channelMask, struct VertexChannelsInfo& out);
} // namespace UI
