/*
 * Wraps single GL buffers and recycles them through pools sorted by usage kind and size. A buffer
 * gets its GL name and storage only when first needed, and carries the frame numbers of its last
 * use and write. Releasing one puts it in a pool, or in a pending list while the GPU may still
 * read it. AdvanceFrame, meant to run once per frame, updates the completed frame, moves finished
 * buffers into the pools and now and then deletes idle ones.
 */
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

BufferManagerGLES* g_BufferManagerGLES = nullptr;

namespace
{

uint32_t GLUsageOf(uint32_t usage)
{
    switch (usage)
    {
    case kDataBufferStaticVertex:
    case kDataBufferStaticIndex:
    case kDataBufferStaticConstant:
        return GL_STATIC_DRAW;
    case kDataBufferStreamVertex:
    case kDataBufferStreamIndex:
        return GL_STREAM_DRAW;
    case kDataBufferCopyVertex:
        return GL_STATIC_COPY;
    case kDataBufferDynamicVertex:
    case kDataBufferDynamicIndex:
    case kDataBufferDynamicConstant:
    case kDataBufferCompute:
    case kDataBufferInternal:
        return GL_DYNAMIC_DRAW;
    default:
        PrintConsole("ERROR: Invalid DataBufferGLES usage: %d", int(usage));
        return GL_DYNAMIC_DRAW;
    }
}

// Kinds that reuse only an exact fit: their sizes repeat frame after frame.
bool IsExactFitUsage(uint32_t usage)
{
    return usage == kDataBufferDynamicVertex || usage == kDataBufferDynamicIndex || usage == kDataBufferCompute;
}
} // namespace

// Makes no GL call: the size is only a promise until AllocateStorage runs.
DataBufferGLES::DataBufferGLES(BufferManagerGLES& manager, uint64_t size, uint32_t usage)
    : m_Manager(manager), m_Size(size), m_Usage(usage), m_GLUsage(GLUsageOf(usage))
{
}

DataBufferGLES::~DataBufferGLES()
{
    m_Manager.Api().DeleteBuffer(m_Name);
}

// Copy, constant, compute and internal kinds use the copy-write binding point where it exists,
// which draws do not read, so updates leave the vertex and index bindings alone.
BufferKindGLES DataBufferGLES::UpdateKind() const
{
    if (m_Usage <= kDataBufferStreamVertex)
        return kBufferKindArray;
    if (m_Usage >= kDataBufferStaticIndex && m_Usage <= kDataBufferStreamIndex)
        return kBufferKindElementArray;
    return GetGraphicsCaps().gles.hasCopyBuffer ? kBufferKindCopyWrite : kBufferKindArray;
}

void DataBufferGLES::AllocateStorage(uint64_t size, const void* data)
{
    ApiGLES& api = m_Manager.Api();
    // A second allocation keeps the name and only replaces the storage behind it.
    if (m_Name == 0)
    {
        GLuint name = 0;
        api.gl.glGenBuffers(1, &name);
        m_Name = name;
    }
    api.BufferData(m_Name, UpdateKind(), int64_t(size), data, m_GLUsage);
    m_Size = size;
    m_LastAllocation = m_Manager.GetFrame();
    m_Allocated = 1;
}

void* DataBufferGLES::AllocatePersistentStorage(uint64_t size)
{
    ApiGLES& api = m_Manager.Api();
    if (m_Name == 0)
    {
        GLuint name = 0;
        api.gl.glGenBuffers(1, &name);
        m_Name = name;
    }
    // The same flags serve storage and mapping, because GL allows a mapping only the access bits
    // its storage was created with.
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT_EXT | GL_MAP_COHERENT_BIT_EXT;
    const uint32_t target = api.BindBuffer(m_Name, UpdateKind());
    api.gl.glBufferStorageEXT(target, GLsizeiptr(size), nullptr, flags);
    m_PersistentMapping = api.gl.glMapBufferRange(target, 0, GLsizeiptr(size), flags);
    m_Size = size;
    m_LastAllocation = m_Manager.GetFrame();
    m_Allocated = 1;
    return m_PersistentMapping;
}

void DataBufferGLES::WaitForGPU()
{
    ApiGLES& api = m_Manager.Api();
    if (api.gl.glFenceSync == nullptr || api.gl.glClientWaitSync == nullptr)
        return;
    GLsync sync = api.gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (sync == nullptr)
        return;
    // The flush bit makes sure the fence reaches the GPU; without it an endless wait could hang on
    // a command still queued.
    api.gl.glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    api.gl.glDeleteSync(sync);
}

