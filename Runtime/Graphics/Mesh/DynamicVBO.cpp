/*
 * Hands out short-lived vertex and index space for geometry that is rebuilt as it is drawn.
 * GetChunk reserves space and opens it for writing, ReleaseChunk commits what was really written,
 * and DrawChunk issues the draws, in that order. Shared space comes from buffers kept per thread
 * and per kind, and a shared handle finds its offset in the calling thread's record, so all three
 * steps belong on one thread. Standalone buffers are a separate, locked pool whose handles are
 * reused after a recycle. Quads on hardware without them become triangle lists at release.
 */
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
namespace dynamicvbo_detail
{
// Append places a chunk behind the previous one while it fits; restart begins every chunk at
// offset 0. Undecided lasts until some thread has to create its first shared buffer.
enum : int32_t
{
    kModeUndecided = 5,
    kModeAppend = 2,
    kModeRestart = 1,
};

// One value for all threads and devices, decided once and not returned to undecided afterwards.
std::atomic<int32_t> s_BufferMode{kModeUndecided};

// One kind of a thread's shared buffers.
struct ThreadBufferRecord
{
    // The device that made the buffer and deletes it.
    GfxDevice* device;
    GfxBuffer* buffer;
    // The DynamicVBOScratchMemory made along with the buffer, or null on devices that give the
    // buffer its storage directly. Deleted together with the buffer.
    void* deviceBlock;
    // Byte offset of the latest chunk only; each reservation overwrites it.
    uint64_t chunkOffset;
    // Byte just past the latest chunk, where append mode looks for room next.
    uint64_t used;
};

// A thread's shared vertex (record 0) and index (record 1) buffers. The node comes first: the global stack
// links states through it.
struct DynamicBufferThreadState
{
    AtomicNode node;
    ThreadBufferRecord records[2];
    // The value of s_StateGeneration when the state was made; a difference marks the state as
    // outdated.
    uint32_t generation;
};

// A new generation after each engine shutdown: every thread then starts a new state.
std::atomic<uint32_t> s_StateGeneration{1};
thread_local DynamicBufferThreadState* t_ThreadState = nullptr;

// The local static is created by whichever thread gets here first, and simultaneous first callers
// wait for it.
AtomicStack& GetThreadStates()
{
    static AtomicStack* stack = AtomicStack::Create();
    return *stack;
}

void NewThreadStateGeneration(void*)
{
    s_StateGeneration.fetch_add(1, std::memory_order_acq_rel);
}
RuntimeInitCallbackRegistration s_ThreadStateCleanup(nullptr, &NewThreadStateGeneration, -1000000);

// Creates the calling thread's state on first use. Zeroed memory means both records start without
// device or buffer, which is what makes the first reservation create one.
DynamicBufferThreadState& CurrentThreadState()
{
    const uint32_t generation = s_StateGeneration.load(std::memory_order_acquire);
    DynamicBufferThreadState* state = t_ThreadState;
    if (state == nullptr || state->generation != generation)
    {
        state = ZORVA_NEW(DynamicBufferThreadState, kMemGfxDevice)();
        std::memset(state, 0, sizeof(*state));
        // ReleaseAllThreadBuffers gets from a node back to its state through this slot, so it has
        // to be filled before the push shows the node to other threads.
        state->node._data[0] = state;
        state->generation = generation;
        GetThreadStates().Push(&state->node);
        t_ThreadState = state;
    }
    return *state;
}

// Every kind except index lands on the vertex record, kDynamicBufferNone included; the handle
// functions turn that one away first.
ThreadBufferRecord& RecordOfKind(DynamicBufferThreadState& state, uint32_t kind)
{
    return state.records[kind == kDynamicBufferIndex ? 1 : 0];
}

// Rounds up to a multiple of any alignment, not just powers of two, because vertex strides are
// passed in: 100 with stride 12 gives 111 / 12 * 12 = 108. Alignment 0 leaves the value as it is.
uint64_t AlignUp64(uint64_t value, uint64_t alignment)
{
    return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

uint32_t SharedBufferSize(uint32_t kind, uint64_t request)
{
    if (kind == kDynamicBufferIndex)
        return uint32_t(AlignUp64(std::max<uint64_t>(request, DynamicVBO::kMinIndexBufferSize),
                                  DynamicVBO::kIndexBufferGranularity));
    return uint32_t(
        AlignUp64(std::max<uint64_t>(request, DynamicVBO::kMinVertexBufferSize), DynamicVBO::kVertexBufferGranularity));
}

// A block returned through `memory` tells the two kinds of device apart. With one, the buffer has
// no storage yet and RenewKindBuffer must run before it is written.
GfxBuffer* CreateKindBuffer(GfxDevice& device, uint32_t kind, uint32_t size, void*& deviceBlock)
{
    DynamicVBOScratchMemory* memory = nullptr;
    GfxBuffer* buffer = device.CreateDynamicBuffer(memory, size, int32_t(kind));
    // Without device blocks the buffer gets device storage now; with them, storage comes for each frame.
    if (buffer != nullptr && memory == nullptr)
        device.InitializeBuffer(buffer, nullptr, 0);
    deviceBlock = memory;
    return buffer;
}

// Clears the caller's block pointer but takes the buffer by value, so the caller must overwrite or
// drop its own buffer pointer afterwards.
void DeleteKindBuffer(GfxDevice& device, GfxBuffer* buffer, void*& deviceBlock)
{
    if (buffer != nullptr)
        device.DeleteBuffer(buffer);
    if (deviceBlock != nullptr)
        ZORVA_DELETE(static_cast<DynamicVBOScratchMemory*>(deviceBlock), kMemGfxDevice);
    deviceBlock = nullptr;
}

// Fresh device storage of `size` bytes for the buffer (devices with blocks of their own).
void RenewKindBuffer(GfxBuffer* buffer, void* deviceBlock, uint64_t size)
{
    // An empty request still asks for one byte.
    static_cast<DynamicVBOScratchMemory*>(deviceBlock)->AllocateStorage(buffer, uint32_t(std::max<uint64_t>(size, 1)));
}

// Largest size a device buffer can have.
constexpr uint64_t kMaxBufferBytes = 0xFFFFFFFFull;

// Standalone buffers: this frame's handles and the free ones of each kind.
struct StandaloneBuffers
{
    // Guards the three lists below.
    Mutex lock;
    // Handles of both kinds acquired since the last recycle.
    dynamic_array<DynamicBufferHandle> frame{kMemGfxDevice};
    dynamic_array<DynamicBufferHandle> freeVertex{kMemGfxDevice};
    dynamic_array<DynamicBufferHandle> freeIndex{kMemGfxDevice};

    dynamic_array<DynamicBufferHandle>& FreeList(uint32_t kind)
    {
        return kind == kDynamicBufferIndex ? freeIndex : freeVertex;
    }
};
RuntimeStatic<StandaloneBuffers> s_Standalone(kMemGfxDevice, alignof(StandaloneBuffers), "Rendering",
                                              "StandaloneDynamicBuffers");

// The caller holds the lock. A handle whose buffer could not be created goes back too, with a null
// buffer, and a later acquire tries the creation again.
void RecycleLocked(StandaloneBuffers& buffers)
{
    for (const DynamicBufferHandle& handle : buffers.frame)
        buffers.FreeList(handle.kind).push_back(handle);
    buffers.frame.clear();
}
} // namespace dynamicvbo_detail
} // namespace

