#pragma once
// Per-frame geometry: the device's dynamic vertex buffer and the buffers behind it.
//
// DynamicVBO runs a four-step chunk protocol: get a chunk (where to write), write it, release it with the
// counts actually written, draw it (once or more, until the next chunk). Quads become triangles on devices
// that cannot draw them. Each device owns one, made on first use (GfxDevice::GetDynamicVBO); the threaded
// client installs its own that stages chunks for the render thread.
//
// The chunks live in per-thread shared buffers: one vertex and one index buffer for every thread that writes
// dynamic geometry, so geometry jobs reserve and write without locks. Renderers that need a buffer for a
// whole frame acquire a standalone one, recycled when the frame ends.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class GfxBuffer;
struct VertexDeclaration;

enum DynamicBufferKind : uint32_t
{
    kDynamicBufferNone = 0,
    kDynamicBufferVertex = 1,
    kDynamicBufferIndex = 2,
};

// Memory blocks a device keeps for dynamic buffers (GfxDevice::CreateDynamicBuffer hands one out with each
// buffer): each time the buffer needs storage for the frame it asks for `size` fresh bytes, which the buffer
// then holds. Devices without such blocks hand out none.
class DynamicVBOScratchMemory
{
public:
    virtual ~DynamicVBOScratchMemory() = default;
    virtual void AllocateStorage(GfxBuffer* buffer, uint32_t size) = 0;
};

// The result of every reservation: the buffer written into. A device that keeps memory blocks of its own for
// dynamic buffers attaches the buffer's DynamicVBOScratchMemory, and a standalone buffer it keeps mapped gives
// its CPU address.
struct DynamicBufferHandle
{
    GfxBuffer* buffer;
    uint8_t standalone;
    uint32_t kind;
    void* deviceBlock;
    void* mapped;
};
static_assert(sizeof(DynamicBufferHandle) == 32, "chunk descriptors are 32 bytes");

// What a chunk is drawn with: the declaration, and the channels a shader asks for against those the written
// vertices have (a missing one may need the device's default-values stream).
struct DynamicVBOChunkDrawParams
{
    VertexDeclaration* declaration;
    uint32_t requestedChannels;
    uint32_t availableChannels;
};

// Primitive modes of a chunk, numbered as sub-mesh topologies.
enum DynamicVBOMode : int32_t
{
    kDynamicVBONoChunk = -1,
    kDynamicVBOTriangles = 0,
    kDynamicVBOTriangleStrip = 1,
    kDynamicVBOQuads = 2,
    kDynamicVBOLines = 3,
    kDynamicVBOLineStrip = 4,
    kDynamicVBOPoints = 5,
};

class DynamicVBO
{
public:
    // Sizes of the shared and standalone buffers and of quad emulation.
    static constexpr uint32_t kMinVertexBufferSize = 0x100000;
    static constexpr uint32_t kVertexBufferGranularity = 0x10000;
    static constexpr uint32_t kMinIndexBufferSize = 0x20000;
    static constexpr uint32_t kIndexBufferGranularity = 0x800;
    static constexpr uint32_t kMaxQuadSourceIndices = 16384;
    static constexpr uint32_t kMaxQuadVerticesPerDraw = 0x4000;

    explicit DynamicVBO(GfxDevice& device);
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // False when nothing can be written; both pointers are null then and no chunk is open.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexSize, uint32_t indexCount, int32_t mode,
                          void** outVertices, void** outIndices);
    bool GetChunkWith16BitIndices(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t mode,
                                  void** outVertices, void** outIndices)
    {
        return GetChunk(stride, vertexCount, 2, indexCount, mode, outVertices, outIndices);
    }
    // At most what was asked for.
    virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices);
    // The record must stay alive until the chunk is drawn (the threaded buffer draws it later).
    virtual void DrawChunk(const DynamicVBOChunkDrawParams& params);
    // Deletes the shared buffers of every thread.
    virtual void ReleaseAllThreadBuffers();

    GfxDevice& GetDevice() const { return m_Device; }
    // The open or last released chunk.
    const DynamicBufferHandle& GetVertexHandle() const { return m_VertexHandle; }
    const DynamicBufferHandle& GetIndexHandle() const { return m_IndexHandle; }
    uint32_t GetStride() const { return m_Stride; }
    uint32_t GetIndexSize() const { return m_IndexSize; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetIndexCount() const { return m_IndexCount; }
    int32_t GetMode() const { return m_Mode; }
    bool HasIndices() const { return m_HasIndices != 0; }

protected:
    bool EmulatesQuads() const;
    void ResetChunk();
    void FailChunk(void** outVertices, void** outIndices);
    void ConvertQuads();

    DynamicBufferHandle m_VertexHandle;
    DynamicBufferHandle m_IndexHandle;
    uint32_t m_Stride;
    uint32_t m_IndexSize;
    uint32_t m_VertexCount;
    uint32_t m_IndexCount;
    int32_t m_Mode;
    uint8_t m_HasIndices;
    GfxDevice& m_Device;
    dynamic_array<uint16_t> m_QuadIndices;
};

// The device's own dynamic vertex buffer, made under `label`.
DynamicVBO* CreateDynamicVBO(GfxDevice& device, MemLabelId label);

// Reserves count x stride bytes in the calling thread's shared buffer of `kind` and gives a handle on it; the
// write goes through the device's BeginBufferWrite at GetDynamicBufferOffset(handle).
DynamicBufferHandle BeginDynamicBufferWrite(GfxDevice& device, uint32_t kind, uint32_t count, uint32_t stride);
// 0 for a standalone handle or kind 0; otherwise the calling thread's chunk offset of that kind.
uint64_t GetDynamicBufferOffset(const DynamicBufferHandle& handle);
// A shared handle recorded on one thread, as the calling thread's shared buffer of the same kind.
DynamicBufferHandle ResolveDynamicBufferHandle(const DynamicBufferHandle& handle);
// A buffer of at least `size` bytes for the rest of the frame.
DynamicBufferHandle AcquireStandaloneDynamicBuffer(GfxDevice& device, uint32_t kind, uint32_t size);
// End of frame: this frame's standalone buffers go back to their free lists.
void RecycleStandaloneDynamicBuffers();
// The device is going: standalone buffers are deleted and every thread's shared buffers with them.
void ReleaseStandaloneDynamicBuffers(GfxDevice& device);
// Devices whose dynamic buffers restart at zero for every chunk.
bool IsRestartModeDevice(const GfxDevice& device);
// The buffer mode decided by the first reservation: 5 not yet, 2 append, 1 restart.
int32_t GetDynamicBufferMode();
// The size the calling thread's shared buffer of `kind` has (0 without one).
uint32_t GetThreadDynamicBufferSize(uint32_t kind);
