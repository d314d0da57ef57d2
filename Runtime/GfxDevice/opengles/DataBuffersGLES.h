#pragma once
// GL buffer objects and their pool. A DataBufferGLES is one GL buffer with frame stamps; the
// BufferManagerGLES hands them out per usage kind and size, keeps released ones away from reuse while the
// GPU may still read them (fences, or a four-frame lag without them) and deletes idle ones.
// Everything runs on the thread that owns the GL context.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <cstdint>
#include <map>
#include <vector>

class BufferManagerGLES;

enum DataBufferUsageGLES : uint32_t
{
    kDataBufferStaticVertex = 0,
    kDataBufferDynamicVertex = 1,
    kDataBufferStreamVertex = 2,
    kDataBufferCopyVertex = 3,
    kDataBufferStaticIndex = 4,
    kDataBufferDynamicIndex = 5,
    kDataBufferStreamIndex = 6,
    kDataBufferStaticConstant = 7,
    kDataBufferDynamicConstant = 8,
    kDataBufferCompute = 9,
    kDataBufferInternal = 10,
    kDataBufferUsageCount = 11,
};

class DataBufferGLES
{
public:
    DataBufferGLES(BufferManagerGLES& manager, uint64_t size, uint32_t usage);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void AllocateStorage(uint64_t size, const void* data);
    // Immutable storage mapped for writing once and for good (coherent); null when the driver refuses.
    void* AllocatePersistentStorage(uint64_t size);
    // Blocks until the GPU has finished every command issued so far: a persistent buffer is rewritten in
    // place, so its last draw must be done first.
    void WaitForGPU();
    void EnsureStorage(uint64_t size);
    void Upload(uint64_t offset, uint64_t length, const void* data);
    void* Map(uint64_t offset, uint64_t length, uint32_t access);
    void Flush(uint64_t offset, uint64_t length);
    void Unmap();
    void CopyFrom(DataBufferGLES& source, uint64_t readOffset, uint64_t writeOffset, uint64_t size);
    void MarkWritten();
    // Every draw marks its buffers: inline, below the manager.
    void MarkUsed();
    bool IsInUseByGPU() const;

    uint32_t GetName() const { return m_Name; }
    uint64_t GetSize() const { return m_Size; }
    uint32_t GetUsage() const { return m_Usage; }
    uint32_t GetLastUse() const { return m_LastUse; }
    uint32_t GetLastWrite() const { return m_LastWrite; }
    bool HasStorage() const { return m_Allocated != 0; }
    void* GetPersistentMapping() const { return m_PersistentMapping; }
    // After a context loss the name no longer means anything: nothing is deleted.
    void ForgetName() { m_Name = 0; }

private:
    BufferKindGLES UpdateKind() const;

    BufferManagerGLES& m_Manager;
    uint32_t m_Name = 0;
    uint64_t m_Size;
    uint32_t m_Usage;
    uint32_t m_GLUsage;
    uint8_t m_Allocated = 0;
    uint8_t m_ReadOnlyMapping = 0;
    void* m_PersistentMapping = nullptr;
    uint32_t m_LastAllocation = 0;
    uint32_t m_LastWrite = 0;
    uint32_t m_LastUse = 0;
};

class BufferManagerGLES
{
public:
    explicit BufferManagerGLES(ApiGLES& api);
    ~BufferManagerGLES();
    BufferManagerGLES(const BufferManagerGLES&) = delete;
    BufferManagerGLES& operator=(const BufferManagerGLES&) = delete;

    DataBufferGLES* AcquireBuffer(uint64_t size, uint32_t usage, bool zeroFill);
    void ReleaseBuffer(DataBufferGLES* buffer);
    void AdvanceFrame();
    // Drops every pooled and pending buffer without GL calls (the context is gone).
    void ForgetAll();

    ApiGLES& Api() { return m_Api; }
    uint32_t GetFrame() const { return m_Frame; }
    uint32_t GetCompletedFrame() const { return m_CompletedFrame; }
    size_t GetPooledCount(uint32_t usage) const { return usage < kDataBufferUsageCount ? m_Pools[usage].size() : 0; }
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    void CollectGarbage();

    struct Fence
    {
        GLsync sync;
        uint32_t frame;
    };

    ApiGLES& m_Api;
    uint32_t m_Frame = 4;
    uint32_t m_CompletedFrame = 0;
    std::vector<DataBufferGLES*> m_Pending;
    std::multimap<uint64_t, DataBufferGLES*> m_Pools[kDataBufferUsageCount];
    std::vector<Fence> m_Fences;
};

inline void DataBufferGLES::MarkUsed()
{
    m_LastUse = m_Manager.GetFrame();
}

// The process-wide pool, made on first use for the current ApiGLES; the device destroys it at shutdown. Every
// draw asks for it: the lookup is inline.
extern BufferManagerGLES* g_BufferManagerGLES;
BufferManagerGLES& CreateBufferManagerGLES();
inline BufferManagerGLES& GetBufferManagerGLES()
{
    return g_BufferManagerGLES != nullptr ? *g_BufferManagerGLES : CreateBufferManagerGLES();
}
void DestroyBufferManagerGLES();