using namespace dynamicvbo_detail;

// ---- Shared buffers

int32_t GetDynamicBufferMode()
{
    return s_BufferMode.load(std::memory_order_acquire);
}

// Devices that use restart mode whatever their capabilities report.
bool IsRestartModeDevice(const GfxDevice& device)
{
    switch (int32_t(device.GetRenderer()))
    {
    case 13:
    case 16:
    case 18:
    case 21:
    case 22:
    case 23:
        return true;
    default:
        return false;
    }
}

// Finds room for count * stride bytes in the calling thread's buffer of this kind and records it
// as the current chunk. The buffer may be replaced on the way, so pointers read before the call
// can be stale, and it is null afterwards when creation failed.
void GfxDevice::ReserveDynamicBuffer(uint32_t kind, uint32_t count, uint32_t stride)
{
    if (kind != kDynamicBufferVertex && kind != kDynamicBufferIndex)
        return;
    // Widened before multiplying: 70000 * 70000 is 4.9 billion and would wrap in 32 bits.
    const uint64_t size = uint64_t(count) * stride;
    ThreadBufferRecord& record = RecordOfKind(CurrentThreadState(), kind);
    if (record.buffer != nullptr && record.device != this)
    {
        // The thread draws with another device now.
        DeleteKindBuffer(*record.device, record.buffer, record.deviceBlock);
        record = ThreadBufferRecord();
    }
    if (record.buffer == nullptr)
    {
        int32_t expected = kModeUndecided;
        // The exchange succeeds for a single thread, so the mode is chosen from the first device
        // that needs a shared buffer and later ones follow it.
        if (s_BufferMode.compare_exchange_strong(expected, kModeAppend, std::memory_order_acq_rel))
        {
            const int32_t renderer = int32_t(GetRenderer());
            const bool appendCapable = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
                                       renderer == kGfxRendererOpenGLCore;
            const bool restart =
                (appendCapable && !GetGraphicsCaps().hasDynamicBufferAppend) || IsRestartModeDevice(*this);
            if (restart)
                s_BufferMode.store(kModeRestart, std::memory_order_release);
        }
        record.buffer = CreateKindBuffer(*this, kind, SharedBufferSize(kind, size), record.deviceBlock);
        record.device = this;
        record.used = 0;
    }
    if (record.buffer != nullptr && record.deviceBlock != nullptr && size <= kMaxBufferBytes)
    {
        // Every chunk gets storage the frames in flight do not read.
        RenewKindBuffer(record.buffer, record.deviceBlock, size);
        record.chunkOffset = 0;
        record.used = size;
        return;
    }
    uint64_t offset = 0;
    // A missing buffer counts as capacity 0, which sends any non-empty request to the creation
    // below.
    const uint64_t capacity = record.buffer != nullptr ? record.buffer->GetSize() : 0;
    bool placed = false;
    if (GetDynamicBufferMode() == kModeAppend)
    {
        // Aligned to the stride so that the offset is a whole number of vertices or indices. With
        // 1000 bytes used and stride 24 the chunk starts at 1008, vertex 42; 2400 bytes then end
        // at 3408. In a 3000-byte buffer that does not fit, so the chunk goes to offset 0 of the
        // same buffer.
        offset = AlignUp64(record.used, stride);
        placed = offset + size <= capacity;
    }
    if (!placed)
    {
        offset = 0;
        if (size > capacity)
        {
            // Never fails: a request larger than the buffer gets a buffer of its own size.
            DeleteKindBuffer(*this, record.buffer, record.deviceBlock);
            // Stays null for sizes a device buffer cannot have; GetChunk tests for that before
            // writing.
            record.buffer = size <= kMaxBufferBytes
                                ? CreateKindBuffer(*this, kind, SharedBufferSize(kind, size), record.deviceBlock)
                                : nullptr;
        }
    }
    record.chunkOffset = offset;
    record.used = offset + size;
}

