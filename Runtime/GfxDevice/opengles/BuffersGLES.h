#pragma once
// The OpenGL ES device's buffers: BufferGLES (vertex, index, constant and compute data) on pooled GL
// buffers that are orphaned instead of waited for, and the constant buffers with CPU shadow copies that
// upload only when their contents changed.

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"

#include <cstdint>
#include <vector>

// Target flags beyond GfxBufferTarget that the GL buffers read.
enum : uint32_t
{
    kGfxBufferTargetComputeKinds = 0x1F0,
    kGfxBufferTargetCounterKinds = 0xC0,
};

class BufferGLES : public GfxBuffer
{
public:
    explicit BufferGLES(const GfxBufferDesc& desc);
    ~BufferGLES() override;

    void Initialize(const void* initialData);
    void Update(const void* data);
    // length 0 updates the whole buffer.
    void UpdateRange(const void* data, uint64_t offset, uint64_t length);
    // length 0 writes to the end. Null when the usage mode allows no direct write or the range is outside.
    void* BeginWrite(uint64_t offset, uint64_t length);
    void EndWrite(uint64_t bytesWritten);

    uint32_t GetUsageKind() const { return m_Usage; }
    DataBufferGLES* GetDataBuffer() const { return m_Data; }
    DataBufferGLES* GetCounterBuffer() const { return m_Counter; }
    // Barrier stamp of the last shader write into the buffer (0: never).
    uint64_t GetWriteStamp() const { return m_WriteStamp; }
    void SetWriteStamp(uint64_t stamp) { m_WriteStamp = stamp; }

    // What compute binding keeps of a compute buffer: its counter's binding and byte offset in the shared
    // counter buffer, the shared slot it occupies (-1 none), the stamp of the last counter use and the
    // texture-buffer view (0 none).
    struct ComputeBinding
    {
        int32_t counterBinding = -1;
        int32_t counterOffset = -1;
        int32_t sharedSlot = -1;
        uint64_t counterStamp = 0;
        uint32_t textureView = 0;
    };
    // Null for buffers that are not compute buffers.
    ComputeBinding* GetComputeBinding()
    {
        return (m_Desc.target & kGfxBufferTargetComputeKinds) != 0 ? &m_ComputeBinding : nullptr;
    }
    bool HasCounter() const { return (m_Desc.target & kGfxBufferTargetCounterKinds) != 0; }
    // The storage written in place (never orphaned: the GPU may hold results in it).
    DataBufferGLES* EnsureStorage();

    // Persistent usage on a device that has persistent geometry buffers: one immutable GL buffer of its own,
    // kept mapped; writes go straight into it.
    bool IsPersistent() const;

private:
    void EnsureDataBuffer(uint64_t size);

    DataBufferGLES* m_Data = nullptr;
    DataBufferGLES* m_Counter = nullptr;
    uint32_t m_Usage = 0;
    std::vector<uint8_t> m_Staging;
    bool m_Mapped = false;
    uint64_t m_WriteOffset = 0;
    uint64_t m_WriteStamp = 0;
    ComputeBinding m_ComputeBinding;
};

// The usage kind of a buffer description.
uint32_t DataBufferUsageOf(const GfxBufferDesc& desc);

class ConstantBufferListGLES
{
public:
    ConstantBufferListGLES() = default;
    ~ConstantBufferListGLES() { Clear(); }
    ConstantBufferListGLES(const ConstantBufferListGLES&) = delete;
    ConstantBufferListGLES& operator=(const ConstantBufferListGLES&) = delete;

    // Key: size in bytes in the high 32 bits, the buffer's name ID in the low ones.
    static uint64_t MakeKey(uint32_t size, uint32_t nameID) { return (uint64_t(size) << 32) | nameID; }

    int FindOrAdd(uint64_t key, const void* data, uint64_t length);
    int Find(uint64_t key) const;
    void SetBindingSlot(int index, int slot);
    void MoveBinding(int from, int to);
    void ResetBindings();
    void Write(int index, uint64_t offset, const void* data, uint64_t length);
    void LinkAlternates(uint64_t keyA, uint64_t keyB, uint64_t keyTarget);
    // eye 0 or 1 uses the per-eye alternates, 2 the records themselves. Every draw applies and marks the list:
    // the tests that find nothing to do are inline.
    void Apply(int eye, bool skipSame)
    {
        // Unchanged since the last whole application of the eye, with the bindings as it left them, there is
        // nothing to upload or bind (a skipping pass does less still).
        if (eye == m_AppliedEye && m_AppliedStamp != 0 &&
            m_AppliedStamp == GetBufferManagerGLES().Api().UniformBindingStamp())
            return;
        ApplyRecords(eye, skipSame);
    }
    void MarkUsed()
    {
        // Within a frame only the first, or the first after a change, has work.
        if (m_Marked && m_MarkedFrame == GetBufferManagerGLES().GetFrame())
            return;
        MarkRecordsUsed();
    }
    void Clear();

    bool IsDirty(int index) const { return m_Buffers[size_t(index)].record->dirty != 0; }
    int GetBindingSlot(int index) const { return m_Buffers[size_t(index)].record->slot; }
    DataBufferGLES* GetDataBuffer(int index) const { return m_Buffers[size_t(index)].record->data; }
    size_t Count() const { return m_Buffers.size(); }
    uint64_t GetKey(int index) const { return m_Buffers[size_t(index)].key; }

private:
    struct Record
    {
        Record* alternates[2];
        uint8_t* shadow;
        DataBufferGLES* data;
        int16_t slot;
        uint8_t dirty;
        uint64_t size;
    };
    struct Entry
    {
        uint64_t key;
        Record* record;
    };
    void ApplyRecords(int eye, bool skipSame);
    void MarkRecordsUsed();

    std::vector<Entry> m_Buffers;
    // MarkUsed marked every bound record's buffer in this frame, and no record has changed its buffer or slot
    // since: marking them again in the same frame changes nothing.
    bool m_Marked = false;
    uint32_t m_MarkedFrame = 0;
    // The eye the last whole Apply uploaded and bound (-1: none) and the API's binding stamp after it. While
    // no record changed since and the stamp holds, applying that eye again would upload and bind nothing.
    int m_AppliedEye = -1;
    uint32_t m_AppliedStamp = 0;
    void Changed()
    {
        m_Marked = false;
        m_AppliedEye = -1;
    }
};