void DataBufferGLES::EnsureStorage(uint64_t size)
{
    // Immutable storage is never reallocated.
    if (m_PersistentMapping != nullptr)
        return;
    if (!m_Allocated || m_Size < size)
        AllocateStorage(size, nullptr);
}

void DataBufferGLES::Upload(uint64_t offset, uint64_t length, const void* data)
{
    if (!m_Allocated)
    {
        // A full first upload allocates and fills in one call. A buffer rounded up from 100 to
        // 1024 bytes does not match here and takes the two-step path below.
        if (offset == 0 && length == m_Size)
        {
            AllocateStorage(m_Size, data);
            return;
        }
        AllocateStorage(m_Size, nullptr);
    }
    m_Manager.Api().BufferSubData(m_Name, UpdateKind(), int64_t(offset), int64_t(length), data);
    MarkWritten();
}

void* DataBufferGLES::Map(uint64_t offset, uint64_t length, uint32_t access)
{
    if (!m_Allocated)
        AllocateStorage(m_Size, nullptr);
    // Remembered for Unmap, which must not stamp a write after a mapping that could only read.
    m_ReadOnlyMapping = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return m_Manager.Api().MapBufferRange(m_Name, UpdateKind(), int64_t(offset), int64_t(length), access);
}

void DataBufferGLES::Flush(uint64_t offset, uint64_t length)
{
    if (GetGraphicsCaps().gles.hasMapBufferRange)
        m_Manager.Api().FlushMappedBufferRange(m_Name, UpdateKind(), int64_t(offset), int64_t(length));
}

void DataBufferGLES::Unmap()
{
    m_Manager.Api().UnmapBuffer(m_Name, UpdateKind());
    if (!m_ReadOnlyMapping)
        MarkWritten();
}

void DataBufferGLES::CopyFrom(DataBufferGLES& source, uint64_t readOffset, uint64_t writeOffset, uint64_t size)
{
    // Only the destination gets storage on demand; the source is used as it stands.
    if (!m_Allocated)
        AllocateStorage(m_Size, nullptr);
    m_Manager.Api().CopyBufferSubData(source.GetName(), m_Name, int64_t(readOffset), int64_t(writeOffset),
                                      int64_t(size));
    MarkWritten();
}

void DataBufferGLES::MarkWritten()
{
    m_LastWrite = m_Manager.GetFrame();
}

bool DataBufferGLES::IsInUseByGPU() const
{
    // A buffer last used in frame 10 is busy until the completed frame reaches 10. One that was
    // never used has stamp 0 and is free at once.
    return m_Manager.GetFrame() >= m_LastUse && m_Manager.GetCompletedFrame() < m_LastUse;
}

BufferManagerGLES::BufferManagerGLES(ApiGLES& api) : m_Api(api) {}

BufferManagerGLES::~BufferManagerGLES()
{
    // Covers pooled and pending buffers; those handed out by AcquireBuffer belong to their holders
    // until released.
    for (auto& pool : m_Pools)
        for (auto& entry : pool)
            ZORVA_DELETE(entry.second, kMemGfxDevice);
    for (DataBufferGLES* buffer : m_Pending)
        ZORVA_DELETE(buffer, kMemGfxDevice);
    for (const Fence& fence : m_Fences)
        if (m_Api.gl.glDeleteSync != nullptr)
            m_Api.gl.glDeleteSync(fence.sync);
}