// Answers for the calling thread only, and is 0 until that thread has a buffer.
uint32_t GetThreadDynamicBufferSize(uint32_t kind)
{
    const ThreadBufferRecord& record = RecordOfKind(CurrentThreadState(), kind);
    return record.buffer != nullptr ? record.buffer->GetSize() : 0;
}

// A shared handle only names a kind; the buffer filled in here is the one the calling thread has
// at this moment. Standalone handles already carry theirs.
DynamicBufferHandle ResolveDynamicBufferHandle(const DynamicBufferHandle& handle)
{
    if (handle.standalone || handle.kind == kDynamicBufferNone)
        return handle;
    const ThreadBufferRecord& record = RecordOfKind(CurrentThreadState(), handle.kind);
    return DynamicBufferHandle{record.buffer, 0, handle.kind, record.deviceBlock, nullptr};
}

DynamicBufferHandle BeginDynamicBufferWrite(GfxDevice& device, uint32_t kind, uint32_t count, uint32_t stride)
{
    // Reserving comes first because it can delete and replace the buffer that an earlier lookup
    // would have returned.
    device.ReserveDynamicBuffer(kind, count, stride);
    return ResolveDynamicBufferHandle(DynamicBufferHandle{nullptr, 0, kind, nullptr, nullptr});
}

