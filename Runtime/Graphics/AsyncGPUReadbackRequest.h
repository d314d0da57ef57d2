#pragma once
// One asynchronous copy of a compute buffer, or of a region of one texture mip, from the GPU into memory the
// request owns. The request checks the arguments, keeps the destination (inline up to 64 bytes, allocated
// once otherwise) and hands a description to the device, which copies when the GPU work is done and sets the
// status. Requests are reusable; every initialised request is in one global list. Main thread only.
//
//   AsyncGPUReadbackRequest request;
//   request.Init(buffer.GetCount() * buffer.GetStride(), false);
//   request.RequestBuffer(&buffer);
//   while (request.Update(false) == kAsyncReadbackInFlight) ...;
//   const float* values = static_cast<const float*>(request.GetData());

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"

#include <cstdint>

class ComputeBuffer;
class Texture;

enum : int32_t
{
    kAsyncReadbackDone = GfxAsyncReadbackData::kStatusDone,
    kAsyncReadbackInFlight = GfxAsyncReadbackData::kStatusInFlight,
    kAsyncReadbackInvalid = GfxAsyncReadbackData::kStatusNone,
};

class AsyncGPUReadbackRequest
{
public:
    AsyncGPUReadbackRequest();
    ~AsyncGPUReadbackRequest();
    AsyncGPUReadbackRequest(const AsyncGPUReadbackRequest&) = delete;
    AsyncGPUReadbackRequest& operator=(const AsyncGPUReadbackRequest&) = delete;

    // backgroundLabel: the destination under label 7 rather than 10.
    void Init(uint32_t capacity, bool backgroundLabel);
    // Finishes an in-flight readback first.
    void Reset();
    int32_t GetStatus() const;
    int32_t Update(bool wait);

    int32_t RequestBuffer(const ComputeBuffer* buffer, uint32_t size, uint32_t offset);
    int32_t RequestBuffer(const ComputeBuffer* buffer);
    // The whole mip level in the texture's own format, or in destinationFormat.
    int32_t RequestTexture(const Texture* texture, uint32_t mip);
    int32_t RequestTexture(const Texture* texture, uint32_t mip, uint32_t destinationFormat);
    int32_t RequestTexture(const Texture* texture, uint32_t mip, uint32_t x, uint32_t width, uint32_t y,
                           uint32_t height, uint32_t z, uint32_t depth, uint32_t destinationFormat);
    // The bytes of such a readback, or 0 after logging why it cannot be done.
    static uint64_t ComputeReadbackSize(const Texture* texture, uint32_t mip, uint32_t x, uint32_t width, uint32_t y,
                                        uint32_t height, uint32_t z, uint32_t depth, uint32_t destinationFormat);

    const void* GetData() const { return m_Destination; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetLayerDataSize() const { return m_LayerDataSize; }
    bool UsesInlineBuffer() const { return m_Destination == m_Inline; }
    const AsyncReadbackDescription& GetDescription() const { return m_Description; }
    MemLabelId GetDestinationLabel() const { return m_Label; }

    // The initialised requests, newest first.
    static AsyncGPUReadbackRequest* GetFirst();
    AsyncGPUReadbackRequest* GetNext() const { return m_Next; }

private:
    void Link();
    void Unlink();

    AsyncGPUReadbackRequest* m_Next = nullptr;
    AsyncGPUReadbackRequest* m_Previous = nullptr;
    GfxAsyncReadbackData* m_Data = nullptr;
    AsyncReadbackDescription m_Description = {};
    MemLabelId m_Label = kMemDefault;
    uint32_t m_LayerDataSize = 0;
    uint32_t m_Capacity = 0;
    void* m_Destination = nullptr;
    alignas(16) uint8_t m_Inline[64];
};
