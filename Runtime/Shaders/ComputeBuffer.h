#pragma once
// A GPU buffer of fixed element count and stride that compute kernels read and write, bound to kernels by
// its id. It owns its device buffer; on a device without compute shaders it has neither buffer nor id and
// every operation does nothing.
//
//   ComputeBuffer buffer(64, 4, 0, 0);
//   buffer.SetData(values, sizeof(values), 0);
//   shader->SetBuffer(kernel, GetPropertyID("Result"), buffer.GetID());

#include <cstddef>
#include <cstdint>

class GfxBuffer;
class GfxDevice;

class ComputeBuffer
{
public:
    // Type bits: 1 raw, 2 append, 4 counter, 8 constant, 16 structured, 256 indirect arguments.
    ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type, uint32_t usage);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    void SetData(const void* data, size_t size, size_t offset);
    void SetData(GfxDevice& device, const void* data, size_t size, size_t offset);
    // Only for the append and counter types.
    void SetCounterValue(uint32_t value);
    // Copies the source's counter into the destination at a byte offset.
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset);

    // The device buffer target flags of a type.
    static uint32_t GetTargetFlags(uint32_t type);
    // The live buffer of an id (records name buffers by it), or null.
    static ComputeBuffer* FindByID(uint32_t id);

    uint64_t GetCount() const { return m_Count; }
    uint64_t GetStride() const { return m_Stride; }
    uint32_t GetID() const { return m_ID; }
    uint32_t GetType() const { return m_Type; }
    GfxBuffer* GetBuffer() const { return m_Buffer; }
    bool HasCounter() const { return (m_Type & 6u) != 0; }

private:
    uint64_t m_Count;
    uint64_t m_Stride;
    uint32_t m_ID = 0;
    uint32_t m_Type;
    uint32_t m_Usage;
    GfxBuffer* m_Buffer = nullptr;
};