// In bytes. Shared offsets are read from the thread's record and not from the handle, so the next
// reservation of the same kind changes the answer for older handles. Standalone buffers start at
// 0.
uint64_t GetDynamicBufferOffset(const DynamicBufferHandle& handle)
{
    if (handle.standalone || handle.kind == kDynamicBufferNone)
        return 0;
    return RecordOfKind(CurrentThreadState(), handle.kind).chunkOffset;
}

// ---- Standalone buffers

DynamicBufferHandle AcquireStandaloneDynamicBuffer(GfxDevice& device, uint32_t kind, uint32_t size)
{
    const uint32_t granularity =
        kind == kDynamicBufferIndex ? DynamicVBO::kIndexBufferGranularity : DynamicVBO::kVertexBufferGranularity;
    // Rounded in 64 bits, so a size near the 32-bit limit is refused below and does not wrap to a
    // small one.
    const uint64_t rounded = AlignUp64(size, granularity);
    DynamicBufferHandle handle = {nullptr, 1, kind, nullptr, nullptr};
    if ((kind != kDynamicBufferVertex && kind != kDynamicBufferIndex) || rounded > kMaxBufferBytes)
        return handle;
    StandaloneBuffers& buffers = *s_Standalone;
    Mutex::AutoLock lock(buffers.lock);
    dynamic_array<DynamicBufferHandle>& freeList = buffers.FreeList(kind);
    if (!freeList.empty())
    {
        // The most recently returned handle is taken without searching for one that fits; a wrong
        // size is dealt with by replacing or renewing it.
        handle = freeList.back();
        freeList.pop_back();
        // Without device blocks a buffer is renewed by replacing it when it is too small.
        if (handle.buffer != nullptr && handle.deviceBlock == nullptr && handle.buffer->GetSize() < rounded)
        {
            device.DeleteBuffer(handle.buffer);
            handle.buffer = nullptr;
        }
    }
    if (handle.buffer == nullptr)
        handle.buffer = CreateKindBuffer(device, kind, uint32_t(rounded), handle.deviceBlock);
    // Applies to new buffers as well as reused ones, since creation with a device block gives no
    // storage.
    if (handle.buffer != nullptr && handle.deviceBlock != nullptr)
        RenewKindBuffer(handle.buffer, handle.deviceBlock, rounded);
    // Set afresh on every acquire, because a reused handle still holds the pointer of its earlier
    // use. Null without a device block.
    handle.mapped = handle.deviceBlock != nullptr ? device.MapDynamicGeometryBuffer(handle.buffer) : nullptr;
    buffers.frame.push_back(handle);
    return handle;
}

// Makes every buffer acquired since the last call available again, so callers must be done with
// their handles by then.
void RecycleStandaloneDynamicBuffers()
{
    // Asks for the pool without creating it when nothing was ever acquired.
    StandaloneBuffers* buffers = s_Standalone.GetIfExists();
    if (buffers == nullptr)
        return;
    Mutex::AutoLock lock(buffers->lock);
    RecycleLocked(*buffers);
}

void ReleaseStandaloneDynamicBuffers(GfxDevice& device)
{
    if (StandaloneBuffers* buffers = s_Standalone.GetIfExists())
    {
        Mutex::AutoLock lock(buffers->lock);
        // Moves this frame's handles to the free lists first, so the loop below reaches every
        // buffer.
        RecycleLocked(*buffers);
        for (dynamic_array<DynamicBufferHandle>* list : {&buffers->freeVertex, &buffers->freeIndex})
        {
            for (DynamicBufferHandle& handle : *list)
                DeleteKindBuffer(device, handle.buffer, handle.deviceBlock);
            list->clear_dealloc();
        }
    }
    if (device.HasDynamicVBO())
        device.GetDynamicVBO()->ReleaseAllThreadBuffers();
}