// Takes the smallest pooled buffer that is large enough but not too wasteful, or makes a new one.
// The result can be larger than requested, and without zeroFill a reused one still holds old
// bytes.
DataBufferGLES* BufferManagerGLES::AcquireBuffer(uint64_t size, uint32_t usage, bool zeroFill)
{
    const uint64_t minimum = GetGraphicsCaps().gles.minBufferSize;
    const bool exact = IsExactFitUsage(usage);
    const uint64_t wanted = exact ? size : std::max(size, minimum);
    DataBufferGLES* buffer = nullptr;
    if (usage < kDataBufferUsageCount)
    {
        auto& pool = m_Pools[usage];
        const auto it = pool.lower_bound(wanted);
        // Non-exact kinds accept up to half as much again: with a small minimum, a request for
        // 1000 bytes takes a pooled 1400 but not a 1600. Below the minimum, only a buffer of
        // exactly the minimum size fits.
        const uint64_t limit = exact ? size : std::max(3 * size / 2, minimum);
        if (it != pool.end() && it->first <= limit)
        {
            buffer = it->second;
            pool.erase(it);
        }
    }
    if (buffer == nullptr)
    {
        buffer = ZORVA_NEW(DataBufferGLES, kMemGfxDevice)(*this, wanted, usage);
        if (zeroFill)
            buffer->AllocateStorage(wanted, nullptr);
    }
    if (zeroFill)
    {
        // Clears the buffer's real size, not just the requested part, because a pooled one may be
        // larger.
        void* p = buffer->Map(0, buffer->GetSize(), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        if (p != nullptr)
            std::memset(p, 0, size_t(buffer->GetSize()));
        buffer->Unmap();
    }
    return buffer;
}

// Takes the buffer over from the caller, who must not use it afterwards; null is ignored.
void BufferManagerGLES::ReleaseBuffer(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
        return;
    if (buffer->IsInUseByGPU() || buffer->GetUsage() >= kDataBufferUsageCount)
        m_Pending.push_back(buffer);
    else
        m_Pools[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
}

void BufferManagerGLES::AdvanceFrame()
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    if (gles.hasFenceSync)
    {
        size_t done = 0;
        // A zero timeout polls without blocking. Fences are in frame order, so the loop can stop
        // at the first unsignaled one.
        while (done < m_Fences.size() && m_Api.gl.glClientWaitSync(m_Fences[done].sync, 0, 0) == GL_ALREADY_SIGNALED)
        {
            m_CompletedFrame = m_Fences[done].frame;
            m_Api.gl.glDeleteSync(m_Fences[done].sync);
            ++done;
        }
        m_Fences.erase(m_Fences.begin(), m_Fences.begin() + std::ptrdiff_t(done));
        // Tagged with the frame that is ending, before m_Frame moves on, so its signal completes
        // exactly the buffers used up to that frame.
        m_Fences.push_back(Fence{m_Api.gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_Frame});
    }
    else
        ++m_CompletedFrame;
    // Without fences both counters advance together from 4 and 0, so a buffer used in frame 4 is
    // released after four calls.
    ++m_Frame;

    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (buffer->IsInUseByGPU() || buffer->GetUsage() >= kDataBufferUsageCount)
        {
            ++i;
            continue;
        }
        m_Pools[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
        // The last element fills the gap and i stays put, so the moved buffer is examined next.
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
    }
    if (m_Frame % 10 == 0)
        CollectGarbage();
}

void BufferManagerGLES::CollectGarbage()
{
    for (auto& pool : m_Pools)
    {
        for (auto it = pool.begin(); it != pool.end();)
        {
            DataBufferGLES* buffer = it->second;
            // Large buffers cost more memory while idle: they go sooner.
            const float sizeScore = std::min(float(buffer->GetSize()) * 0.00016666666f, 50.0f);
            const float idle = float(uint32_t(m_Frame - buffer->GetLastUse()));
            // Small buffers need about 59 idle frames, one of 120000 bytes about 39, and from
            // about 300000 bytes the capped score of 50 leaves 9.
            if (!buffer->IsInUseByGPU() && sizeScore + idle >= 59.0f)
            {
                ZORVA_DELETE(buffer, kMemGfxDevice);
                it = pool.erase(it);
            }
            else
                ++it;
        }
    }
}

// Buffers still held elsewhere are not touched, and the frame counters keep their values.
void BufferManagerGLES::ForgetAll()
{
    for (auto& pool : m_Pools)
    {
        for (auto& entry : pool)
        {
            // Must come before the delete, since the destructor passes the name on to the API for
            // deletion.
            entry.second->ForgetName();
            ZORVA_DELETE(entry.second, kMemGfxDevice);
        }
        pool.clear();
    }
    for (DataBufferGLES* buffer : m_Pending)
    {
        buffer->ForgetName();
        ZORVA_DELETE(buffer, kMemGfxDevice);
    }
    m_Pending.clear();
    m_Fences.clear();
}

// Dereferences CurrentApiGLES, so the API object has to be set before the first buffer request.
BufferManagerGLES& CreateBufferManagerGLES()
{
    if (g_BufferManagerGLES == nullptr)
        g_BufferManagerGLES = ZORVA_NEW(BufferManagerGLES, kMemGfxDevice)(*CurrentApiGLES);
    return *g_BufferManagerGLES;
}

void DestroyBufferManagerGLES()
{
    ZORVA_DELETE(g_BufferManagerGLES, kMemGfxDevice);
    // Cleared so that a later GetBufferManagerGLES creates a new manager rather than using the
    // destroyed one.
    g_BufferManagerGLES = nullptr;
}