// ---- DynamicVBO

DynamicVBO* CreateDynamicVBO(GfxDevice& device, MemLabelId label)
{
    return ZORVA_NEW(DynamicVBO, label)(device);
}

DynamicVBO::DynamicVBO(GfxDevice& device)
    : m_VertexHandle(), m_IndexHandle(), m_Stride(0), m_IndexSize(0), m_VertexCount(0), m_IndexCount(0),
      m_Mode(kDynamicVBONoChunk), m_HasIndices(0), m_Device(device), m_QuadIndices(kMemTempAlloc)
{
}

DynamicVBO::~DynamicVBO() = default;

// Can only hold between GetChunk and ReleaseChunk, because the conversion at release changes the
// mode to triangles.
bool DynamicVBO::EmulatesQuads() const
{
    return m_Mode == kDynamicVBOQuads && !GetGraphicsCaps().hasNativeQuad;
}

// Forgets the handles without ending their writes; a write in progress must be ended first.
void DynamicVBO::ResetChunk()
{
    m_VertexHandle = DynamicBufferHandle();
    m_IndexHandle = DynamicBufferHandle();
}

void DynamicVBO::FailChunk(void** outVertices, void** outIndices)
{
    // Has to run while the handles are still set: when the index write fails after the vertex
    // write began, this ends the vertex write with 0 bytes.
    ReleaseChunk(0, 0);
    ResetChunk();
    m_Mode = kDynamicVBONoChunk;
    m_HasIndices = 0;
    if (outVertices != nullptr)
        *outVertices = nullptr;
    if (outIndices != nullptr)
        *outIndices = nullptr;
}

// On success the returned pointers can be written until ReleaseChunk. On failure both are null and
// there is no chunk left to release. A chunk without vertices or indices succeeds with a null
// pointer for that part.
bool DynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexSize, uint32_t indexCount, int32_t mode,
                          void** outVertices, void** outIndices)
{
    if (outVertices != nullptr)
        *outVertices = nullptr;
    if (outIndices != nullptr)
        *outIndices = nullptr;
    ResetChunk();
    m_Stride = stride;
    m_IndexSize = indexSize;
    m_VertexCount = vertexCount;
    m_IndexCount = indexCount;
    m_Mode = mode;
    m_HasIndices = indexCount != 0 ? 1 : 0;
    uint64_t indexBytes = uint64_t(indexCount) * indexSize;
    bool ok = true;
    if (EmulatesQuads())
    {
        // The conversion reads and writes 16-bit indices only.
        if (indexSize != 2)
        {
            FailChunk(outVertices, outIndices);
            return false;
        }
        // The caller's quad indices go to temporary memory, since four of them become six in the
        // device buffer.
        m_QuadIndices.resize_uninitialized(indexCount);
        if (outIndices != nullptr)
            *outIndices = indexCount != 0 ? m_QuadIndices.data() : nullptr;
        ok = indexCount == 0 || m_QuadIndices.data() != nullptr;
        // Skips the index reservation below; ConvertQuads makes it at release, when the real count
        // is known.
        indexBytes = 0;
    }
    const uint64_t vertexBytes = uint64_t(vertexCount) * stride;
    if (vertexBytes > kMaxBufferBytes || indexBytes > kMaxBufferBytes)
        ok = false;
    if (vertexBytes != 0 && ok)
    {
        m_VertexHandle = BeginDynamicBufferWrite(m_Device, kDynamicBufferVertex, vertexCount, stride);
        void* pointer = m_VertexHandle.buffer != nullptr
                            ? m_Device.BeginBufferWrite(m_VertexHandle.buffer, GetDynamicBufferOffset(m_VertexHandle),
                                                        size_t(vertexBytes))
                            : nullptr;
        // Without this reset, FailChunk would end a write that never began.
        if (pointer == nullptr)
            m_VertexHandle = DynamicBufferHandle();
        if (outVertices != nullptr)
            *outVertices = pointer;
        ok = pointer != nullptr;
    }
    if (indexBytes != 0 && ok)
    {
        m_IndexHandle = BeginDynamicBufferWrite(m_Device, kDynamicBufferIndex, indexCount, indexSize);
        void* pointer = m_IndexHandle.buffer != nullptr
                            ? m_Device.BeginBufferWrite(m_IndexHandle.buffer, GetDynamicBufferOffset(m_IndexHandle),
                                                        size_t(indexBytes))
                            : nullptr;
        if (pointer == nullptr)
            m_IndexHandle = DynamicBufferHandle();
        if (outIndices != nullptr)
            *outIndices = pointer;
        ok = pointer != nullptr;
    }
    if (!ok)
    {
        FailChunk(outVertices, outIndices);
        return false;
    }
    return true;
}

// Turns each quad a, b, c, d into triangles a, b, c and a, c, d: 4, 5, 6, 7 becomes 4, 5, 6, 4, 6,
// 7. Uses the caller's indices if there are any and otherwise numbers the vertices in order.
// Leaves the index write open for ReleaseChunk to end.
void DynamicVBO::ConvertQuads()
{
    const bool fromSource = !m_QuadIndices.empty();
    const uint32_t n = fromSource ? std::min(m_IndexCount, kMaxQuadSourceIndices) : m_VertexCount;
    // An incomplete quad at the end is dropped: 10 vertices give 2 quads and 12 indices.
    const uint32_t quads = n / 4;
    m_IndexCount = 0;
    if (quads != 0)
    {
        m_IndexHandle = BeginDynamicBufferWrite(m_Device, kDynamicBufferIndex, 6 * quads, 2);
        uint16_t* out = m_IndexHandle.buffer != nullptr
                            ? static_cast<uint16_t*>(m_Device.BeginBufferWrite(
                                  m_IndexHandle.buffer, GetDynamicBufferOffset(m_IndexHandle), size_t(quads) * 12))
                            : nullptr;
        if (out == nullptr)
        {
            // Nothing to draw the quads with.
            m_IndexHandle = DynamicBufferHandle();
            // With no vertices DrawChunk returns early; otherwise it would draw the quad corners
            // unindexed as triangles.
            m_VertexCount = 0;
        }
        else
        {
            for (uint32_t q = 0; q < quads; ++q, out += 6)
            {
                uint16_t a, b, c, d;
                if (fromSource)
                {
                    const uint16_t* source = m_QuadIndices.data() + size_t(q) * 4;
                    a = source[0], b = source[1], c = source[2], d = source[3];
                }
                else
                {
                    const uint32_t v = q * 4;
                    // These wrap past 65535. DrawChunk copes by reusing the start of the block for
                    // every batch, which requires kMaxQuadVerticesPerDraw to be at most 65536.
                    a = uint16_t(v), b = uint16_t(v + 1), c = uint16_t(v + 2), d = uint16_t(v + 3);
                }
                out[0] = a, out[1] = b, out[2] = c, out[3] = a, out[4] = c, out[5] = d;
            }
            m_IndexCount = 6 * quads;
        }
    }
    m_IndexSize = 2;
    m_Mode = kDynamicVBOTriangles;
}

// Takes the counts really written and lowers them to what was reserved if they are larger. The
// conversion runs before the writes end, because it opens the index write that is ended last.
void DynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_VertexCount = std::min(actualVertices, m_VertexCount);
    m_IndexCount = std::min(actualIndices, m_IndexCount);
    if (EmulatesQuads())
    {
        ConvertQuads();
        m_QuadIndices.clear_dealloc();
    }
    if (m_VertexHandle.buffer != nullptr)
        m_Device.EndBufferWrite(m_VertexHandle.buffer, size_t(m_VertexCount) * m_Stride);
    if (m_IndexHandle.buffer != nullptr)
        m_Device.EndBufferWrite(m_IndexHandle.buffer, size_t(m_IndexCount) * m_IndexSize);
}

// Draws the released chunk. It must come before the thread's next reservation, as the offsets are
// looked up again here.
void DynamicVBO::DrawChunk(const DynamicVBOChunkDrawParams& params)
{
    const bool indexed = m_IndexHandle.buffer != nullptr;
    if (m_VertexCount == 0 || m_VertexHandle.buffer == nullptr || (indexed && m_IndexCount == 0))
        return;
    const uint32_t stride = m_Stride != 0 ? m_Stride : 1;
    // From bytes to vertices; the reservation aligned the offset to the stride, so 1008 with
    // stride 24 is exactly 42.
    const uint64_t vertexOffset = (GetDynamicBufferOffset(m_VertexHandle) + stride - 1) / stride;
    DrawRange range = {};
    range.topology = uint32_t(m_Mode);
    range.vertexCount = m_VertexCount;
    if (indexed)
    {
        range.firstIndexByte = uint32_t(GetDynamicBufferOffset(m_IndexHandle));
        range.indexCount = m_IndexCount;
        // Indices count from the start of the chunk, so the chunk's position is added as the base
        // vertex. Unindexed draws use firstVertex, and the other field stays 0.
        range.baseVertex = uint32_t(vertexOffset);
    }
    else
        range.firstVertex = uint32_t(vertexOffset);

    VertexStreamList streams;
    streams.buffers[0] = m_VertexHandle.buffer;
    streams.strides[0] = m_Stride;
    streams.count = 1;
    // One past the last vertex drawn; the sum works for both cases because one of the first two
    // terms is 0.
    const uint32_t highestVertex = range.baseVertex + range.firstVertex + range.vertexCount;
    AddDefaultStream(m_Device, streams, highestVertex, params.requestedChannels, params.availableChannels);

    GfxBuffer* indexBuffer = indexed ? m_IndexHandle.buffer : nullptr;
    if (m_HasIndices || !indexed)
    {
        m_Device.DrawBuffers(indexBuffer, m_IndexSize, streams.buffers, streams.strides, streams.count, &range, 1,
                             params.declaration);
        return;
    }
    // Quads without caller indices: one block of generated indices serves every batch.
    for (uint32_t drawn = 0; drawn < m_VertexCount; drawn += kMaxQuadVerticesPerDraw)
    {
        const uint32_t batch = std::min(kMaxQuadVerticesPerDraw, m_VertexCount - drawn);
        DrawRange part = range;
        // Whole quads only: a last batch of 10 vertices draws 12 indices, and one of fewer than 4
        // draws nothing.
        part.indexCount = batch / 4 * 6;
        // Only the base vertex moves between batches; the first index byte stays, so each reads
        // the same indices.
        part.baseVertex = range.baseVertex + drawn;
        part.vertexCount = batch;
        if (part.indexCount != 0)
            m_Device.DrawBuffers(indexBuffer, 2, streams.buffers, streams.strides, streams.count, &part, 1,
                                 params.declaration);
    }
}

// Deletes this device's shared buffers for all threads. The records have no lock, so no other
// thread may be reserving or drawing from its buffers meanwhile.
void DynamicVBO::ReleaseAllThreadBuffers()
{
    AtomicStack& states = GetThreadStates();
    // Detaches the whole list, so the walk is not disturbed by threads pushing new states.
    AtomicNode* first = states.PopAll();
    AtomicNode* last = nullptr;
    for (AtomicNode* node = first; node != nullptr; node = node->Next())
    {
        DynamicBufferThreadState* state = static_cast<DynamicBufferThreadState*>(node->Data(0));
        for (ThreadBufferRecord& record : state->records)
        {
            // Records of other devices, and those without a buffer yet, are left alone.
            if (record.device != &m_Device)
                continue;
            DeleteKindBuffer(m_Device, record.buffer, record.deviceBlock);
            // An empty record makes the owning thread create a new buffer at its next reservation.
            record = ThreadBufferRecord();
        }
        last = node;
    }
    // The states go back because their threads still point to them and push a state only when
    // creating it; left off the stack, their later buffers would not be found here.
    if (first != nullptr)
        states.PushAll(first, last);
}
